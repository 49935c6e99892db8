/*
 * Decides for each operation whether to pass it to the target file system, cut it short or refuse
 * it. Path operations are checked against denied_ first; an opened file is wrapped in a
 * FaultyHandle, which asks the FaultyFileSystem before it reads, writes or locks. The handles hold
 * only a reference to that object, so it must outlive them, all open files draw on the same
 * budgets, and a fault set or healed later also reaches files that are already open.
 */
#include "support/faulty_file_system.h"

#include <cerrno>

#include "platform/dos_path.h"

namespace plim::test {

namespace {

// An open file of the faulty file system: the real file, with the faults applied on the way.
class FaultyHandle : public FileHandle {
 public:
  FaultyHandle(FaultyFileSystem& fs, File inner) : fs_(fs), inner_(std::move(inner)) {}

  Result<std::size_t> ReadAt(std::uint64_t offset, void* buf, std::size_t n) const override {
    return inner_.ReadAt(offset, buf, fs_.ReadLimit(n));
  }
  Status WriteAt(std::uint64_t offset, const void* buf, std::size_t n) override {
    Result<std::uint64_t> size = inner_.Size();
    if (!size.ok()) return size.status();
    // Only bytes past the present end count as growth: 30 bytes at offset 90 of a 100-byte file
    // end at 120 and grow it by 120 - 100 = 20.
    const std::uint64_t end = offset + n;
    std::size_t allowed = n;
    const Status full = fs_.Write(n, end > *size ? end - std::max(offset, *size) : 0, &allowed);
    // The part that fits reaches the file before the fault is reported, and a real error from that
    // write takes precedence over the simulated one.
    if (allowed > 0) {
      if (Status s = inner_.WriteAt(offset, buf, allowed); !s.ok()) return s;
    }
    return full;
  }
  Result<std::uint64_t> Size() const override { return inner_.Size(); }
  Status Truncate(std::uint64_t size) override { return inner_.Truncate(size); }
  Status Sync() override { return inner_.Sync(); }
  Status TryLock(std::uint64_t offset, std::uint64_t length) override {
    // Refused before the real lock is asked for, so nothing is left locked.
    if (fs_.LocksHeld()) return Status::FromErrno(EAGAIN, inner_.path() + ": locked by another process");
    return inner_.TryLock(offset, length);
  }
  Status Unlock(std::uint64_t offset, std::uint64_t length) override { return inner_.Unlock(offset, length); }
  FileIdentity Identity() const override { return inner_.Identity(); }
  int descriptor() const override { return inner_.fd(); }

 private:
  FaultyFileSystem& fs_;
  File inner_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& target) : ForwardingFileSystem(target) {}

void FaultyFileSystem::Heal() {
  write_budget_.reset();
  writes_left_.reset();
  denied_.clear();
  locks_held_ = false;
  read_limit_.reset();
}

// Matches a fragment anywhere in the path, so the name of a directory also catches the files below
// it. nullopt means the call may go on.
std::optional<Status> FaultyFileSystem::Denied(const std::string& path) {
  for (const std::string& d : denied_) {
    if (path.find(d) != std::string::npos) {
      ++faults_;
      return Status::FromErrno(EACCES, path);
    }
  }
  return std::nullopt;
}

Status FaultyFileSystem::Write(std::size_t n, std::uint64_t growth, std::size_t* allowed) {
  *allowed = n;
  // The count of writes is checked before the space: a write refused here uses no space, while one
  // that later meets a full disk has still used up a write.
  if (writes_left_) {
    if (*writes_left_ == 0) {
      *allowed = 0;
      ++faults_;
      return Status::FromErrno(EIO, "write");
    }
    --*writes_left_;
  }
  // Growth of 0 passes even when the budget is 0. When growth does not fit, n 30, growth 20 and
  // budget 5 allow 30 - 20 + 5 = 15 bytes: 10 rewritten and 5 new.
  if (!write_budget_ || growth <= *write_budget_) {
    if (write_budget_) *write_budget_ -= growth;
    return Status::Ok();
  }
  // What fits: the bytes inside the file and as many new ones as there is room for.
  *allowed = static_cast<std::size_t>(n - growth + *write_budget_);
  *write_budget_ = 0;
  ++faults_;
  return Status::FromErrno(ENOSPC, "write");
}

std::size_t FaultyFileSystem::ReadLimit(std::size_t n) {
  // With a limit of 10, a request for 4 bytes passes uncounted, while one for 64 is cut to 10 and
  // counts as a fault.
  if (!read_limit_ || n <= *read_limit_) return n;
  ++faults_;
  return *read_limit_;
}

bool FaultyFileSystem::LocksHeld() {
  if (locks_held_) ++faults_;
  return locks_held_;
}

Result<File> FaultyFileSystem::OpenFileOnDisk(const std::string& path, const FileOpening& how) {
  if (auto denied = Denied(path)) return *denied;
  Result<File> inner = target().OpenFileOnDisk(path, how);
  if (!inner.ok()) return inner.status();
  // Name and size are copied out first because the return statement moves *inner into the handle.
  const std::string name = inner->path();
  const std::uint64_t size = inner->size_at_open();
  return File(std::make_unique<FaultyHandle>(*this, std::move(*inner)), name, size);
}

Status FaultyFileSystem::AppendOnDisk(const std::string& path, std::string_view text) {
  if (auto denied = Denied(path)) return *denied;
  std::size_t allowed = text.size();
  // An append is all growth, so the length is passed for both; with 5 bytes of budget left, an
  // 8-byte text is cut to its first 5.
  const Status full = Write(text.size(), text.size(), &allowed);
  if (allowed > 0) {
    if (Status s = target().AppendOnDisk(path, text.substr(0, allowed)); !s.ok()) return s;
  }
  return full;
}

Status FaultyFileSystem::RemoveOnDisk(const std::string& path) {
  if (auto denied = Denied(path)) return *denied;
  return target().RemoveOnDisk(path);
}

Status FaultyFileSystem::RenameOnDisk(const std::string& from, const std::string& to) {
  if (auto denied = Denied(from)) return *denied;
  if (auto denied = Denied(to)) return *denied;
  return target().RenameOnDisk(from, to);
}

Status FaultyFileSystem::LinkOnDisk(const std::string& from, const std::string& to) {
  if (auto denied = Denied(from)) return *denied;
  if (auto denied = Denied(to)) return *denied;
  return target().LinkOnDisk(from, to);
}

Result<std::string> FaultyFileSystem::MakeTempFileOnDisk(const std::string& dir, std::string_view prefix) {
  // The generated part of the name is not known yet, so only the directory and prefix can match a
  // denied fragment.
  if (auto denied = Denied(JoinPath(dir, prefix))) return *denied;
  return target().MakeTempFileOnDisk(dir, prefix);
}

}  // namespace plim::test
