#include "msgbase/fido_store.h"

namespace plim {

namespace {

// The file system gives no second name to a file here (no hard links on it, or none more
// for this file); an exclusive create does the same job. A refusal (access denied) may be
// a file system without links too: the create then tells whether the directory is writable.
bool LinksUnsupported(const Status& s) {
  return s.kind() == ErrorKind::kNotSupported || s.kind() == ErrorKind::kAccessDenied;
}

FidoStoreResult StoreByPlaceholder(FileSystem& fs, const std::string& from, const std::string& to,
                                   std::string* error) {
  Result<File> placeholder =
      fs.OpenFileOnDisk(to, FileOpening{.mode = OpenMode::kReadWrite, .create = true, .exclusive = true});
  if (!placeholder.ok()) {
    if (placeholder.status().kind() == ErrorKind::kExists) return FidoStoreResult::kTaken;
    *error = to + ": cannot create (" + placeholder.status().ToString() + ")";
    return FidoStoreResult::kFailed;
  }
  placeholder->Close();
  if (Status s = fs.RenameOnDisk(from, to); !s.ok()) {
    *error = s.ToString();
    (void)fs.RemoveOnDisk(to);
    return FidoStoreResult::kFailed;
  }
  return FidoStoreResult::kStored;
}

}  // namespace

FidoStoreResult StoreFileExclusive(FileSystem& fs, const std::string& from, const std::string& to,
                                   std::string* error) {
  const Status linked = fs.LinkOnDisk(from, to);
  if (linked.ok()) {
    (void)fs.RemoveOnDisk(from);  // a leftover temporary name is harmless; the message is stored
    return FidoStoreResult::kStored;
  }
  if (linked.kind() == ErrorKind::kExists) return FidoStoreResult::kTaken;
  if (LinksUnsupported(linked)) return StoreByPlaceholder(fs, from, to, error);
  *error = linked.ToString();
  return FidoStoreResult::kFailed;
}

bool ExactFileExists(FileSystem& fs, const std::string& path) {
  Result<PathFacts> facts = fs.StatOnDisk(path);
  return facts.ok() && facts->is_regular;
}

}  // namespace plim
