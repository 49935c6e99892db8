/*
 * Decides which lrzsz program to run, with which arguments and in which directory, without
 * starting it. A receive is settled first and returns early; a send gathers its names from the
 * request or the batch list, resolves them to host paths and puts them after the options. Files
 * and directories are checked here, so a bad request fails before any program runs.
 */
#include "transfer/driver_adapter_plan.h"

#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace plim {

namespace {

// Maps a door path to a host path, puts current_dir in front of a relative one, and last matches
// the case against the disk. The door upper-cases names, so that last step is what finds a file
// stored as "readme.txt".
std::string HostPath(FileSystem& fs, std::string_view door_path, const std::string& current_dir) {
  std::string host = PathMap().ToHost(door_path);
  if (host.empty() || host.front() != '/') host = JoinPath(current_dir, host);
  return fs.ResolveCase(host);
}

// The name becomes an argument of rz, so a leading '-' would be read as an option, and a separator
// or colon could lead out of the receiving directory.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '-') return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> BatchListNames(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    // A last line without a line feed still counts: j becomes the text size, and i then passes the
    // end and stops the loop. "A.ZIP\r\n\r\nB.ZIP" gives two names.
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty()) names.emplace_back(line);
    i = j + 1;
  }
  return names;
}

Result<LrzszRun> PlanLrzszRun(FileSystem& fs, const AdapterRequest& request, const std::string& current_dir) {
  LrzszRun run;
  const char p = request.protocol;
  const bool xmodem = p == 'X' || p == '1';
  if (request.direction == AdapterDirection::kReceive) {
    run.program = "rz";
    run.receive = true;
    // Trailing separators are cut before the lookup, but one character is kept so that "/" remains
    // the root.
    std::string dir = request.receive_dir;
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    run.working_dir = dir.empty() ? current_dir : HostPath(fs, dir, current_dir);
    if (!fs.IsDirectory(run.working_dir))
      return Status::NotFound("receiving directory " + run.working_dir + " does not exist");
    if (xmodem) {
      if (!IsPlainName(request.xmodem_name))
        return Status::Invalid("an Xmodem receive needs a plain file name (/N=), not \"" +
                               request.xmodem_name + "\"");
      // The case is resolved before the existence test, so a stored "file.zip" also blocks an
      // upload named "FILE.ZIP".
      std::string target = fs.ResolveCase(JoinPath(run.working_dir, request.xmodem_name));
      if (fs.PathExistsOnDisk(target))
        return Status::Exists(target + " exists already; it is not overwritten");
      run.args = {"--xmodem", "-c", "-b", request.xmodem_name};
    } else if (p == 'Y' || p == 'G') {
      run.args = {"--ymodem", "-b", "-u", "-R"};  // lrzsz receivers cannot ask for G
    } else {
      run.args = {"-b", "-R"};
    }
    return run;
  }

  run.program = "sz";
  run.working_dir = current_dir;
  std::vector<std::string> names;
  if (request.direction == AdapterDirection::kSendOne) {
    names.push_back(request.file);
  } else {
    auto text = fs.ReadWholeFile(HostPath(fs, request.list_file, current_dir));
    if (!text.ok())
      return Status::NotFound("batch list " + request.list_file + ": " + text.status().ToString());
    names = BatchListNames(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  }
  if (names.empty()) return Status::Invalid("no file to send");
  if (xmodem && names.size() > 1) return Status::Invalid("Xmodem sends one file only");
  std::vector<std::string> paths;
  for (const auto& n : names) {
    std::string path = HostPath(fs, n, current_dir);
    // One missing file refuses the whole batch, so nothing is sent in part because of a bad list
    // entry.
    if (!fs.IsRegularFile(path)) return Status::NotFound("file to send " + n + " does not exist");
    paths.push_back(path);
  }
  if (p == 'X')
    run.args = {"--xmodem", "-b"};
  else if (p == '1')
    run.args = {"--xmodem", "-k", "-b"};
  else if (p == 'Y' || p == 'G')
    run.args = {"--ymodem", "-b"};
  else
    run.args = {"-b"};
  run.args.insert(run.args.end(), paths.begin(), paths.end());
  return run;
}

}  // namespace plim
