// QWKE in reply packets: the whole To and Subject from the lines a reader writes at the
// top of a reply (the From by the area's rules), netmail destinations from a To that
// names one, the CP437 mark of echomail replies, and TODOOR.EXT changing the caller's
// areas with the access decision of the area list.
#include <gtest/gtest.h>

#include "packets/area_requests.h"
#include "packets/qwk_reply_import.h"
#include "reply_rig.h"

namespace plim {
namespace {

using QwkReply = test::QwkReplyFields;
using test::QwkMsgFile;

const std::string k35 = "Annelise Charlotte von Hohenzollern";
const std::string k60 = "A sixty character subject about packets, readers and doors!!";

class QwkeReplyTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.Build(); }
  // The one message a reply to `conference` with header To `to` and `text` posted.
  test::StoredMessage PostOne(std::int32_t conference, const std::string& to, const std::string& text) {
    QwkReply r;
    r.conference = conference;
    r.to = to;
    r.text = text;
    const std::size_t before = rig.Messages(conference).size();
    ImportQwkMessages(QwkMsgFile({r}), *rig.ctx);
    auto msgs = rig.Messages(conference);
    EXPECT_EQ(msgs.size(), before + 1) << text;
    return msgs.empty() ? test::StoredMessage{} : msgs.back();
  }
  test::ReplyRig rig;
};

TEST_F(QwkeReplyTest, LongHeaderLinesGiveTheWholeToAndSubject) {
  struct Case {
    std::string lines;  // before "Body"
    std::string to, subject;
  };
  const Case cases[] = {
      // As MultiMail writes them: the long ones, From, To, Subject, then 0xE3 alone.
      {"From: Someone Else With A Very Long Name\xE3To: " + k35 + "\xE3Subject: " + k60 + "\xE3\xE3", k35,
       k60},
      // Any order, any case of the key, the '@' form of other packages, no empty line.
      {"@SUBJECT: " + k60 + "\xE3to:   " + k35 + "  \xE3", k35, k60},
      {"subject:" + k60 + "\r\n\r\n", "ANNELISE CHARLOTTE VON HO", k60},
      // Not at the top: an ordinary line of the text.
      {"Hello\xE3Subject: " + k60 + "\xE3", "ANNELISE CHARLOTTE VON HO", "Hello"},
  };
  for (const Case& c : cases) {
    rig.NewContext();
    QwkReply r;
    r.to = "ANNELISE CHARLOTTE VON HO";
    r.subject = "Hello";
    r.text = c.lines + "Body\xE3";
    const std::size_t before = rig.Messages(1).size();
    ImportQwkMessages(QwkMsgFile({r}), *rig.ctx);
    auto msgs = rig.Messages(1);
    ASSERT_EQ(msgs.size(), before + 1) << c.lines;
    EXPECT_EQ(msgs.back().to, c.to) << c.lines;
    EXPECT_EQ(msgs.back().subject, c.subject) << c.lines;
    // The caller posts under the name the area asks for, whatever a From line says.
    EXPECT_EQ(msgs.back().from, "Joe User") << c.lines;
    const std::vector<std::string> lines = msgs.back().TextLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.subject == "Hello" ? "Hello" : "Body") << c.lines;
  }
}

TEST_F(QwkeReplyTest, NetmailToNamesTheDestination) {
  struct Case {
    std::string header_to, text;
    std::string to;
    NetAddress dest;
    std::string first_line;
  };
  const std::string konstantin = "Konstantin Alexandrovich Petrovskiy";
  const Case cases[] = {
      // A QWKE packet shows the sender as "<name> @ <address>"; the reader answers him so.
      {"Ned Netter @ 1:234/56", "Hello\xE3", "Ned Netter", {1, 234, 56, 0}, "Hello"},
      {"Konstantin Alexandrovich ",
       "To: " + konstantin + " @ 2:5020/1234.5\xE3\xE3Hi\xE3",
       konstantin,
       {2, 5020, 1234, 5},
       "Hi"},
      // A destination the caller types wins over the one of the name.
      {"Ned Netter @ 1:234/56", "To: 2:345/678.9\xE3\xE3Hello\xE3", "Ned Netter", {2, 345, 678, 9}, "Hello"},
      {"Konstantin Alexandrovich ",
       "To: " + konstantin + " @ 2:5020/1234.5\xE3\xE3To: 3:33/3\xE3\xE3Hi\xE3",
       konstantin,
       {3, 33, 3, 0},
       "Hi"},
      // A plain QWK reply: the name as it is, the address on the first line.
      {"Bob Remote", "To: 2:250/100\xE3Hello\xE3", "Bob Remote", {2, 250, 100, 0}, "Hello"},
  };
  for (const Case& c : cases) {
    rig.NewContext();
    const test::StoredMessage m = PostOne(3, c.header_to, c.text);
    EXPECT_EQ(m.to, c.to) << c.text;
    EXPECT_EQ(m.dest, c.dest) << c.text;
    const std::vector<std::string> lines = m.TextLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.first_line) << c.text;
  }
  // Outside netmail a To with an at sign is a name like any other.
  rig.NewContext();
  EXPECT_EQ(PostOne(1, "Ann @ 1:2/3", "Hi\xE3").to, "Ann @ 1:2/3");
}

TEST_F(QwkeReplyTest, EchomailRepliesSayTheyAreCp437) {
  // Squish keeps the kludge in the control information, *.MSG at the top of the text.
  const test::StoredMessage squish = PostOne(2, "ALL", "Hi\xE3");
  EXPECT_NE(squish.control.find("\x01"
                                "CHRS: CP437 2"),
            std::string::npos)
      << squish.control;
  const test::StoredMessage msg = PostOne(7, "ALL", "Hi\xE3");
  EXPECT_EQ(msg.Kludge("CHRS"), "CP437 2");
  EXPECT_EQ(msg.control, "");
  EXPECT_EQ(PostOne(1, "ALL", "Hi\xE3").Kludge("CHRS"), "");
}

TEST_F(QwkeReplyTest, ToDoorAddsWithAccessDropsAndIgnoresTheRest) {
  rig.settings.SetTagged(7, true);
  rig.settings.SetTagged(3, true);
  const std::string file =
      "AREA 7 D\r\nAREA 2 a\r\narea 5 A\r\nAREA 6 a\r\nAREA 9 p\r\nAREA 99 a\r\nRESET\r\nAREA 1 x\r\n";
  ASSERT_TRUE(WriteWholeFile(rig.Path("upload/todoor.ext"), Bytes(file.begin(), file.end())).ok());
  EXPECT_TRUE(ApplyQwkeToDoorFile(rig.Path("upload"), true, *rig.ctx));
  EXPECT_FALSE(rig.settings.IsTagged(7));
  EXPECT_TRUE(rig.settings.IsTagged(2));
  EXPECT_FALSE(rig.settings.IsTagged(5));  // no access
  EXPECT_FALSE(rig.settings.IsTagged(6));  // a division
  EXPECT_TRUE(rig.settings.IsTagged(9));   // personal scan: all its messages
  EXPECT_TRUE(rig.settings.IsTagged(3));   // not named: as it was
  EXPECT_TRUE(rig.Shown("Area MSG_ECHO dropped from your areas"));
  EXPECT_TRUE(rig.Shown("Area FIDO_CHAT added to your areas"));
  EXPECT_TRUE(rig.Shown("Area SECRET not added: no access"));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT: added area NOPRIV"));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT: area NOPRIV asked with a personal-mail scan"));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT: no area 99; ignored"));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT: ignored: RESET"));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT: ignored: AREA 1 x"));
  // Nothing of it counts as a reply not posted.
  EXPECT_TRUE(rig.reporter->AllPosted());
}

TEST_F(QwkeReplyTest, ToDoorIsNotAppliedWhereTheSysopTakesNoOfflineChanges) {
  const std::string file = "AREA 2 a\r\n";
  ASSERT_TRUE(WriteWholeFile(rig.Path("upload/TODOOR.EXT"), Bytes(file.begin(), file.end())).ok());
  EXPECT_TRUE(ApplyQwkeToDoorFile(rig.Path("upload"), false, *rig.ctx));
  EXPECT_FALSE(rig.settings.IsTagged(2));
  EXPECT_TRUE(rig.Shown("Your reader's area changes were not applied: this BBS takes none offline."));
  EXPECT_TRUE(rig.Logged("TODOOR.EXT not applied: offline area changes are off (noconfig)"));
  EXPECT_FALSE(ApplyQwkeToDoorFile(rig.Path("nothing-here"), true, *rig.ctx));
}

}  // namespace
}  // namespace plim
