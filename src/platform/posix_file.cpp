/*
 * Opens real files and wraps their descriptors in a FileHandle that reads, writes, locks and
 * reports on them. Each opener makes its descriptor through open or mkostemp, checks what it needs
 * to, and hands it to Adopt, after which the PosixFileHandle owns and closes it; AppendPosixFile
 * instead closes its own before returning. Reads and writes carry their own offset, so calls on a
 * handle share no file position. System errors come back as a Status with the path, and
 * interrupted opens, reads, writes and lock calls are repeated.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/dos_path.h"

namespace plim {

namespace {

// The only owner of its descriptor. Copying is forbidden because two copies would both close it.
class PosixFileHandle final : public FileHandle {
 public:
  PosixFileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileHandle() override { ::close(fd_); }
  PosixFileHandle(const PosixFileHandle&) = delete;
  PosixFileHandle& operator=(const PosixFileHandle&) = delete;

  // Reads until n bytes are in or the file ends, so a short count means end of file. Asking for
  // 100 bytes at offset 50 of a 120-byte file gets 70, then 0 from the next pread, and returns 70.
  Result<std::size_t> ReadAt(std::uint64_t offset, void* buf, std::size_t n) const override {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (Interrupted(errno)) continue;
        return Status::FromErrno(errno, path_);
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

  // Writing beyond the end grows the file, and the gap reads as zeros. After an error, the pieces
  // written before it stay in the file.
  Status WriteAt(std::uint64_t offset, const void* buf, std::size_t n) override {
    std::size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (Interrupted(errno)) continue;
        return Status::FromErrno(errno, path_);
      }
      done += static_cast<std::size_t>(r);
    }
    return Status::Ok();
  }

  Result<std::uint64_t> Size() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  // A size above the current one extends the file with zeros.
  Status Truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Status::FromErrno(errno, path_);
    return Status::Ok();
  }

  Status Sync() override {
    if (::fsync(fd_) != 0) return Status::FromErrno(errno, path_);
    return Status::Ok();
  }

  // Never waits: a range locked by someone else fails at once. A length of 0 locks from offset to
  // the end of the file however far it grows. A write lock needs a descriptor open for writing, so
  // a file opened with kRead fails here.
  Status TryLock(std::uint64_t offset, std::uint64_t length) override {
    return Lock(F_WRLCK, offset, length);
  }
  Status Unlock(std::uint64_t offset, std::uint64_t length) override { return Lock(F_UNLCK, offset, length); }

  // Device and inode together tell whether two handles have the same file open, whatever paths
  // they came by. When fstat fails the result is a default FileIdentity.
  FileIdentity Identity() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return FileIdentity{};
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  int descriptor() const override { return fd_; }

 private:
  // Open-file-description locks: they conflict with the classic fcntl locks of the BBS and
  // the tossers, and are not dropped when another descriptor of the file is closed.
  Status Lock(short type, std::uint64_t offset, std::uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // Open-file-description locks require l_pid to be 0; the kernel rejects the call with EINVAL
    // otherwise.
    fl.l_pid = 0;
    int r;
    do {
      r = ::fcntl(fd_, F_OFD_SETLK, &fl);
    } while (r != 0 && Interrupted(errno));
    if (r != 0) return Status::FromErrno(errno, path_);
    return Status::Ok();
  }

  int fd_;
  std::string path_;
};

// The path is copied into the handle first and only then moved into the File. size is the length
// as the opener found it.
File Adopt(int fd, std::string path, std::uint64_t size) {
  auto handle = std::make_unique<PosixFileHandle>(fd, path);
  return File(std::move(handle), std::move(path), size);
}

int OpenFlags(const FileOpening& how) {
  int flags = how.mode == OpenMode::kRead ? O_RDONLY : O_RDWR;
  if (how.create) flags |= O_CREAT;
  if (how.truncate) flags |= O_TRUNC;
  // O_EXCL works together with O_CREAT: the open then fails if the path exists, even as a dangling
  // link.
  if (how.exclusive) flags |= O_EXCL;
  // For opening modes other than kRead, no_wait changes nothing.
  if (how.no_wait && how.mode == OpenMode::kRead) flags |= O_NONBLOCK;
  return flags | O_CLOEXEC;
}

// 0666 matters only when O_CREAT makes the file, and the umask cuts it.
int OpenRetried(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && Interrupted(errno));
  return fd;
}

Status NotRegular(const std::string& path) {
  return Status::Invalid(path + " is not a regular file");
}

// A regular file for reading, links followed. O_NONBLOCK: a FIFO opens at once instead of
// waiting for a writer; it is refused after the open.
Result<File> OpenRegularFile(const std::string& path) {
  const int fd = OpenRetried(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A socket or a device without its driver cannot even be opened: no regular file.
    Status s = Status::FromErrno(errno, path);
    if (s.kind() == ErrorKind::kNotSupported) return NotRegular(path);
    return s;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Kept because close may overwrite errno before the status is made.
    const int e = errno;
    ::close(fd);
    return Status::FromErrno(e, path);
  }
  // The check is made on the open descriptor, not on the path, so it judges the very file that
  // will be read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return NotRegular(path);
  }
  // Reads of a regular file never block; the flag is dropped all the same.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return Adopt(fd, path, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace

Result<File> OpenPosixFile(const std::string& path, const FileOpening& how) {
  // The other fields of how are not looked at in this case: the file is opened for reading and
  // never created or truncated.
  if (how.regular_only) return OpenRegularFile(path);
  const int fd = OpenRetried(path, OpenFlags(how));
  if (fd < 0) return Status::FromErrno(errno, path);
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  // Opening a directory read-only succeeds, while opening it for writing fails with EISDIR by
  // itself; this gives both the same error.
  if (stated && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::FromErrno(EISDIR, path);
  }
  // If fstat failed, the file is still handed over, with a starting size of 0.
  return Adopt(fd, path, stated ? static_cast<std::uint64_t>(st.st_size) : 0);
}

// O_APPEND places each write at the end as it is at that moment, so text from other appenders is
// not overwritten. Text that takes several writes can have theirs in between.
Status AppendPosixFile(const std::string& path, std::string_view text) {
  const int fd = OpenRetried(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, path);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t r = ::write(fd, text.data() + done, text.size() - done);
    if (r < 0) {
      if (Interrupted(errno)) continue;
      const int e = errno;
      ::close(fd);
      return Status::FromErrno(e, path);
    }
    done += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return Status::Ok();
}

Result<File> OpenPosixScratchFile(const std::string& tmpdir) {
  const std::string templ = JoinPath(tmpdir.empty() ? "/tmp" : tmpdir, "plim-XXXXXX");
  // mkostemp writes the chosen name over the X characters, so it needs a writable, null-terminated
  // copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, templ);
  ::unlink(buf.data());
  // The name is already unlinked, so the space is freed when the handle closes, even if the
  // program dies. The path kept for messages is the template, not the name that was used.
  return Adopt(fd, templ, 0);
}

}  // namespace plim
