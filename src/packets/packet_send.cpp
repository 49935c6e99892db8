/*
 * Hands the archive to send_file and returns its answer once three preconditions hold.
 */
#include "packets/packet_send.h"

namespace plim {

bool SendPacket(FileSystem& fs, const std::string& archive_path, bool online,
                const SendFileFunction& send_file) {
  if (!online || !fs.IsRegularFile(archive_path) || !send_file) return false;
  return send_file(archive_path);
}

}  // namespace plim
