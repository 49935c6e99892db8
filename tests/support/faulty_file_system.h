// FaultyFileSystem: the host's file system with chosen faults, for the tests of the paths
// where data is at stake. Everything goes to the real file system until a fault applies:
// - a full disk: once files have grown by `bytes` more through it (all files together),
//   every write that would grow a file fails with ENOSPC; the write that crosses the limit
//   writes what fits first, as a real disk does. Bytes rewritten inside a file take no
//   new space and are always written;
// - access denied: every open, create, append, rename, link or removal of a path that
//   contains a chosen text fails with EACCES;
// - a lock held: every byte-range lock is refused as held by another process;
// - short reads: a read returns at most a chosen number of bytes (a correct reader asks
//   again);
// - the process gone between two writes: after a chosen number of writes every write fails
//   and writes nothing, as when the door is killed in the middle of a store.
// faults() counts the calls that were failed, so a test can show its fault was met.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forwarding_file_system.h"
#include "platform/host_files.h"

namespace plim::test {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& target = HostFileSystem());

  // Writes that grow a file fail with ENOSPC once files have grown by `bytes`.
  void FailWritesAfter(std::uint64_t bytes) { write_budget_ = bytes; }
  // Calls on a path containing `fragment` fail with EACCES.
  void DenyPath(std::string fragment) { denied_.push_back(std::move(fragment)); }
  // Byte-range locks are refused as held elsewhere.
  void HoldLocks(bool held = true) { locks_held_ = held; }
  // Reads return at most `bytes` each.
  void ShortReads(std::size_t bytes) { read_limit_ = bytes; }
  // Writes after the first `writes` fail (EIO) and write nothing.
  void StopWritesAfter(int writes) { writes_left_ = writes; }
  // Back to no faults (the counter stays).
  void Heal();

  int faults() const { return faults_; }

  Result<File> OpenFileOnDisk(const std::string& path, const FileOpening& how) override;
  Status AppendOnDisk(const std::string& path, std::string_view text) override;
  Status RemoveOnDisk(const std::string& path) override;
  Status RenameOnDisk(const std::string& from, const std::string& to) override;
  Status LinkOnDisk(const std::string& from, const std::string& to) override;
  Result<std::string> MakeTempFileOnDisk(const std::string& dir, std::string_view prefix) override;

  // The faults as the open files meet them.
  // A write of `n` bytes of which `growth` are new space: how many may be written.
  Status Write(std::size_t n, std::uint64_t growth, std::size_t* allowed);
  bool LocksHeld();
  std::size_t ReadLimit(std::size_t n);

 private:
  std::optional<Status> Denied(const std::string& path);

  std::optional<std::uint64_t> write_budget_;
  std::vector<std::string> denied_;
  bool locks_held_ = false;
  std::optional<std::size_t> read_limit_;
  std::optional<int> writes_left_;
  int faults_ = 0;
};

}  // namespace plim::test
