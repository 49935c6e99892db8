#include "session/work_directory.h"

#include "common/strings.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/owned_directory.h"

namespace plim {

void CleanWorkDirectory(FileSystem& fs, const std::string& directory) {
  // Opened without following a link, emptied relative to that descriptor: a link put in
  // place of the node's directory is never followed to the files it names.
  Result<OwnedDirectory> dir = fs.OpenOwnedDirectory(directory);
  if (dir.ok()) (void)dir->RemoveFiles(/*keep_hidden=*/true);
}

std::string WorkDirectoryProblem(const Session& s) {
  const std::string base = s.WorkBaseHost();
  std::string text = "WorkDirectory=" + s.work_directory + " in plim.ini (host path " + base + ")";
  if (s.work_directory.empty())
    return "plim.ini names no WorkDirectory and " + base + " does not exist - mkdir it";
  if (std::string hint = UnmappedDriveHint(s.config.drives, s.work_directory); !hint.empty())
    return text + ": " + hint;
  if (!s.file_system().IsDirectory(base))
    return text + " does not exist - mkdir it (the door makes node<n> inside)";
  return text + ": its node" + IntToStr(s.user.node) +
         " directory cannot be made there - give the door's user write access";
}

}  // namespace plim
