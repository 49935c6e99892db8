// Damaged and half-written Squish bases: reading skips what is not a message, never reads
// outside the files and never hangs; storing still works where the base allows it.
#include <gtest/gtest.h>

#include "msgbase/squish_format.h"
#include "msgbase/squish_test_fixture.h"

namespace plim {
namespace {

using test::SquishFixture;
using SquishDamageTest = SquishFixture;

// Damages a small Squish base on disk at known offsets, then opens a new SquishBase on it and
// checks what reading and storing make of it. Most tests start from the three messages stored by
// SetUp and aim their patches with the frame offsets it kept in ofs_. SubjectsOf is the usual
// probe: it walks the messages, reads each text as well, and counts both loops against one limit
// of 1000, so an endless chain or text cannot hang the test. The last two tests make their own
// empty, truncated or absent files.
std::vector<std::string> SubjectsOf(SquishBase& b) {
  std::vector<std::string> out;
  int guard = 0;
  for (b.SeekFirst(0); b.SeekFound() && guard < 1000; b.SeekNext(), ++guard) {
    b.ReadHeader();
    std::string text;
    b.RewindText();
    while (!b.EndOfText() && guard < 1000) text += b.GetString(79), ++guard;
    out.push_back(b.GetSubj());
  }
  return out;
}

class SquishDamagedBaseTest : public SquishDamageTest {
 protected:
  void SetUp() override {
    auto b = Create();
    for (const char* s : {"one", "two", "three"})
      ASSERT_EQ(Store(*b, "All", s, std::string("text of ") + s), 0);
    Bytes idx = Index();
    // An index record takes 12 bytes and starts with the offset of its message's frame, so the
    // three offsets are read at bytes 0, 12 and 24.
    for (int i = 0; i < 3; ++i) ofs_[i] = LoadU32(&idx[static_cast<std::size_t>(i) * 12]);
  }
  // Message n has its frame at ofs_[n - 1] in the .sqd; tests add a field's offset to that, as
  // ofs_[2] + 12 for the frame_length of message 3.
  std::uint32_t ofs_[3] = {};
};

TEST_F(SquishDamagedBaseTest, RecordsThatAreNotMessagesAreSkipped) {
  auto u32 = [](std::uint32_t v) {
    Bytes b(4);
    StoreU32(b.data(), v);
    return b;
  };
  struct Case {
    const char* what;
    const char* ext;
    std::uint64_t ofs;
    Bytes bytes;
  };
  // Each case spoils message 2 alone, through its index record at byte 12 or its frame at ofs_[1],
  // so one expected list fits all of them.
  std::vector<Case> cases = {
      {"index offset 0 (record being created)", ".sqi", 12, u32(0)},
      {"index offset inside the header", ".sqi", 12, u32(100)},
      {"index offset past the data file", ".sqi", 12, u32(0x7FFFFFF0)},
      {"frame id wrong", ".sqd", ofs_[1], u32(0x12345678)},
      {"frame being rewritten (type 3)", ".sqd", ofs_[1] + 24, Bytes{3, 0}},
  };
  Bytes data = Data(), index = Index();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are put back whole first, so the damage of one case does not carry into the next.
    ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqd", data).ok());
    ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqi", index).ok());
    Patch(c.ext, c.ofs, c.bytes);
    auto b = Open();
    EXPECT_EQ(SubjectsOf(*b), (std::vector<std::string>{"one", "three"}));
    // Stepping back from message 3 must pass over the spoiled one too and land on 1.
    b->SeekFirst(3);
    b->SeekPrior();
    EXPECT_EQ(b->GetMsgNum(), 1u);
  }
}

TEST_F(SquishDamagedBaseTest, LengthsLargerThanTheFileAreBounded) {
  PatchU32(".sqd", ofs_[2] + 12, 0xFFFFFFF0);  // frame_length
  PatchU32(".sqd", ofs_[2] + 16, 0xFFFFFFF0);  // msg_length
  PatchU32(".sqd", ofs_[1] + 16, 0x00100000);  // msg_length above frame_length
  // With clen covering everything after the message header, nothing is left over as text: message
  // 1 must read as empty below, yet keep its subject.
  PatchU32(".sqd", ofs_[0] + 20, 0x7FFFFFFF);  // clen beyond the text
  auto b = Open();
  EXPECT_EQ(SubjectsOf(*b), (std::vector<std::string>{"one", "two", "three"}));
  b->SeekFirst(3);
  b->ReadHeader();
  EXPECT_EQ(ReadText(*b), "text of three");
  b->SeekFirst(1);
  b->ReadHeader();
  EXPECT_EQ(ReadText(*b), "");
}

TEST_F(SquishDamagedBaseTest, CountsByNumMsgNotIndexSize) {
  Bytes idx = Index();
  // Five blanks after three real records make an index of eight, while num_msg in the .sqd header
  // stays 3.
  for (int i = 0; i < 5; ++i) {
    ByteWriter w;
    EncodeSquishIndexRecord(kSquishBlankIndexRecord, w);
    idx.insert(idx.end(), w.bytes().begin(), w.bytes().end());
  }
  ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqi", idx).ok());
  auto b = Open();
  EXPECT_EQ(SubjectsOf(*b).size(), 3u);
  ASSERT_EQ(Store(*b, "All", "four", "x"), 0);
  ExpectConsistent();
  // Three records of 12 bytes end at byte 36, where the new one begins; its message number lies 4
  // bytes in.
  EXPECT_EQ(LoadU32(&Index()[36 + 4]), 4u);  // stored at record num_msg, over a blank
}

TEST_F(SquishDamagedBaseTest, HugeNumMsgIsBoundedByTheFiles) {
  // Byte 4 of the header holds num_msg. The index still has only three records, and the walk must
  // end with them.
  PatchU32(".sqd", 4, 0xFFFFFFF0);
  auto b = Open();
  EXPECT_EQ(SubjectsOf(*b), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(SquishDamagedBaseTest, LoopingFreeChainDoesNotHangStores) {
  {
    // This object is destroyed before the patch, so the stores below work through a base opened
    // with the loop already in place.
    auto b = Open();
    b->SeekFirst(2);
    b->ReadHeader();
    b->DeleteMsg();
  }
  PatchU32(".sqd", ofs_[1] + 4, ofs_[1]);  // the free frame's next is itself
  auto b = Open();
  ASSERT_EQ(Store(*b, "All", "four", "small"), 0);
  ASSERT_EQ(Store(*b, "All", "five", "small"), 0);
  EXPECT_EQ(SubjectsOf(*b), (std::vector<std::string>{"one", "three", "four", "five"}));
}

// A header that contradicts its files is not written to: the store is refused, the base
// stays as it is to the byte, and the refusal says which base and why. Reading still works.
TEST_F(SquishDamagedBaseTest, HeaderContradictingItsFilesRefusesStores) {
  struct Case {
    const char* what;
    std::uint64_t at;
    std::uint32_t value;
    // A part of the expected LastErrorText. The count is printed in decimal, 0xEEEEEEEE as
    // 4008636142, and the frame offsets in hex.
    const char* says;
  } cases[] = {
      {"counts beyond the index", 4, 0xEEEEEEEE, "counts 4008636142 messages but the index holds 3"},
      {"end_frame past the file", 120, 0x7FFFFF00, "end_frame 0x7FFFFF00 lies outside the data file"},
      {"end_frame inside the header", 120, 10, "end_frame 0x0000000A lies outside"},
      {"last_frame outside the frames", 108, 0x7FFFFFF0, "last_frame 0x7FFFFFF0 lies outside the frames"},
      {"free_frame inside the header", 112, 40, "free_frame 0x00000028 lies outside the frames"},
      {"no first frame for the count", 104, 0, "the message chain and the count disagree"},
      {"next number not above the last", 20, 3, "the next message number 3 is not above the last one, 3"},
  };
  const Bytes data = Data(), index = Index();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqd", data).ok());
    ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqi", index).ok());
    PatchU32(".sqd", c.at, c.value);
    // Taken after the patch, because the refused store must keep even the damaged bytes and not
    // repair them.
    const Bytes before = Data();
    auto b = Open();
    EXPECT_EQ(Store(*b, "All", "four", "x"), squish_error::kDamaged);
    EXPECT_NE(b->LastErrorText().find(BasePath()), std::string::npos) << b->LastErrorText();
    EXPECT_NE(b->LastErrorText().find(c.says), std::string::npos) << b->LastErrorText();
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(Index(), index);
    b->SeekFirst(0);
    ASSERT_TRUE(b->SeekFound());
    b->ReadHeader();
    EXPECT_EQ(b->GetSubj(), "one");
  }
  // The sound base takes the store again.
  ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqd", data).ok());
  // Putting back the .sqd is enough, since every pass checked that the index had not changed.
  auto b = Open();
  EXPECT_EQ(Store(*b, "All", "four", "x"), 0);
  EXPECT_EQ(b->LastErrorText(), "");
  ExpectConsistent();
}

TEST_F(SquishDamageTest, BadHeaderLengthsAreRefused) {
  struct Case {
    std::uint16_t len;
    std::uint16_t code;
  };
  // The lengths sit on both sides of the limit: 356 opens and 357 does not. A length of 0 opens as
  // well, while 20 is refused.
  for (Case c : {Case{400, squish_error::kDamaged}, Case{357, squish_error::kDamaged},
                 Case{20, squish_error::kDamaged}, Case{356, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.len);
    { auto b = Create(); }
    Bytes hdr(2);
    StoreU16(hdr.data(), c.len);
    Patch(".sqd", 0, hdr);
    Patch(".sqd", 256, Bytes(100, 0));  // room for a 356-byte header
    // Opened by hand, because Open() in the fixture expects a result of 0.
    SquishBase b(files_);
    b.SetMsgPath(BasePath());
    EXPECT_EQ(b.OpenMsgBase(), c.code);
    // The base was just created and holds no message, so nothing is found whether the open worked
    // or not.
    b.SeekFirst(0);
    EXPECT_FALSE(b.SeekFound());
    if (c.code != 0) {
      EXPECT_EQ(b.WriteMsg(), squish_error::kNotLocked);
    }
    (void)RemoveFile(BasePath() + ".sqd");
  }
}

TEST_F(SquishDamageTest, TruncatedAndMissingFiles) {
  dir_.Write("area.sqd", std::string(100, '\0'));
  dir_.Write("area.sqi", std::string(7, '\x01'));
  // Seven bytes of index are less than one 12-byte record. After the failed open the reading calls
  // are still made, and must give nothing found and an empty string.
  SquishBase b(files_);
  b.SetMsgPath(BasePath());
  EXPECT_NE(b.OpenMsgBase(), 0);
  b.SeekFirst(0);
  EXPECT_FALSE(b.SeekFound());
  b.ReadHeader();
  EXPECT_EQ(b.GetString(70), "");

  // With neither file there, the open reports the index as the missing one, and the counters read
  // as 0.
  SquishBase missing(files_);
  missing.SetMsgPath(dir_.Sub("nothing"));
  EXPECT_FALSE(missing.MsgBaseExists());
  EXPECT_EQ(missing.OpenMsgBase(), squish_error::kNoIndexFile);
  EXPECT_EQ(missing.GetMsgCount(), 0u);
  EXPECT_EQ(missing.GetLastRead(3), 0u);
}

}  // namespace
}  // namespace plim
