// Posting an unpacked reply while the file system fails: the disk full after any number
// of bytes, a base's files refused or locked by another process, a reply file refused,
// reads of the reply files coming back short. Every reply is either stored whole or
// reported as not posted (so the packet is kept for the sysop); no message the bases held
// is lost; and once the fault is gone the same packet posts in full.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packets/bluewave_reply_import.h"
#include "packets/qwk_reply_import.h"
#include "packets/reply_source.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "reply_rig.h"
#include "support/faulty_file_system.h"

namespace plim::test {
namespace {

struct Fault {
  std::string name;
  std::function<void(FaultyFileSystem&)> apply;
  bool some_refused;  // false: the fault may leave every reply posted
};

// Subject and text of each message of the areas the replies go to (1: Squish, 7: *.MSG).
using Contents = std::vector<std::vector<std::string>>;

class ReplyImportFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }

  Contents Stored() {
    Contents out;
    for (int n : {1, 7}) {
      std::vector<std::string> area;
      for (const StoredMessage& m : rig.Messages(n)) area.push_back(m.subject + "|" + m.text);
      out.push_back(area);
    }
    return out;
  }
  static std::size_t Count(const Contents& c) { return c[0].size() + c[1].size(); }

  // `import` under `fault`: what was posted is stored whole after what was there, what
  // was not is reported, and the same import with the fault gone posts every reply.
  void ImportUnder(const Fault& fault, int replies, const std::function<void()>& import) {
    SCOPED_TRACE(fault.name);
    const Contents before = Stored();
    const int faults_before = faulty.faults();
    rig.NewContext();
    fault.apply(faulty);
    import();
    faulty.Heal();
    EXPECT_GT(faulty.faults(), faults_before) << "the fault was met";
    const int posted = rig.reporter->posted();
    EXPECT_EQ(posted + rig.reporter->refused(), replies) << "every reply is posted or reported";
    if (fault.some_refused) {
      EXPECT_GT(rig.reporter->refused(), 0) << "the failure is reported";
    }
    const Contents after = Stored();
    EXPECT_EQ(Count(after), Count(before) + static_cast<std::size_t>(posted)) << "posted means stored";
    for (std::size_t a = 0; a < before.size(); ++a) {
      ASSERT_GE(after[a].size(), before[a].size());
      EXPECT_EQ(std::vector<std::string>(after[a].begin(), after[a].begin() + before[a].size()), before[a])
          << "every message stored before reads as it was";
      for (std::size_t i = before[a].size(); i < after[a].size(); ++i)
        EXPECT_EQ(after[a][i].substr(0, 6), "Reply ") << after[a][i];
    }
    rig.NewContext();
    import();
    EXPECT_EQ(rig.reporter->posted(), replies) << "the packet posts in full once the fault is gone";
  }

  FaultyFileSystem faulty;
  ReplyRig rig{faulty};
};

TEST_F(ReplyImportFaultsTest, QwkRepliesUnderEachFault) {
  std::vector<QwkReplyFields> replies;
  for (int i = 0; i < 4; ++i) {
    QwkReplyFields r;
    r.conference = i % 2 == 0 ? 1 : 7;
    r.subject = "Reply " + std::to_string(i);
    r.text = "Reply text " + std::to_string(i) + "\xE3" + std::string(300, 'q') + "\xE3";
    replies.push_back(r);
  }
  const std::string msg_file = rig.Path("upload/MUFFIN.MSG");
  ASSERT_TRUE(WriteWholeFile(msg_file, QwkMsgFile(replies)).ok());
  std::vector<Fault> faults = {
      {"the Squish data file refused", [](FaultyFileSystem& fs) { fs.DenyPath(".sqd"); }, true},
      {"a base locked by another process", [](FaultyFileSystem& fs) { fs.HoldLocks(); }, true},
      {"short reads", [](FaultyFileSystem& fs) { fs.ShortReads(9); }, false},
  };
  for (std::uint64_t room : {0, 100, 700, 1500}) {
    faults.push_back({"the disk full after " + std::to_string(room) + " bytes",
                      [room](FaultyFileSystem& fs) { fs.FailWritesAfter(room); }, room < 1500});
  }
  for (const Fault& f : faults) {
    ImportUnder(f, 4, [&] {
      Result<FileReplySource> source = FileReplySource::Open(faulty, msg_file);
      ASSERT_TRUE(source.ok()) << source.status().ToString();
      ImportQwkMessages(*source, *rig.ctx);
    });
  }
}

TEST_F(ReplyImportFaultsTest, BlueWaveRepliesUnderEachFault) {
  BlueWaveUplHeader header;
  header.version = "BlueWave";
  header.login_name = "JOE USER";
  header.alias = "JOLLY JOE";
  std::vector<BlueWaveUplRecord> records;
  for (int i = 0; i < 4; ++i) {
    BlueWaveUplRecord r;
    r.from = "JOE USER";
    r.to = "Sam Sysop";
    r.subject = "Reply " + std::to_string(i);
    r.area_tag = i % 2 == 0 ? "LOCAL" : "MSG_ECHO";
    r.text_file = "reply" + std::to_string(i) + ".msg";
    records.push_back(r);
    const std::string text = "Reply text " + std::to_string(i) + "\r\n" + std::string(300, 'b') + "\r\n";
    ASSERT_TRUE(WriteWholeFile(rig.Path("upload/" + r.text_file), Bytes(text.begin(), text.end())).ok());
  }
  ASSERT_TRUE(WriteWholeFile(rig.Path("upload/MUFFIN.UPL"), BlueWaveUplBytes(header, records)).ok());
  std::vector<Fault> faults = {
      {"a reply's text file refused", [](FaultyFileSystem& fs) { fs.DenyPath("reply2.msg"); }, true},
      {"the Squish index refused", [](FaultyFileSystem& fs) { fs.DenyPath(".sqi"); }, true},
      {"short reads", [](FaultyFileSystem& fs) { fs.ShortReads(9); }, false},
  };
  for (std::uint64_t room : {0, 400, 1200}) {
    faults.push_back({"the disk full after " + std::to_string(room) + " bytes",
                      [room](FaultyFileSystem& fs) { fs.FailWritesAfter(room); }, room < 1200});
  }
  for (const Fault& f : faults) {
    ImportUnder(f, 4, [&] { EXPECT_TRUE(ImportBlueWaveDirectory(rig.Path("upload"), "MUFFIN", *rig.ctx)); });
  }
}

}  // namespace
}  // namespace plim::test
