/*
 * Lays a node's control file over the defaults and, for a remote caller, passes its port settings
 * on to DoorUser. The node number and local_mode must be set in `user` beforehand: one names the
 * file, the other decides whether the settings are copied.
 */
#include "doorenv/node_control_reader.h"

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

void ApplyNodePortSettings(const NodeControl& n, DoorUser& user) {
  user.comm_type = n.use_fossil != 0 ? 0 : 1;
  // Tested last so that the third driver wins when both flags are set.
  if (n.third_driver != 0) user.comm_type = 2;
  user.locked_baud = n.locked_rate;
  user.data_bits = n.data_bits;
  user.parity = n.parity;
  user.stop_bits = n.stop_bits;
  user.in_buffer_size = n.in_buffer_size;
  user.out_buffer_size = n.out_buffer_size;
}

std::optional<StartupFailure> ReadNodeControl(FileSystem& fs, std::string_view directory, DoorUser& user,
                                              NodeControl& record) {
  const int node = user.node;
  std::string path = JoinPath(directory, NodeControlFileName(node));
  if (!fs.IsRegularFile(path)) return NodeFileMissingFailure(node, fs.ResolveCase(path));
  Result<Bytes> bytes = fs.ReadWholeFile(path);
  if (!bytes.ok()) return NodeFileMissingFailure(node, fs.ResolveCase(path));
  if (bytes->size() > kNodeControlSize) bytes->resize(kNodeControlSize);
  DecodeNodeControl(*bytes, record);
  // This can be judged only after decoding, so on this failure `record` is already overwritten
  // while `user` is still untouched.
  if (record.home_directory == "\\") return NoHomeDirectoryFailure(node, fs.ResolveCase(path));
  if (!user.local_mode) ApplyNodePortSettings(record, user);
  return std::nullopt;
}

}  // namespace plim
