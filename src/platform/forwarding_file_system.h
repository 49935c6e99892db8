// ForwardingFileSystem: a FileSystem that passes every primitive to another one. Wrappers
// derive from it and override only the calls they watch or change (a test's file system
// that fails chosen calls, one that records what was read); the door's file services on
// top of the primitives then go through the wrapper as they would through the real one.
#pragma once

#include "platform/file_system.h"

namespace plim {

// Relays each virtual primitive of FileSystem to a target given at construction and holds nothing
// but that reference. The helpers, such as ReadWholeFile, are not virtual and not forwarded:
// called on the wrapper, they run on the wrapper, and their primitive calls reach its overrides
// first. Overriding StatOnDisk thus also changes what Facts and FileSize answer. A primitive added
// to FileSystem as pure virtual needs a forwarder here, or this class becomes abstract.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}
  // Calls made through this reference go past the wrapper's overrides.
  FileSystem& target() { return target_; }

  // Whatever primitives the target calls on itself while serving a call stay inside it and do not
  // come back to the wrapper's overrides.
  std::string ResolveCase(std::string_view host_path) override { return target_.ResolveCase(host_path); }
  std::string ResolveForCreate(std::string_view host_path, bool lower_new) override {
    return target_.ResolveForCreate(host_path, lower_new);
  }
  // Open, Create, OpenRegular and the other opening helpers all end here, but AppendToFile,
  // MakeTempFile and OpenScratchFile use primitives of their own.
  Result<File> OpenFileOnDisk(const std::string& path, const FileOpening& how) override {
    return target_.OpenFileOnDisk(path, how);
  }
  Status AppendOnDisk(const std::string& path, std::string_view text) override {
    return target_.AppendOnDisk(path, text);
  }
  Result<PathFacts> StatOnDisk(const std::string& path) override { return target_.StatOnDisk(path); }
  // EntryExists and RemoveTree ask this one, so an override of StatOnDisk alone does not affect
  // their checks.
  Result<PathFacts> StatLinkOnDisk(const std::string& path) override { return target_.StatLinkOnDisk(path); }
  bool IsExecutableOnDisk(const std::string& path) override { return target_.IsExecutableOnDisk(path); }
  std::optional<DirectoryListing> ReadDirectory(const std::string& dir) override {
    return target_.ReadDirectory(dir);
  }
  std::optional<DirectoryStamp> DirectoryStampOf(const std::string& dir) override {
    return target_.DirectoryStampOf(dir);
  }
  Status RemoveOnDisk(const std::string& path) override { return target_.RemoveOnDisk(path); }
  Status RemoveDirectoryOnDisk(const std::string& path) override {
    return target_.RemoveDirectoryOnDisk(path);
  }
  Status RenameOnDisk(const std::string& from, const std::string& to) override {
    return target_.RenameOnDisk(from, to);
  }
  Status LinkOnDisk(const std::string& from, const std::string& to) override {
    return target_.LinkOnDisk(from, to);
  }
  Status MakeDirectoryOnDisk(const std::string& path) override { return target_.MakeDirectoryOnDisk(path); }
  Status SetPermissionBitsOnDisk(const std::string& path, std::uint32_t bits) override {
    return target_.SetPermissionBitsOnDisk(path, bits);
  }
  Result<std::string> MakeTempFileOnDisk(const std::string& dir, std::string_view prefix) override {
    return target_.MakeTempFileOnDisk(dir, prefix);
  }
  Result<File> OpenScratchFile() override { return target_.OpenScratchFile(); }
  Result<OwnedDirectory> OpenOwnedDirectory(std::string_view path) override {
    return target_.OpenOwnedDirectory(path);
  }
  Result<OwnedDirectory> OpenConfiguredDirectory(std::string_view path) override {
    return target_.OpenConfiguredDirectory(path);
  }
  std::string CurrentDirectory() override { return target_.CurrentDirectory(); }
  Status ChangeDirectoryOnDisk(const std::string& path) override {
    return target_.ChangeDirectoryOnDisk(path);
  }
  std::uint32_t CreationMask() override { return target_.CreationMask(); }
  std::optional<std::string> EnvironmentValue(std::string_view name) override {
    return target_.EnvironmentValue(name);
  }
  std::string OwnProgramPath() override { return target_.OwnProgramPath(); }

 private:
  // Borrowed, not owned: the target must outlive the wrapper.
  FileSystem& target_;
};

}  // namespace plim
