// A store cut short after any of its writes, as when the door is killed between two of
// them, leaves a base that reads every message it held, and the next store leaves the base
// whole: consistent, and with no frame on no chain (no space lost). The cut is made by
// letting the file system write only the first k times.
#include <gtest/gtest.h>

#include "msgbase/squish_test_fixture.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::SquishFixture;

class SquishInterruptedStoreTest : public SquishFixture {
 protected:
  std::vector<std::string> Subjects() {
    std::vector<std::string> out;
    auto b = Open();
    for (b->SeekFirst(0); b->SeekFound(); b->SeekNext()) {
      b->ReadHeader();
      out.push_back(b->GetSubj());
    }
    return out;
  }

  // Cuts a store of `text` after each of its writes in turn, on the base as it is now.
  void CutEveryWrite(const std::string& text) {
    const Bytes data = Data(), index = Index();
    const std::vector<std::string> before = Subjects();
    int writes = 0;
    for (int k = 0; k < 50; ++k) {
      SCOPED_TRACE("writes allowed: " + std::to_string(k));
      ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqd", data).ok());
      ASSERT_TRUE(WriteWholeFile(BasePath() + ".sqi", index).ok());
      std::uint16_t rc = 0;
      {
        auto b = Open();
        faulty_.StopWritesAfter(k);
        rc = Store(*b, "All", "new", text);
        faulty_.Heal();
      }
      if (rc == 0) {
        writes = k;
        break;
      }
      EXPECT_EQ(Subjects(), before) << "every message reads as before";
      auto next = Open();
      ASSERT_EQ(Store(*next, "All", "next", text), 0);
      Status whole = CheckSquishBaseSpace(HostFileSystem(), BasePath());
      EXPECT_TRUE(whole.ok()) << whole.ToString();
      std::vector<std::string> after = before;
      after.push_back("next");
      EXPECT_EQ(Subjects(), after);
    }
    EXPECT_GT(writes, 2) << "the store never completed";
  }
};

TEST_F(SquishInterruptedStoreTest, AnAppendCutAnywhereIsHealedByTheNextStore) {
  {
    auto b = Create();
    for (const char* s : {"one", "two", "three"}) ASSERT_EQ(Store(*b, "All", s, "text"), 0);
  }
  CutEveryWrite("short text");
}

TEST_F(SquishInterruptedStoreTest, TheFirstMessageOfABaseCutAnywhere) {
  { auto b = Create(); }
  CutEveryWrite("the first");
}

TEST_F(SquishInterruptedStoreTest, AFreeFrameReusedAndCutAnywhereIsHealedByTheNextStore) {
  {
    auto b = Create();
    ASSERT_EQ(Store(*b, "All", "one", "text"), 0);
    ASSERT_EQ(Store(*b, "All", "two", std::string(400, 'x')), 0);
    ASSERT_EQ(Store(*b, "All", "three", "text"), 0);
    b->SeekFirst(2);
    b->ReadHeader();
    b->DeleteMsg();
  }
  ExpectConsistent();
  CutEveryWrite("fits the freed frame");
}

// The free chain holds three frames; the middle one fits best, so its neighbours' links
// are rewritten when it is taken.
TEST_F(SquishInterruptedStoreTest, AFreeFrameInTheMiddleOfItsChainCutAnywhere) {
  {
    auto b = Create();
    const char* subjects[] = {"keep1", "big", "keep2", "fits", "keep3", "bigger", "keep4"};
    const std::size_t sizes[] = {4, 900, 4, 300, 4, 1200, 4};
    for (int i = 0; i < 7; ++i) ASSERT_EQ(Store(*b, "All", subjects[i], std::string(sizes[i], 'x')), 0);
    for (std::uint32_t n : {2u, 4u, 6u}) {
      ASSERT_TRUE(b->ReadHeaderOf(n));
      b->DeleteMsg();
    }
  }
  ExpectConsistent();
  CutEveryWrite(std::string(200, 'y'));
}

// A base whose messages are all deleted appends rather than take a free frame.
TEST_F(SquishInterruptedStoreTest, AnEmptiedBaseCutAnywhere) {
  {
    auto b = Create();
    ASSERT_EQ(Store(*b, "All", "gone", std::string(400, 'x')), 0);
    ASSERT_TRUE(b->ReadHeaderOf(1));
    b->DeleteMsg();
  }
  CutEveryWrite("new");
}

}  // namespace
}  // namespace plim
