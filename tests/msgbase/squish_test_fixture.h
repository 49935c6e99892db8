// A temporary directory with a Squish base in it, and the services SquishBase needs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/shared_file.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace plim::test {

// Gives each test its own temporary directory and two ways to reach the base in it. Create, Open
// and Store go through SquishBase and files_, which sits on faulty_, so a test can make those
// writes fail. Data, Index, Patch and ExpectConsistent go to the host files directly and see or
// change the bytes on disk whatever faults are set.
class SquishFixture : public ::testing::Test {
 protected:
  SquishFixture() : clock_(1700000000), files_(faulty_, paths_, clock_) {}

  std::string BasePath() const { return dir_.Sub("area"); }

  std::unique_ptr<SquishBase> Create(std::uint16_t max_msgs = 0) {
    auto b = std::make_unique<SquishBase>(files_);
    b->SetMsgPath(BasePath());
    // EXPECT rather than ASSERT, since a fatal GoogleTest assertion can only be used in a function
    // returning void.
    EXPECT_EQ(b->CreateMsgBase(max_msgs, 0), 0);
    EXPECT_EQ(b->OpenMsgBase(), 0);
    return b;
  }
  std::unique_ptr<SquishBase> Open() {
    auto b = std::make_unique<SquishBase>(files_);
    b->SetMsgPath(BasePath());
    EXPECT_EQ(b->OpenMsgBase(), 0);
    return b;
  }
  // Returns the code of WriteMsg unchecked, so tests can expect a refusal as well as 0.
  static std::uint16_t Store(SquishBase& b, const std::string& to, const std::string& subj,
                             const std::string& text) {
    b.StartNewMsg();
    b.SetFrom("Sysop");
    b.SetTo(to);
    b.SetSubj(subj);
    b.SetDate("07-05-97");
    b.SetTime("14:30");
    b.WriteString(text);
    return b.WriteMsg();
  }
  // The whole text of the current message as GetChar gives it.
  static std::string ReadText(SquishBase& b) {
    b.RewindText();
    std::string s;
    for (;;) {
      char c = b.GetChar();
      // The end shows only after a GetChar has run into it, so the character from that call is
      // dropped.
      if (b.EndOfText()) break;
      s.push_back(c);
    }
    return s;
  }
  Bytes Data() const { return *ReadWholeFile(BasePath() + ".sqd"); }
  Bytes Index() const { return *ReadWholeFile(BasePath() + ".sqi"); }
  void Patch(const std::string& ext, std::uint64_t ofs, const Bytes& bytes) {
    auto f = HostFileSystem().Open(BasePath() + ext, OpenMode::kReadWrite);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f->WriteAt(ofs, bytes).ok());
  }
  void PatchU32(const std::string& ext, std::uint64_t ofs, std::uint32_t v) {
    Bytes b(4);
    StoreU32(b.data(), v);
    Patch(ext, ofs, b);
  }
  void ExpectConsistent() {
    Status s = CheckSquishBase(HostFileSystem(), BasePath());
    EXPECT_TRUE(s.ok()) << s.ToString();
  }

  TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  FaultyFileSystem faulty_;  // no faults until a test asks for one
  // Declared last because it is constructed from faulty_, paths_ and clock_, and members are
  // initialised in the order of declaration.
  SharedFiles files_;
};

}  // namespace plim::test
