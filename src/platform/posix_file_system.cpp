/*
 * Carries out the file system interface with direct POSIX calls and turns their errno into a
 * Status or Result, or into a plain fallback where the reason is not kept. The methods named
 * OnDisk use a path exactly as given; ResolveForCreate and the two directory openers first pass it
 * through ResolveCase, which looks for an existing spelling that differs in case. The class has no
 * fields: what its calls share is process state such as the working directory, the umask and the
 * environment.
 */
#include "platform/posix_file_system.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_path.h"
#include "platform/posix_file.h"

namespace plim {

namespace {

// Takes the result of stat or lstat, but is_link can only be true after lstat, since stat follows
// links. The mask 07777 keeps the permission, set-id and sticky bits and drops the file type:
// 0100644 becomes 0644.
PathFacts FactsOfStat(const struct stat& st) {
  PathFacts f;
  f.is_regular = S_ISREG(st.st_mode);
  f.is_directory = S_ISDIR(st.st_mode);
  f.is_link = S_ISLNK(st.st_mode);
  f.size = static_cast<std::uint64_t>(st.st_size);
  f.mtime = static_cast<std::int64_t>(st.st_mtime);
  f.permission_bits = static_cast<std::uint32_t>(st.st_mode & 07777);
  f.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return f;
}

// Device and inode show that another directory has taken the path; the nanosecond parts help to
// tell apart changes within one second.
DirectoryStamp StampOfStat(const struct stat& st) {
  DirectoryStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.change_sec = st.st_ctim.tv_sec;
  s.change_nsec = st.st_ctim.tv_nsec;
  s.modify_sec = st.st_mtim.tv_sec;
  s.modify_nsec = st.st_mtim.tv_nsec;
  s.size = static_cast<std::uint64_t>(st.st_size);
  return s;
}

ListedKind KindOf(unsigned char d_type) {
  switch (d_type) {
    case DT_REG:
      return ListedKind::kRegularFile;
    case DT_DIR:
      return ListedKind::kDirectory;
    case DT_LNK:
      return ListedKind::kSymlink;
    // Some file systems give no type in readdir. That is kept apart from kOther, where the type is
    // known but is none of the three above.
    case DT_UNKNOWN:
      return ListedKind::kUnknown;
    default:
      return ListedKind::kOther;
  }
}

// lstat does not follow a final link, so a link whose target is gone still counts as an existing
// name.
bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// The first entry of `dir` that matches `name` ignoring case; nullopt when none.
std::optional<std::string> FindVariant(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (struct dirent* e = ::readdir(d)) {
    // The length test is needed beside the compare: strncasecmp over 6 characters alone would
    // accept "readme.txt" for "readme".
    if (std::strlen(e->d_name) == name.size() && ::strncasecmp(e->d_name, name.data(), name.size()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

Status Checked(int r, const std::string& context) {
  // errno is read only after a failure, because a call that succeeds need not reset it.
  return r == 0 ? Status::Ok() : Status::FromErrno(errno, context);
}

class PosixFileSystem final : public FileSystem {
 public:
  std::string ResolveCase(std::string_view host_path) override {
    std::string path(host_path);
    // An exact spelling wins over any variant and needs no directory to be read.
    if (path.empty() || Exists(path)) return path;
    return WalkCase(path, Exists, FindVariant).path;
  }

  std::string ResolveForCreate(std::string_view host_path, bool lower_new) override {
    std::string resolved = ResolveCase(host_path);
    if (Exists(resolved) || !lower_new) return resolved;
    std::size_t slash = resolved.rfind('/');
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Only the last component is lowered, since the directories before it may exist in their
    // present spelling: "/Data/NEW.TXT" becomes "/Data/new.txt". After a trailing slash, start
    // equals the size and nothing changes.
    for (std::size_t k = start; k < resolved.size(); ++k)
      resolved[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(resolved[k])));
    return resolved;
  }

  Result<File> OpenFileOnDisk(const std::string& path, const FileOpening& how) override {
    return OpenPosixFile(path, how);
  }

  Status AppendOnDisk(const std::string& path, std::string_view text) override {
    return AppendPosixFile(path, text);
  }

  Result<PathFacts> StatOnDisk(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, path);
    return FactsOfStat(st);
  }

  Result<PathFacts> StatLinkOnDisk(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Status::FromErrno(errno, path);
    return FactsOfStat(st);
  }

  bool IsExecutableOnDisk(const std::string& path) override { return ::access(path.c_str(), X_OK) == 0; }

  std::optional<DirectoryListing> ReadDirectory(const std::string& dir) override {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    DirectoryListing listing;
    // The stamp comes first: a change made while the entries are read moves it past this
    // value, so the next look at the stamp reads the directory again.
    struct stat st {};
    // Asking the open descriptor, not the path, keeps the stamp and the entries on one directory
    // even if the path is renamed meanwhile.
    if (::fstat(::dirfd(d), &st) != 0 || !S_ISDIR(st.st_mode)) {
      ::closedir(d);
      return std::nullopt;
    }
    listing.stamp = StampOfStat(st);
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      listing.entries.push_back({e->d_name, KindOf(e->d_type)});
    }
    ::closedir(d);
    return listing;
  }

  std::optional<DirectoryStamp> DirectoryStampOf(const std::string& dir) override {
    struct stat st {};
    // stat follows links as opendir does, so this stamp can be compared with the one ReadDirectory
    // took through the same path.
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return StampOfStat(st);
  }

  // unlink takes away a link itself, not its target.
  Status RemoveOnDisk(const std::string& path) override { return Checked(::unlink(path.c_str()), path); }
  Status RemoveDirectoryOnDisk(const std::string& path) override {
    return Checked(::rmdir(path.c_str()), path);
  }

  Status RenameOnDisk(const std::string& from, const std::string& to) override {
    // An existing target file is replaced in one step. Across file systems the call fails with
    // EXDEV, which becomes kCrossDevice.
    return Checked(::rename(from.c_str(), to.c_str()), from + " -> " + to);
  }

  Status LinkOnDisk(const std::string& from, const std::string& to) override {
    // Unlike rename, link fails with EEXIST when the new name is taken, so it cannot overwrite a
    // file.
    return Checked(::link(from.c_str(), to.c_str()), from + " -> " + to);
  }

  Status MakeDirectoryOnDisk(const std::string& path) override {
    return Checked(::mkdir(path.c_str(), 0777), path);
  }

  Status SetPermissionBitsOnDisk(const std::string& path, std::uint32_t bits) override {
    return Checked(::chmod(path.c_str(), static_cast<mode_t>(bits & 07777)), path);
  }

  Result<std::string> MakeTempFileOnDisk(const std::string& dir, std::string_view prefix) override {
    const std::string templ = JoinPath(dir, std::string(prefix) + "XXXXXX");
    // mkstemp writes the chosen name over the six X's, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) return Status::FromErrno(errno, templ);
    // mkstemp makes the file private (0600); it becomes a message or a record file that the
    // BBS and tossers must read, so it gets the mode any other new file gets.
    ::fchmod(fd, 0666 & ~static_cast<mode_t>(CreationMask()));
    ::close(fd);
    // fchmod is not cut by the umask, which is why the mask is applied by hand above: 022 gives
    // 0644. The file stays on disk, empty and closed, under the returned name.
    return std::string(buf.data());
  }

  Result<File> OpenScratchFile() override {
    return OpenPosixScratchFile(EnvironmentValue("TMPDIR").value_or(""));
  }

  Result<OwnedDirectory> OpenOwnedDirectory(std::string_view path) override {
    return OwnedDirectory::Open(ResolveCase(path));
  }

  Result<OwnedDirectory> OpenConfiguredDirectory(std::string_view path) override {
    return OwnedDirectory::OpenConfigured(ResolveCase(path));
  }

  std::string CurrentDirectory() override {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return ".";
    return buf;
  }

  Status ChangeDirectoryOnDisk(const std::string& path) override {
    return Checked(::chdir(path.c_str()), path);
  }

  // Read by setting and restoring it; the door has one thread.
  std::uint32_t CreationMask() override {
    const mode_t m = ::umask(022);
    ::umask(m);
    return static_cast<std::uint32_t>(m);
  }

  std::optional<std::string> EnvironmentValue(std::string_view name) override {
    // getenv needs a terminated string, which a string_view does not promise. The value is copied
    // out because a later change to the environment may overwrite it.
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }

  std::string OwnProgramPath() override {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink adds no terminator and cuts a long target without an error, so a result that fills
    // all 4096 bytes may be incomplete and is treated as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "";
    return std::string(buf.data(), static_cast<std::size_t>(n));
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace plim
