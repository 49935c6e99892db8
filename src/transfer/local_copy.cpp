#include "transfer/local_copy.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

CopyResult CopyFileForTransfer(std::string_view source_in, std::string_view destination_in) {
  std::string source = ResolveCase(source_in);
  std::string destination = ResolveForCreate(destination_in, false);
  std::error_code ec;
  if (std::filesystem::exists(destination, ec) && std::filesystem::equivalent(source, destination, ec))
    return CopyResult::kSameFile;
  auto in = File::Open(source, OpenMode::kRead);
  if (!in.ok() || !IsRegularFile(source)) return CopyResult::kSourceError;
  auto out = File::Create(destination);
  if (!out.ok()) return CopyResult::kDestinationError;
  std::vector<unsigned char> buf(64 * 1024);
  std::uint64_t offset = 0;
  for (;;) {
    auto n = in->ReadAt(offset, buf.data(), buf.size());
    if (!n.ok() || (*n > 0 && !out->WriteAt(offset, buf.data(), *n).ok())) {
      out->Close();
      (void)RemoveFile(destination);
      return CopyResult::kCopyError;
    }
    if (*n == 0) break;
    offset += *n;
  }
  return CopyResult::kCopied;
}

std::string_view CopyErrorText(CopyResult result) {
  switch (result) {
    case CopyResult::kSameFile: return " Source and destination are the same";
    case CopyResult::kSourceError: return " Error occured opening Source";
    case CopyResult::kDestinationError: return " Error occured opening Destination";
    case CopyResult::kCopyError: return " Error occured while copying";
    case CopyResult::kCopied: break;
  }
  return "";
}

}  // namespace plim
