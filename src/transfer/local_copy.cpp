/*
 * Copies one file block by block and gives each kind of failure its own result code, which
 * CopyErrorText turns into screen text. The identity and source checks come before Create, so a
 * refusal there leaves an existing destination untouched.
 */
#include "transfer/local_copy.h"

#include <optional>
#include <vector>

namespace plim {

CopyResult CopyFileForTransfer(FileSystem& fs, std::string_view source_in, std::string_view destination_in) {
  std::string source = fs.ResolveCase(source_in);
  std::string destination = fs.ResolveForCreate(destination_in, false);
  const std::optional<FileIdentity> to = fs.IdentityOf(destination);
  // Without the test of `to`, two missing files would compare equal, as two empty optionals do,
  // and be reported as the same file.
  if (to && fs.IdentityOf(source) == to) return CopyResult::kSameFile;
  auto in = fs.Open(source, OpenMode::kRead);
  if (!in.ok() || !fs.IsRegularFile(source)) return CopyResult::kSourceError;
  auto out = fs.Create(destination);
  if (!out.ok()) return CopyResult::kDestinationError;
  std::vector<unsigned char> buf(64 * 1024);
  std::uint64_t offset = 0;
  for (;;) {
    // With full reads, 100,000 bytes arrive as 65,536, then 34,464, then 0, which ends the loop.
    auto n = in->ReadAt(offset, buf.data(), buf.size());
    if (!n.ok() || (*n > 0 && !out->WriteAt(offset, buf.data(), *n).ok())) {
      out->Close();
      (void)fs.RemoveFile(destination);
      return CopyResult::kCopyError;
    }
    if (*n == 0) break;
    offset += *n;
  }
  return CopyResult::kCopied;
}

std::string_view CopyErrorText(CopyResult result) {
  switch (result) {
    case CopyResult::kSameFile:
      return " Source and destination are the same";
    case CopyResult::kSourceError:
      return " Error occured opening Source";
    case CopyResult::kDestinationError:
      return " Error occured opening Destination";
    case CopyResult::kCopyError:
      return " Error occured while copying";
    case CopyResult::kCopied:
      break;
  }
  return "";
}

}  // namespace plim
