// The QWK reply import over a fixture BBS: replies built as a QWK reader writes them are
// posted into Squish and *.MSG areas with every field, control messages change the tags,
// each refusal is reported, and damaged files are read without crashing or posting garbage.
#include "packets/qwk_reply_import.h"

#include <gtest/gtest.h>

#include "packets/qwk_reply_format.h"
#include "reply_rig.h"

namespace plim {
namespace {

using test::QwkBlock0;
using test::QwkMsgFile;
using QwkReply = test::QwkReplyFields;
using test::QwkReplyBytes;

// Each test gets its own rig, built in SetUp, so posted messages, tags and the reporter's counts
// start afresh.
class QwkReplyImportTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.Build(); }
  void Import(const Bytes& file) { ImportQwkMessages(file, *rig.ctx); }
  test::ReplyRig rig;
};

TEST_F(QwkReplyImportTest, LocalReplyCarriesEveryHeaderField) {
  QwkReply r;
  r.to = "sam sysop";
  r.subject = "  Re: Greetings ";
  Import(QwkMsgFile({r}));
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].from, "Joe User");
  EXPECT_EQ(msgs[0].to, "sam sysop");
  EXPECT_EQ(msgs[0].subject, "Re: Greetings");
  EXPECT_EQ(msgs[0].date, "12-21-25");
  // The header's time field is five bytes wide, so only hours and minutes can come from the reply.
  EXPECT_EQ(msgs[0].time.substr(0, 5), "19:45");
  EXPECT_FALSE(msgs[0].is_private);
  EXPECT_TRUE(msgs[0].local);
  // One text block, 0xE3 as CR, without the padding of the block, and a final CR.
  EXPECT_EQ(msgs[0].text, "Line one\rLine two\r\r");
  EXPECT_TRUE(rig.Shown("Posted on LOCAL"));
  EXPECT_EQ(rig.reporter->posted(), 1);
  EXPECT_TRUE(rig.reporter->AllPosted());
  EXPECT_EQ(rig.EchoToss(), "");
}

// The blanks that pad the last block are no part of the text; blanks inside it are.
TEST_F(QwkReplyImportTest, TextBlocksWithoutTheLastBlocksPadding) {
  QwkReply r;
  // The 200 x's fill the first text block and run into the second, so the 40 blanks lie inside the
  // last block and must stay. The two blanks after the y look just like padding and go with it.
  r.text = std::string(200, 'x') + "\xE3" + std::string(40, ' ') + "y  ";
  Import(QwkMsgFile({r}));
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, std::string(200, 'x') + "\r" + std::string(40, ' ') + "y\r\r");
}

TEST_F(QwkReplyImportTest, EchomailReplyHasKludgesOriginAndOneEchoTossLine) {
  QwkReply r;
  r.conference = 2;
  // The second reply is a plain copy of the first, so the differing MSGIDs cannot come from the
  // content. Two posts to one area still give a single echo-toss line.
  QwkReply second = r;
  Import(QwkMsgFile({r, second}));
  auto msgs = rig.Messages(2);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].Kludge("PID"), "Plim 2.00");
  const std::string msgid = msgs[0].Kludge("MSGID");
  EXPECT_EQ(msgid.rfind("1:234/5.6 ", 0), 0u) << msgid;
  EXPECT_EQ(msgid.size(), std::string("1:234/5.6 ").size() + 8);
  EXPECT_NE(msgid, msgs[1].Kludge("MSGID")) << "two replies never share a MSGID";
  EXPECT_EQ(msgs[0].orig, (NetAddress{1, 234, 5, 6}));
  EXPECT_EQ(msgs[0].from, "Joe User");
  EXPECT_TRUE(msgs[0].export_pending);
  EXPECT_EQ(rig.EchoToss(), "FIDO_CHAT\n");
}

// The status byte is a wish that the area can overrule: '*' sent to area 9 is stored as public. A
// leading @ in the recipient is stronger and gives a private message even there.
TEST_F(QwkReplyImportTest, PrivateByAtSignOrStatusByte) {
  struct Case {
    std::int32_t conference;
    char status;
    std::string to;
    bool stored_private;
  } cases[] = {
      {1, ' ', "@Sam", true},  // "@" always makes it private
      {1, '*', "Sam", true},   // private status in an area allowing private mail
      {1, '+', "Sam", true},  {1, '-', "Sam", false},
      {9, '*', "Sam", false},  // the area allows no private mail
      {9, ' ', "@Sam", true},
  };
  for (const Case& c : cases) {
    rig.NewContext();
    QwkReply r;
    r.conference = c.conference;
    r.status = c.status;
    r.to = c.to;
    // Earlier cases leave their messages in the areas, so the count is relative and the reply just
    // posted is the last one.
    const std::size_t before = rig.Messages(c.conference).size();
    Import(QwkMsgFile({r}));
    auto msgs = rig.Messages(c.conference);
    ASSERT_EQ(msgs.size(), before + 1);
    EXPECT_EQ(msgs.back().is_private, c.stored_private) << c.status << " " << c.to;
  }
}

TEST_F(QwkReplyImportTest, AreaWithoutNameStyleGetsTheRealName) {
  QwkReply r;
  r.conference = 8;
  Import(QwkMsgFile({r}));
  auto msgs = rig.Messages(8);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].from, "Joe User");
  EXPECT_TRUE(rig.Shown("Posted on Plain"));
}

TEST_F(QwkReplyImportTest, ConferenceFieldWithBlanksFindsTheArea) {
  Bytes file = QwkMsgFile({QwkReply{}});
  // The number field is the 7 bytes after the status byte of the first header, which starts at 128
  // behind block 0. The text has exactly 7 characters, so the copy leaves the date that follows
  // alone.
  const std::string field = "  2    ";
  std::copy(field.begin(), field.end(), file.begin() + 128 + 1);
  Import(file);
  EXPECT_EQ(rig.Messages(2).size(), 1u);
}

// For a message to QWKMAIL the conference field names the area to change, and the command is
// accepted in either case. An area can be added only if the caller has access to it, and a subject
// with both commands leaves the area untagged.
TEST_F(QwkReplyImportTest, ControlMessagesAddWithAccessAndDrop) {
  rig.settings.SetTagged(7, true);
  QwkReply add_local;
  add_local.to = "qwkmail";
  add_local.subject = "add";
  QwkReply add_secret = add_local;
  add_secret.conference = 5;
  QwkReply drop = add_local;
  drop.conference = 7;
  drop.subject = "DROP";
  QwkReply both = add_local;
  both.conference = 2;
  both.subject = "ADD DROP";
  QwkReply neither = add_local;
  neither.subject = "Hello QWKMAIL";
  // Posting does not depend on the tag: this reply reaches area 2 although the area ends up
  // untagged.
  QwkReply after;
  after.conference = 2;
  Import(QwkMsgFile({add_local, add_secret, drop, both, neither, after}));
  EXPECT_TRUE(rig.settings.IsTagged(1));
  EXPECT_FALSE(rig.settings.IsTagged(5));
  EXPECT_FALSE(rig.settings.IsTagged(7));
  EXPECT_FALSE(rig.settings.IsTagged(2));
  EXPECT_TRUE(rig.Shown("Area SECRET not added: no access"));
  // The message to QWKMAIL without a command is posted; the reply after them too.
  auto local = rig.Messages(1);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].to, "qwkmail");
  EXPECT_EQ(rig.Messages(2).size(), 1u);
}

TEST_F(QwkReplyImportTest, EveryRefusalIsToldAndLoggedAndTheRestIsPosted) {
  QwkReply no_access;
  no_access.conference = 5;
  QwkReply read_only;
  read_only.conference = 4;
  QwkReply division;
  division.conference = 6;
  QwkReply zero;
  zero.conference = 0;
  QwkReply beyond;
  beyond.conference = 99;
  QwkReply good;
  // The number in each report is the reply's position in the file, counted from 1 with refused
  // replies included. The good reply comes last to show that five refusals do not stop the import.
  Import(QwkMsgFile({no_access, read_only, division, zero, beyond, good}));
  EXPECT_EQ(rig.reporter->refused(), 5);
  EXPECT_EQ(rig.reporter->posted(), 1);
  EXPECT_EQ(rig.Messages(1).size(), 1u);
  EXPECT_TRUE(rig.Messages(4).empty());
  EXPECT_TRUE(rig.Messages(5).empty());
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to SECRET (no access to the area)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 2 to NEWS (the area is read-only)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 3 to Div (not a message area)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 4 to conference 0 (no such conference)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 5 to conference 99 (no such conference)"));
  EXPECT_TRUE(rig.Logged("Error  converting  Board  number"));
  EXPECT_TRUE(rig.Logged("Base Number was 99"));
  EXPECT_TRUE(rig.Logged("Reply not posted: reply 1 to SECRET: no access to the area"));
}

TEST_F(QwkReplyImportTest, SysopLevelReachesTheSysopArea) {
  rig.settings.level = 100;
  rig.NewContext();
  QwkReply r;
  r.conference = 5;
  Import(QwkMsgFile({r}));
  EXPECT_EQ(rig.Messages(5).size(), 1u);
}

TEST_F(QwkReplyImportTest, ConferenceWithLettersIsSkippedByItsBlockCount) {
  Bytes file = QwkMsgFile({QwkReply{}, QwkReply{}});
  // "1a" must not be read as conference 1. The block count of the refused reply is still sound, so
  // the import uses it to step to the second reply, which is the one posted.
  const std::string field = "1a     ";
  std::copy(field.begin(), field.end(), file.begin() + 128 + 1);
  Import(file);
  EXPECT_EQ(rig.Messages(1).size(), 1u);
  EXPECT_EQ(rig.reporter->refused(), 1);
  EXPECT_TRUE(rig.Logged("Base Number was 1a"));
}

// One damaged file, built when its case runs, and the number of messages area 1 must hold
// afterwards.
struct DamageCase {
  const char* name;
  std::function<Bytes()> file;
  std::size_t posted;
};

TEST_F(QwkReplyImportTest, DamagedFilesNeverPostGarbage) {
  QwkReply r;
  const std::vector<DamageCase> cases = {
      {"empty file", [] { return Bytes{}; }, 0},
      {"block 0 only", [] { return QwkBlock0(); }, 0},
      {"block count 0 stops",
       [&] {
         Bytes f = QwkMsgFile({r});
         Bytes bad = QwkReplyBytes(r, 0);
         // Bytes 116 to 121 are the block count. A count of 0 would not move the read position
         // forward, so the import has to stop here; the intact reply ahead of it stays posted.
         for (int i = 116; i < 122; ++i) bad[i] = ' ';
         bad[116] = '0';
         f.insert(f.end(), bad.begin(), bad.end());
         return f;
       },
       1},
      {"block count 999999 runs past the end",
       [&] {
         Bytes f = QwkMsgFile({r});
         // Six digits hold no larger count. The blocks it claims are not there, so this reply is
         // not posted, while the one before it is.
         Bytes bad = QwkReplyBytes(r, 999999);
         f.insert(f.end(), bad.begin(), bad.end());
         return f;
       },
       1},
      {"block count 1 is a reply without text",
       [&] {
         Bytes f = QwkBlock0();
         Bytes h = QwkReplyBytes(r, 1);
         // Cutting the bytes to 128 leaves just the header, which agrees with a count of 1 because
         // the count includes the header block.
         h.resize(128);
         f.insert(f.end(), h.begin(), h.end());
         return f;
       },
       1},
      {"short last block filled with blanks",
       [&] {
         Bytes f = QwkMsgFile({r});
         // The last block keeps 28 of its 128 bytes, and the reply is still posted.
         f.resize(f.size() - 100);
         return f;
       },
       1},
      {"trailing padding",
       [&] {
         Bytes f = QwkMsgFile({r});
         // 300 zero bytes are two full blocks and part of a third, and none of them may count as a
         // reply.
         f.insert(f.end(), 300, 0);
         return f;
       },
       1},
      {"letters in the block count",
       [&] {
         Bytes f = QwkMsgFile({r, r});
         // This hits the block count of the first reply. Without a count the next header cannot be
         // found, so the intact second reply is lost too, whereas letters in the conference field
         // cost one reply only.
         f[128 + 116] = 'x';
         return f;
       },
       0},
  };
  for (const DamageCase& c : cases) {
    test::ReplyRig local;
    local.Build();
    ImportQwkMessages(c.file(), *local.ctx);
    EXPECT_EQ(local.Messages(1).size(), c.posted) << c.name;
  }
}

TEST_F(QwkReplyImportTest, BlockCountOneStoresAnEmptyText) {
  Bytes f = QwkBlock0();
  Bytes h = QwkReplyBytes(QwkReply{}, 1);
  h.resize(128);
  f.insert(f.end(), h.begin(), h.end());
  Import(f);
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  // What is left is the final CR that the import adds to a text.
  EXPECT_EQ(msgs[0].text, "\r");
}

TEST_F(QwkReplyImportTest, CallerTextCannotForgeKludgesOrEndTheText) {
  QwkReply r;
  // The literal stops after \xE3 because the b, e and f of "before" are hex digits and would be
  // read as part of the escape. The NUL is a string of its own because a literal converted to a
  // string would end there.
  r.text = std::string("\x01MSGID: 9:9/9 DEADBEEF\xE3") + "before" + std::string(1, '\0') + "after\xE3";
  Import(QwkMsgFile({r}));
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  auto lines = msgs[0].Lines();
  // A line starting with byte 1 would be taken for a kludge, so that byte is stored as @. The NUL
  // is dropped and the text behind it kept.
  EXPECT_EQ(lines[0], "@MSGID: 9:9/9 DEADBEEF");
  EXPECT_EQ(lines[1], "beforeafter");
}

TEST_F(QwkReplyImportTest, ThousandsOfRepliesArePosted) {
  std::vector<QwkReply> many(2000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i].subject = "n" + std::to_string(i);
  Import(QwkMsgFile(many));
  EXPECT_EQ(rig.reporter->posted(), 2000);
  EXPECT_EQ(rig.Messages(1).size(), 2000u);
}

}  // namespace
}  // namespace plim

namespace plim {
namespace {

// An area whose base cannot be written: the store's failure is reported, never "Posted".
TEST(QwkReplyStoreFailureTest, FailedStoreIsToldAndLoggedNotPosted) {
  test::ReplyRig rig;
  // These areas replace the usual ones: GONE is conference 1 and MSGGONE conference 2. The second
  // is echomail, so a successful post there would have left an echo-toss line.
  rig.Build(R"(
class Normal 10
area Gone
  access Normal
  tag GONE
  attr public realname
  path Msg\Gone\Base
  nobase
area MsgGone
  access Normal
  type msg
  tag MSGGONE
  attr echo public realname
  path Msg\NoSuchDir\
  nobase
)");
  QwkReply r;
  QwkReply echo;
  echo.conference = 2;
  ImportQwkMessages(QwkMsgFile({r, echo}), *rig.ctx);
  EXPECT_EQ(rig.reporter->posted(), 0);
  EXPECT_EQ(rig.reporter->refused(), 2);
  EXPECT_FALSE(rig.Shown("Posted on"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to GONE (the message base could not store it)"));
  EXPECT_TRUE(rig.Logged("Reply not posted: reply 2 to MSGGONE: the message base could not store it"));
  EXPECT_EQ(rig.EchoToss(), "") << "no echo-toss line for a reply that was not stored";
}

}  // namespace
}  // namespace plim

namespace plim {
namespace {

// The caller's line goes while the replies are posted: the import stops between two
// replies, the posted ones stay whole, and the rest counts as not posted.
TEST(QwkReplyInterruptTest, LostLineStopsBetweenReplies) {
  test::ReplyRig rig;
  rig.Build();
  int asked = 0;
  // The answer is no for three calls and yes from the fourth on. With one call ahead of each
  // reply, three of the ten get through.
  rig.ctx->line_lost = [&asked] { return ++asked > 3; };
  ImportQwkMessages(QwkMsgFile(std::vector<QwkReply>(10)), *rig.ctx);
  EXPECT_EQ(rig.Messages(1).size(), 3u);
  EXPECT_TRUE(rig.ctx->interrupted());
  EXPECT_FALSE(rig.reporter->AllPosted());
  EXPECT_TRUE(rig.Logged(
      "Upload interrupted: the caller's line is gone; the replies after 3 posted are not imported"));
}

}  // namespace
}  // namespace plim
