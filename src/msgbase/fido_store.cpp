#include "msgbase/fido_store.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace plim {
namespace fs = std::filesystem;

namespace {

bool LinksUnsupported(const std::error_code& ec) {
  return ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported ||
         ec == std::errc::function_not_supported || ec == std::errc::too_many_links;
}

FidoStoreResult StoreByPlaceholder(const std::string& from, const std::string& to, std::string* error) {
  errno = 0;
  std::FILE* placeholder = std::fopen(to.c_str(), "wx");
  if (placeholder == nullptr) {
    if (errno == EEXIST) return FidoStoreResult::kTaken;
    *error = to + ": cannot create (errno " + std::to_string(errno) + ")";
    return FidoStoreResult::kFailed;
  }
  std::fclose(placeholder);
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    *error = from + " -> " + to + ": " + ec.message();
    fs::remove(to, ec);
    return FidoStoreResult::kFailed;
  }
  return FidoStoreResult::kStored;
}

}  // namespace

FidoStoreResult StoreFileExclusive(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (!ec) {
    fs::remove(from, ec);  // a leftover temporary name is harmless; the message is stored
    return FidoStoreResult::kStored;
  }
  if (ec == std::errc::file_exists) return FidoStoreResult::kTaken;
  if (LinksUnsupported(ec)) return StoreByPlaceholder(from, to, error);
  *error = from + " -> " + to + ": " + ec.message();
  return FidoStoreResult::kFailed;
}

bool ExactFileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace plim
