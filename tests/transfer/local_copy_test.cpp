/*
 * Runs CopyFileForTransfer over a table of good and bad path pairs and checks both the result code
 * and the line shown for it. The copied content is compared after the whole table has run.
 */
#include "transfer/local_copy.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

TEST(LocalCopyTest, ResultCodesAndTheirLines) {
  test::TempDir dir;
  dir.Write("src/BBS.QWK", std::string(200000, 'q'));
  ASSERT_TRUE(MakeDirectories(dir.Sub("dst/BBS.QWK")).ok());  // a directory where the copy would go
  ASSERT_TRUE(MakeDirectories(dir.Sub("ok")).ok());
  // The second row names the source in lower case although the disk has BBS.QWK; the lookup
  // ignores case, so source and destination turn out to be one file.
  struct Case {
    std::string from, to;
    CopyResult result;
    const char* line;
  } cases[] = {
      {dir.Sub("src/BBS.QWK"), dir.Sub("ok/BBS.QWK"), CopyResult::kCopied, ""},
      {dir.Sub("src/bbs.qwk"), dir.Sub("src/BBS.QWK"), CopyResult::kSameFile,
       " Source and destination are the same"},
      {dir.Sub("src/NONE.QWK"), dir.Sub("ok/NONE.QWK"), CopyResult::kSourceError,
       " Error occured opening Source"},
      {dir.Sub("src"), dir.Sub("ok/src"), CopyResult::kSourceError, " Error occured opening Source"},
      {dir.Sub("src/BBS.QWK"), dir.Sub("dst/BBS.QWK"), CopyResult::kDestinationError,
       " Error occured opening Destination"},
      {dir.Sub("src/BBS.QWK"), dir.Sub("nowhere/BBS.QWK"), CopyResult::kDestinationError,
       " Error occured opening Destination"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyFileForTransfer(HostFileSystem(), c.from, c.to), c.result) << c.from << " -> " << c.to;
    EXPECT_EQ(CopyErrorText(c.result), c.line);
  }
  EXPECT_EQ(dir.Read("ok/BBS.QWK"), std::string(200000, 'q'));
  // No row of the table makes a copy fail half-way, so this code's text is checked on its own.
  EXPECT_EQ(CopyErrorText(CopyResult::kCopyError), " Error occured while copying");
}

}  // namespace
}  // namespace plim
