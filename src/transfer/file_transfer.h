// FileTransfer: the door's two transfer entry points, SendFile (the mail packet) and
// ReceiveFiles (the reply packet), with the protocol choice, the list of files to send, the
// transfer driver run with the caller's connection released, and the local transfers by
// copy of a session without a caller on the line. One object lives for the whole run: the
// protocol letter, the send list, the local download directory and the last local upload
// name are its state.
//
// Unlike the driver of old, the door examines the driver's exit code: a transfer that the
// caller aborted or that failed is a failed transfer, so the caller's last-read pointers
// are not moved for mail that never arrived.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_sink.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "terminal/door_user.h"
#include "transfer/driver_command.h"
#include "transfer/find_driver.h"
#include "transfer/local_copy.h"
#include "transfer/protocol.h"
#include "transfer/send_list.h"
#include "transfer/transfer_io.h"

namespace plim {

// The node control file's part of the driver line.
struct NodeDriverOptions {
  bool driver_option = false;      // pass /H and /I
  std::string port_base = "03F8";  // hexadecimal text of the port base address
  std::uint32_t irq = 4;
};

struct TransferSettings {
  std::string driver_name = std::string(kDefaultDriverName);
  std::string local_destination;  // the DstPath setting: where local downloads go
  PathMap paths;                  // door paths (C:\DL) to host paths
  DriverSearch driver_search;     // where FindDriver looks (DoorDriverSearch() in the door)
};

enum class DriverOutcome {
  kSucceeded,      // the driver ran and ended with exit code 0
  kNotFound,       // no driver program: nothing ran
  kCouldNotStart,  // the program exists but did not start
  kFailed,         // it ran and reported a failed or aborted transfer (or was killed)
};

class FileTransfer {
 public:
  // `fs`: the files sent and received, the batch list and the local copies.
  FileTransfer(TransferIo& io, LogSink& log, ProcessRunner& runner, FileSystem& fs, const DoorUser& user,
               NodeDriverOptions node, TransferSettings settings);

  // Sends `name` (upper-cased into the send list) with the protocol of `saved_protocol`
  // (the caller's saved code; any value but 0, 1, 2 asks), or copies it in a local
  // session. True when the file was sent; false logs "Error sending file".
  bool SendFile(std::string_view name, std::int32_t saved_protocol);

  // Receives files into `directory` (a host path; empty: the current directory); the driver
  // runs there, and the door's own current directory stays as it is. `xmodem_name` is the
  // name an Xmodem upload is stored under (empty: the description, when it is a plain file
  // name). True when the transfer succeeded; false logs "error receiving " + description.
  bool ReceiveFiles(std::string_view description, std::int32_t saved_protocol,
                    std::string_view xmodem_name = {}, const std::string& directory = {});

  // The protocol menu; Local in a local session. Sets and logs the protocol.
  char SelectProtocol();
  // The protocol of a transfer: Local, the saved choice, or the menu.
  char ChooseProtocol(std::int32_t saved_protocol);
  // Adds a name to the send list under the current protocol's limits.
  bool AddToSendList(std::string_view name);
  // Runs the driver with `arguments` (the transfer arguments) and the door's switches.
  // `directory`: where the driver runs (empty: the door's current directory).
  DriverOutcome RunDriver(std::string_view arguments, std::string_view xmodem_name = {},
                          const std::string& directory = {});
  // The driver program's full path, or an empty text.
  std::string FindDriverProgram() const;
  // The node's own directory (host path): a batch send writes BATCH.LST there and runs the
  // driver there, so nodes sharing a start directory never read or remove each other's
  // list. Empty: the current directory.
  void set_node_directory(std::string host_directory) { node_directory_ = std::move(host_directory); }

  char protocol() const { return protocol_; }
  void set_protocol(char letter) { protocol_ = letter; }
  const SendList& send_list() const { return send_list_; }
  const std::string& local_destination() const { return local_destination_; }
  const std::string& last_upload_file() const { return last_upload_file_; }
  bool IsLocalSession() const { return user_.local_mode || user_.com_port == 0; }

 private:
  void SetProtocol(char letter);
  bool SendTheList();
  bool ReceiveInto(const std::string& directory, std::string_view xmodem_name);
  void TransferBanner(std::string_view protocol_name, std::string_view prompt);
  bool LocalDownload();
  bool LocalUpload(const std::string& directory);
  bool ReportCopyError(CopyResult result, bool blank_before_key);
  std::string Host(std::string_view door_path) const {
    return fs_.ResolveCase(settings_.paths.ToHost(door_path));
  }

  TransferIo& io_;
  LogSink& log_;
  ProcessRunner& runner_;
  FileSystem& fs_;
  const DoorUser& user_;
  NodeDriverOptions node_;
  TransferSettings settings_;

  char protocol_ = kProtocolZmodem;
  SendList send_list_;
  std::string local_destination_;
  std::string last_upload_file_;
  std::string node_directory_;
};

}  // namespace plim
