#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_path.h"

namespace plim {

namespace {

// The process's file-creation mask (read by setting and restoring it; the door has one thread).
mode_t CurrentUmask() {
  mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

}  // namespace

File::~File() { Close(); }

File::File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)), size_at_open_(o.size_at_open_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    size_at_open_ = o.size_at_open_;
    o.fd_ = -1;
  }
  return *this;
}

Result<File> File::OpenPath(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::FromErrno(errno, path);
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (stated && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::FromErrno(EISDIR, path);
  }
  return Result<File>(File::Adopt(fd, path, stated ? static_cast<std::uint64_t>(st.st_size) : 0));
}

Result<File> File::Open(std::string_view path, OpenMode mode) {
  return OpenPath(ResolveCase(path), mode == OpenMode::kRead ? O_RDONLY : O_RDWR);
}

Result<File> File::Create(std::string_view path, bool lower_new) {
  return OpenPath(ResolveForCreate(path, lower_new), O_RDWR | O_CREAT | O_TRUNC);
}

Result<File> File::OpenOrCreate(std::string_view path, bool lower_new) {
  return OpenPath(ResolveForCreate(path, lower_new), O_RDWR | O_CREAT);
}

Result<File> File::OpenOnDisk(std::string_view path, OpenMode mode) {
  // Read-only opens do not wait: a FIFO in place of a file would hold an open for reading
  // until some writer came (a read/write open never waits). Files are not affected.
  return OpenPath(std::string(path), mode == OpenMode::kRead ? O_RDONLY | O_NONBLOCK : O_RDWR);
}

Result<File> File::OpenOrCreateOnDisk(std::string_view path) { return OpenPath(std::string(path), O_RDWR | O_CREAT); }

Result<std::size_t> File::ReadAt(std::uint64_t offset, void* buf, std::size_t n) const {
  if (fd_ < 0) return Status::Invalid("file not open");
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

Status File::WriteAt(std::uint64_t offset, const void* buf, std::size_t n) {
  if (fd_ < 0) return Status::Invalid("file not open");
  std::size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno, path_);
    }
    done += static_cast<std::size_t>(r);
  }
  return Status::Ok();
}

Status File::Append(const void* buf, std::size_t n) {
  auto size = Size();
  if (!size.ok()) return size.status();
  return WriteAt(*size, buf, n);
}

Result<std::uint64_t> File::Size() const {
  struct stat st {};
  if (fd_ < 0) return Status::Invalid("file not open");
  if (::fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_);
  return static_cast<std::uint64_t>(st.st_size);
}

Status File::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Status::FromErrno(errno, path_);
  return Status::Ok();
}

Status File::Sync() {
  if (::fsync(fd_) != 0) return Status::FromErrno(errno, path_);
  return Status::Ok();
}

static Status OfdLock(int fd, short type, std::uint64_t offset, std::uint64_t length, const std::string& path) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLK, &fl);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return Status::FromErrno(errno, path);
  return Status::Ok();
}

Status File::TryLock(std::uint64_t offset, std::uint64_t length) {
  return OfdLock(fd_, F_WRLCK, offset, length, path_);
}

Status File::Unlock(std::uint64_t offset, std::uint64_t length) {
  return OfdLock(fd_, F_UNLCK, offset, length, path_);
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<Bytes> ReadWholeFile(std::string_view path) {
  auto f = File::Open(path, OpenMode::kRead);
  if (!f.ok()) return f.status();
  Bytes out;
  std::uint8_t buf[65536];
  std::uint64_t off = 0;
  for (;;) {
    auto r = f->ReadAt(off, buf, sizeof buf);
    if (!r.ok()) return r.status();
    if (*r == 0) break;
    out.insert(out.end(), buf, buf + *r);
    off += *r;
  }
  return out;
}

Status WriteWholeFile(std::string_view path, const Bytes& bytes, bool lower_new) {
  auto f = File::Create(path, lower_new);
  if (!f.ok()) return f.status();
  return f->WriteAt(0, bytes);
}

Status WriteWholeFileAtomic(std::string_view path, const Bytes& bytes, bool lower_new) {
  std::string target = ResolveForCreate(path, lower_new);
  auto tmp = MakeTempFile(DirName(target), ".plim");
  if (!tmp.ok()) return tmp.status();
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) ::chmod(tmp->c_str(), old.st_mode & 07777);  // keep its mode
  Status s = WriteWholeFile(*tmp, bytes);
  if (s.ok()) s = RenameFile(*tmp, target);
  if (!s.ok()) (void)RemoveFile(*tmp);
  return s;
}

Status AppendToFile(std::string_view path, std::string_view text, bool lower_new) {
  std::string p = ResolveForCreate(path, lower_new);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return Status::FromErrno(errno, p);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t r = ::write(fd, text.data() + done, text.size() - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return Status::FromErrno(e, p);
    }
    done += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return Status::Ok();
}

std::optional<PathFacts> StatOnDisk(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  return PathFacts{S_ISREG(st.st_mode), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

static bool StatPath(std::string_view path, struct stat* st) {
  std::string p = ResolveCase(path);
  return ::stat(p.c_str(), st) == 0;
}

bool IsRegularFile(std::string_view path) {
  struct stat st {};
  return StatPath(path, &st) && S_ISREG(st.st_mode);
}

bool IsDirectory(std::string_view path) {
  struct stat st {};
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool PathExistsOnDisk(std::string_view path) {
  struct stat st {};
  return StatPath(path, &st);
}

Result<std::uint64_t> FileSize(std::string_view path) {
  struct stat st {};
  std::string p = ResolveCase(path);
  if (::stat(p.c_str(), &st) != 0) return Status::FromErrno(errno, p);
  if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, p);
  return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t ModificationTime(std::string_view path) {
  struct stat st {};
  return StatPath(path, &st) ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

Status RemoveFile(std::string_view path) {
  std::string p = ResolveCase(path);
  if (::unlink(p.c_str()) != 0) return Status::FromErrno(errno, p);
  return Status::Ok();
}

Status RemoveDirectory(std::string_view path) {
  std::string p = ResolveCase(path);
  if (::rmdir(p.c_str()) != 0) return Status::FromErrno(errno, p);
  return Status::Ok();
}

Status RemoveTree(std::string_view path) {
  std::string p = ResolveCase(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return Status::FromErrno(errno, p);
  if (!S_ISDIR(st.st_mode)) return RemoveFile(p);
  for (const auto& e : FindFiles(p, "*", EntryKind::kAny)) {
    Status s = RemoveTree(JoinPath(p, e.name));
    if (!s.ok()) return s;
  }
  return RemoveDirectory(p);
}

Status RenameFile(std::string_view from, std::string_view to) {
  std::string f = ResolveCase(from);
  std::string t = ResolveForCreate(to, false);
  if (::rename(f.c_str(), t.c_str()) != 0) return Status::FromErrno(errno, f + " -> " + t);
  return Status::Ok();
}

Status CopyFileTo(std::string_view from, std::string_view to) {
  auto bytes = ReadWholeFile(from);
  if (!bytes.ok()) return bytes.status();
  return WriteWholeFile(to, *bytes);
}

Status MakeDirectory(std::string_view path) {
  std::string p = ResolveForCreate(path, false);
  if (::mkdir(p.c_str(), 0777) != 0) return Status::FromErrno(errno, p);
  return Status::Ok();
}

Status MakeDirectories(std::string_view path) {
  std::string p(path);
  if (p.empty() || IsDirectory(p)) return Status::Ok();
  std::string parent = DirName(p);
  if (parent != p && parent != "." && parent != "/") {
    Status s = MakeDirectories(parent);
    if (!s.ok()) return s;
  }
  Status s = MakeDirectory(p);
  if (!s.ok() && s.kind() == ErrorKind::kExists && IsDirectory(p)) return Status::Ok();
  return s;
}

Status ChangeDirectory(std::string_view path) {
  std::string p = ResolveCase(path);
  if (::chdir(p.c_str()) != 0) return Status::FromErrno(errno, p);
  return Status::Ok();
}

std::string CurrentDirectory() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

bool MatchPattern(std::string_view pat, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || eq(pat[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // DOS: "*.*" matches names without a dot too.
  if (p < pat.size() && pat.substr(p) == ".*") return true;
  return p == pat.size();
}

std::vector<DirEntry> FindFiles(std::string_view dir, std::string_view pattern, EntryKind kind) {
  std::vector<DirEntry> out;
  std::string d = ResolveCase(dir.empty() ? std::string_view(".") : dir);
  DIR* h = ::opendir(d.c_str());
  if (!h) return out;
  while (struct dirent* e = ::readdir(h)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchPattern(pattern, name)) continue;
    struct stat st {};
    if (::stat(JoinPath(d, name).c_str(), &st) != 0) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    if (kind == EntryKind::kRegularFile && !S_ISREG(st.st_mode)) continue;
    if (kind == EntryKind::kDirectory && !is_dir) continue;
    out.push_back({name, is_dir, static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)});
  }
  ::closedir(h);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

std::optional<std::uint32_t> PermissionBits(std::string_view path) {
  struct stat st {};
  if (!StatPath(path, &st)) return std::nullopt;
  return static_cast<std::uint32_t>(st.st_mode & 0777);
}

Status SetPermissionBits(std::string_view path, std::uint32_t bits) {
  const std::string p = ResolveCase(path);
  if (::chmod(p.c_str(), static_cast<mode_t>(bits & 0777)) != 0) return Status::FromErrno(errno, p);
  return Status::Ok();
}

std::uint32_t NewFileBitsIn(std::string_view dir) {
  std::uint32_t bits = 0666 & ~static_cast<std::uint32_t>(CurrentUmask());
  if (auto d = PermissionBits(dir.empty() ? std::string_view(".") : dir)) bits &= *d & 0666;
  return bits;
}

Result<std::string> MakeTempFile(std::string_view dir, std::string_view prefix) {
  std::string templ = JoinPath(ResolveCase(dir.empty() ? std::string_view(".") : dir), std::string(prefix) + "XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return Status::FromErrno(errno, templ);
  // mkstemp makes the file private (0600); it becomes a message or a record file that the
  // BBS and tossers must read, so it gets the mode any other new file gets.
  ::fchmod(fd, 0666 & ~CurrentUmask());
  ::close(fd);
  return std::string(buf.data());
}

Result<File> OpenScratchFile() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  std::string templ = JoinPath(dir, "plim-XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, templ);
  ::unlink(buf.data());
  return Result<File>(File::Adopt(fd, templ));
}

namespace {

std::string ReadFrom(const File& file, std::uint64_t offset, std::size_t limit) {
  std::string text;
  char buf[4096];
  while (text.size() < limit) {
    auto n = file.ReadAt(offset + text.size(), buf, std::min(sizeof buf, limit - text.size()));
    if (!n.ok() || *n == 0) break;
    text.append(buf, *n);
  }
  return text;
}

}  // namespace

std::string ReadFileText(const File& file, std::size_t limit) { return ReadFrom(file, 0, limit); }

std::string ReadFileTail(const File& file, std::size_t limit) {
  Result<std::uint64_t> size = file.Size();
  const std::uint64_t end = size.ok() ? *size : 0;
  return ReadFrom(file, end > limit ? end - limit : 0, limit);
}

}  // namespace plim
