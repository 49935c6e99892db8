#include "bbsdata/echo_toss_log.h"

#include "common/strings.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace plim {

namespace {

// A log larger than this is not searched (the tosser empties it after every run); the tag
// is added, which at worst lists it twice.
constexpr std::uint64_t kMaxSearchedSize = 1u << 20;

std::string Key(std::string_view tag) {
  return UpperCase(Trim(std::string(tag)));
}

}  // namespace

std::string EchoTossLogPath(FileSystem& fs, const BbsParameters& p, const BbsPaths& paths) {
  const std::string& v = p.echo_toss_log;
  if (v.empty()) return paths.ToHost("echotoss.log");
  const std::string host = paths.ToHost(v);
  if (v.back() == '\\' || v.back() == '/' || fs.IsDirectory(host)) return JoinPath(host, "echotoss.log");
  return host;
}

Status EchoTossLog::Add(const std::string& tag) {
  const std::string key = Key(tag);
  if (key.empty() || added_.count(key) != 0) return Status::Ok();
  std::string before;
  Result<std::uint64_t> size = fs_.FileSize(path_);
  if (size.ok() && *size <= kMaxSearchedSize) {
    Result<Bytes> bytes = fs_.ReadWholeFile(path_);
    if (bytes.ok()) before.assign(bytes->begin(), bytes->end());
  }
  std::size_t start = 0;
  while (start < before.size()) {
    std::size_t end = before.find('\n', start);
    if (end == std::string::npos) end = before.size();
    std::string line = before.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Key(line) == key) {
      added_.insert(key);
      return Status::Ok();
    }
    start = end + 1;
  }
  // A last line without its end (another program's) is ended first.
  const std::string text = (before.empty() || before.back() == '\n' ? "" : "\n") + Trim(tag) + "\n";
  // A failure is reported once per tag; the next upload tries again.
  added_.insert(key);
  return fs_.AppendToFile(path_, text, /*lower_new=*/false);
}

}  // namespace plim
