/*
 * Answers questions about open descriptors and writes text straight to standard output or standard
 * error.
 */
#include "platform/standard_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/status.h"

namespace plim {

bool IsTerminalDescriptor(int fd) {
  return isatty(fd) == 1;
}

bool SameFile(int fd_a, int fd_b) {
  struct stat a {
  }, b{};
  if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return false;
  // Device and inode together identify a file, so two separate opens of one file also match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && Interrupted(errno)) continue;
    // Gives up on the rest of the text, while a short write goes on with what is left.
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void WriteStandardError(std::string_view text) {
  WriteAll(kStandardError, text);
}
void WriteStandardOutput(std::string_view text) {
  WriteAll(kStandardOutput, text);
}

}  // namespace plim
