// File identities and the open of a file that must be a regular one (File::OpenRegular).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

Result<File> File::OpenRegular(std::string_view path) {
  const std::string host = ResolveCase(path);
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is refused below.
  int fd;
  do {
    fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A socket (ENXIO) or a device without its driver cannot even be opened: no regular file.
    if (errno == ENXIO || errno == ENODEV || errno == EOPNOTSUPP) {
      return Status::Invalid(host + " is not a regular file");
    }
    return Status::FromErrno(errno, host);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Status::FromErrno(e, host);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Invalid(host + " is not a regular file");
  }
  // Reads of a regular file never block; the flag is dropped all the same.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return Result<File>(File::Adopt(fd, host));
}

FileIdentity File::Identity() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return FileIdentity{};
  return IdentityOfStat(st);
}

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  struct stat st {};
  const std::string host = ResolveCase(path);
  if (::stat(host.c_str(), &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

}  // namespace plim
