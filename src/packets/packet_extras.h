// PacketExtras: the files a packet carries besides those its writer makes - the bulletins
// the caller asked for and the files of personal file-attach messages.
//
// Each is copied into the work directory under its plain file name, and the archiver's list
// names only that copy: the archive then holds the file under its plain name whatever the
// archiver does with paths, and the list never names anything outside the work directory.
// A copy is made only of a regular file (never of a directory, a device, a FIFO - which is
// not waited for - or a socket), never of one of the door's own files (plim.ini,
// plimuser.dat, the node control files, the logs: compared by file identity, so another name
// or a link to them is refused too), and never under a name the packet's own files use.
// Every file left out is logged with the reason; the packet goes on without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"

namespace plim {

class LogSink;

// What a session forbids in every packet.
struct PacketExtraRules {
  std::vector<FileIdentity> door_files;     // the door's own files
  std::vector<std::string> reserved_names;  // names besides the packet's own (the archive's)
};

class PacketExtras {
 public:
  // `own_names`: patterns ('*', '?'; any case) of the names the writer's own files take.
  // `fs` and `log` must outlive the object.
  PacketExtras(FileSystem& fs, std::string work_directory, PacketExtraRules rules,
               std::vector<std::string> own_names, LogSink& log);

  // Copies the file `source` (a host path) into the work directory under its last path
  // component. `what` names it in the log line of a refusal ("Bulletin", "File attach").
  // The name in the work directory, or nothing when it was left out (logged). The same file
  // offered twice is copied once and gives its name again.
  std::optional<std::string> Add(std::string_view source, std::string_view what);

  // The copies made, in order.
  const std::vector<std::string>& names() const { return names_; }
  // Removes every copy and forgets them.
  void RemoveAll();

 private:
  struct Copy {
    std::string name;
    FileIdentity source;
  };
  bool NameIsTaken(std::string_view name) const;
  void LeaveOut(std::string_view what, std::string_view source, std::string_view reason);

  FileSystem& fs_;
  std::string work_directory_;
  PacketExtraRules rules_;
  std::vector<std::string> own_names_;
  LogSink& log_;
  std::vector<Copy> copies_;
  std::vector<std::string> names_;
};

}  // namespace plim
