#include "platform/standard_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file.h"

namespace plim {

bool IsTerminalDescriptor(int fd) { return isatty(fd) == 1; }

bool SameFile(int fd_a, int fd_b) {
  struct stat a {}, b {};
  if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void WriteStandardError(std::string_view text) { WriteAll(kStandardError, text); }
void WriteStandardOutput(std::string_view text) { WriteAll(kStandardOutput, text); }

bool IsWritableDirectory(std::string_view path) {
  const std::string p(path.empty() ? "." : path);
  if (!IsDirectory(p)) return false;
  // A file made and removed says it truly (permissions, a read-only mount, quotas).
  Result<std::string> probe = MakeTempFile(p, ".plim-write-test");
  if (!probe.ok()) return false;
  (void)RemoveFile(*probe);
  return true;
}

}  // namespace plim
