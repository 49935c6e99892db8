// Replies posted as the BBS's own message entry and QWK upload post them, through both
// importers alike, into areas of every style (real names, aliases, neither), Squish and
// *.MSG, echomail, netmail and local, on a BBS in either host form (max.prm and TOML):
// the author, the tear and origin lines, the kludges and where they live, addresses and
// their fallback, QWK netmail addresses, reply links, long BlueWave tags, the echo-toss
// log, names of 35 characters, and a packet uploaded twice. The stored bytes are read
// back through the door's bases and, for Squish control information, from the files.
#include <gtest/gtest.h>

#include "msgbase/fido_store.h"
#include "msgbase/squish_format.h"
#include "packets/bluewave_area_tags.h"
#include "packets/bluewave_reply_import.h"
#include "packets/qwk_reply_import.h"
#include "packets/reply_source.h"
#include "packets/seen_replies.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "reply_rig.h"

namespace plim {
namespace {

// Areas: 1 LOCAL_REAL (Squish), 2 LOCAL_ALIAS (*.MSG), 3 LOCAL_PLAIN (Squish, neither
// style), 4 ECHO_REAL (Squish, origin text, a point address), 5 ECHO_ALIAS (*.MSG), 6
// ECHO_PLAIN (Squish, neither, 0:0/0), 7 NETMAIL (*.MSG, neither, 0:0/0), 8 NET_SQUISH
// (Squish, aliases), 9 and 10 echoes of 25-character tags that agree in 20.
constexpr char kStyles[] = R"(
system Muffin BBS
class Normal 10
area LocalReal
  access Normal
  tag LOCAL_REAL
  attr public private realname
  message public Sam Sysop|Joe User|Greetings|Hello Joe.
area LocalAlias
  access Normal
  type msg
  tag LOCAL_ALIAS
  attr public private alias
area LocalPlain
  access Normal
  tag LOCAL_PLAIN
  attr public private
area EchoReal
  access Normal
  tag ECHO_REAL
  attr echo public private realname
  address 1:234/5.6
  origin Muffin's echo corner
  message echo Sam Sysop|All|Welcome|Welcome to the echo.
area EchoAlias
  access Normal
  type msg
  tag ECHO_ALIAS
  attr echo public alias
  address 1:1/2
  message echo Sam Sysop|All|Hello|Hello aliases.
area EchoPlain
  access Normal
  tag ECHO_PLAIN
  attr echo public
area NetPlain
  access Normal
  type msg
  tag NETMAIL
  attr net private
area NetSquish
  access Normal
  tag NET_SQUISH
  attr net private alias
  address 2:345/6
area LongOne
  access Normal
  tag A_VERY_LONG_ECHO_AREA_ONE
  attr echo public realname
  address 1:1/3
area LongTwo
  access Normal
  tag A_VERY_LONG_ECHO_AREA_TWO
  attr echo public realname
  address 1:1/3
)";

const NetAddress kDoorAddress{1, 100, 7, 0};
constexpr char kTear[] = "--- Plim 2.00";

enum class Format { kQwk, kBlueWave };
const char* Name(Format f) {
  return f == Format::kQwk ? "QWK" : "BlueWave";
}

// One reply in the terms both formats share.
struct Reply {
  std::uint16_t area = 1;
  std::string to = "All", subject = "Re: things";
  std::vector<std::string> lines{"First line.", "Second line."};
  std::uint32_t reply_to = 0;
  NetAddress dest;  // BlueWave netmail destination
};

class ReplyPostTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { Build(kStyles); }

  void Build(const std::string& bbs) {
    rig.Build(std::string(GetParam()) == "toml" ? "form toml\n" + bbs : bbs);
    if (HasFatalFailure()) return;
    NewUpload();
  }
  // A fresh context, as every upload gets, with the caller's record of posted replies.
  void NewUpload() {
    rig.NewContext();
    rig.ctx->door_address = kDoorAddress;
    seen = std::make_unique<SeenReplies>(HostFileSystem(), rig.Path(kSeenRepliesFileName), rig.settings.name,
                                         rig.clock, rig.log);
    rig.ctx->seen = seen.get();
  }
  // The tag area `n` is shown under in a BlueWave packet.
  std::string ShownTag(std::uint16_t n) {
    std::vector<std::string> tags;
    for (std::uint16_t i = 1; i <= rig.bbs.areas.AreaCount(); ++i)
      tags.push_back(PresentedTagOf(rig.ctx->AreaRecord(i)));
    return BlueWavePresentedTags(tags)[n - 1];
  }

  void Post(Format f, const std::vector<Reply>& replies) {
    if (f == Format::kQwk) {
      std::vector<test::QwkReplyFields> q;
      for (const Reply& r : replies) {
        test::QwkReplyFields x;
        x.conference = r.area;
        x.to = r.to;
        x.subject = r.subject;
        x.reference = r.reply_to;
        x.text.clear();
        for (const std::string& l : r.lines) x.text += l + "\xE3";
        q.push_back(x);
      }
      ImportQwkMessages(test::QwkMsgFile(q), *rig.ctx);
      return;
    }
    const std::string dir = rig.Path("upload");
    std::vector<BlueWaveUplRecord> records;
    for (std::size_t i = 0; i < replies.size(); ++i) {
      const Reply& r = replies[i];
      BlueWaveUplRecord rec;
      rec.to = r.to;
      rec.subject = r.subject;
      rec.area_tag = ShownTag(r.area);
      rec.text_file = std::to_string(i) + ".MSG";
      rec.date = 1766430000;
      rec.reply_to = r.reply_to;
      if (r.dest.net != 0) {
        rec.msg_attributes = kBwUplNetmail;
        rec.dest_zone = r.dest.zone;
        rec.dest_net = r.dest.net;
        rec.dest_node = r.dest.node;
        rec.dest_point = r.dest.point;
      }
      std::string text;
      for (const std::string& l : r.lines) text += l + "\r\n";
      EXPECT_TRUE(WriteWholeFile(JoinPath(dir, rec.text_file), Bytes(text.begin(), text.end())).ok());
      records.push_back(rec);
    }
    BlueWaveUplHeader h;
    h.tear_line = "MyReader 1.0";
    ImportBlueWaveMessages(ParseBlueWaveUpl(test::BlueWaveUplBytes(h, records)), dir, *rig.ctx);
  }
  // Posts one reply and returns the message it became (the area's last).
  test::StoredMessage PostOne(Format f, const Reply& r) {
    const std::size_t before = rig.Messages(r.area).size();
    Post(f, {r});
    auto msgs = rig.Messages(r.area);
    EXPECT_EQ(msgs.size(), before + 1) << Name(f) << " into area " << r.area << "\n" << Shown();
    return msgs.empty() ? test::StoredMessage{} : msgs.back();
  }
  std::string Shown() const {
    std::string all;
    for (const auto& l : rig.shown) all += l + "\n";
    return all;
  }

  test::ReplyRig rig;
  std::unique_ptr<SeenReplies> seen;
};

const Format kFormats[] = {Format::kQwk, Format::kBlueWave};

TEST_P(ReplyPostTest, AuthorFollowsTheAreaStyleInBothFormats) {
  struct Case {
    std::uint16_t area;
    const char* from;
  } cases[] = {
      {1, "Joe User"},  {2, "Jolly Joe"}, {3, "Joe User"},   // local: the alias only where asked
      {4, "Joe User"},  {5, "Jolly Joe"}, {6, "Jolly Joe"},  // echomail: the real name only where asked
      {8, "Jolly Joe"},
  };
  for (Format f : kFormats) {
    for (const Case& c : cases) {
      Reply r;
      r.area = c.area;
      r.dest = {2, 250, 100, 0};
      if (c.area == 8 && f == Format::kQwk) r.lines.insert(r.lines.begin(), "To: 2:250/100");
      EXPECT_EQ(PostOne(f, r).from, c.from) << Name(f) << " area " << c.area;
    }
  }
  // A caller without an alias still has his name on every reply.
  rig.settings.alias.clear();
  NewUpload();
  for (Format f : kFormats) {
    Reply r;
    r.area = 6;
    r.subject = std::string("no alias ") + Name(f);
    EXPECT_EQ(PostOne(f, r).from, "Joe User") << Name(f);
  }
}

TEST_P(ReplyPostTest, EchomailEndsWithTearAndOriginLines) {
  struct Case {
    std::uint16_t area;
    const char* origin;
  } cases[] = {
      {4, " * Origin: Muffin's echo corner (1:234/5.6)"},
      {5, " * Origin: Muffin BBS (1:1/2)"},
      {6, " * Origin: Muffin BBS (1:100/7)"},  // the door's address for 0:0/0
  };
  for (Format f : kFormats) {
    for (const Case& c : cases) {
      Reply r;
      r.area = c.area;
      const auto lines = PostOne(f, r).TextLines();
      ASSERT_GE(lines.size(), 4u);
      EXPECT_EQ(lines[lines.size() - 4], "First line.");
      EXPECT_EQ(lines[lines.size() - 3], "Second line.");
      EXPECT_EQ(lines[lines.size() - 2], f == Format::kQwk ? std::string(kTear) : "--- MyReader 1.0")
          << Name(f);
      EXPECT_EQ(lines.back(), c.origin) << Name(f);
    }
  }
  // A reader's own tear line ends the text once: the origin line follows it.
  Reply r;
  r.area = 4;
  r.lines = {"Text.", "", "--- MultiMail/Linux v0.52"};
  const auto lines = PostOne(Format::kQwk, r).TextLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "--- MultiMail/Linux v0.52");
  EXPECT_EQ(lines.back(), " * Origin: Muffin's echo corner (1:234/5.6)");
}

TEST_P(ReplyPostTest, OriginLinesKeepTo79Characters) {
  Build(std::string(kStyles) +
        "area Wordy\n  access Normal\n  tag WORDY\n  attr echo public\n  address 1:234/5.6\n"
        "  origin " +
        std::string(90, 'o') + "\n");
  Reply r;
  r.area = 11;
  const std::string last = PostOne(Format::kQwk, r).TextLines().back();
  EXPECT_EQ(last.size(), 79u);
  EXPECT_EQ(last.substr(last.size() - 12), " (1:234/5.6)");
}

TEST_P(ReplyPostTest, KludgesLiveWhereEachBaseKeepsThem) {
  for (Format f : kFormats) {
    Reply r;
    r.area = 4;  // Squish: the control information, none in the text
    const test::StoredMessage squish = PostOne(f, r);
    EXPECT_NE(squish.control.find("\x01MSGID: 1:234/5.6 "), std::string::npos) << Name(f) << squish.control;
    EXPECT_NE(squish.control.find("\x01PID: Plim 2.00"), std::string::npos) << Name(f);
    for (const std::string& l : squish.Lines())
      EXPECT_NE(l.substr(0, 1), "\x01") << Name(f) << " text: " << l;
    r.area = 5;  // *.MSG: the top of the text
    const test::StoredMessage msg = PostOne(f, r);
    ASSERT_GE(msg.Lines().size(), 2u);
    EXPECT_EQ(msg.Lines()[0].rfind("\x01MSGID: 1:1/2 ", 0), 0u) << Name(f);
    EXPECT_EQ(msg.Lines()[1], "\x01PID: Plim 2.00") << Name(f);
  }
}

TEST_P(ReplyPostTest, ZeroAddressesFallBackToTheDoorsAddress) {
  for (Format f : kFormats) {
    Reply r;
    r.area = 6;
    const test::StoredMessage m = PostOne(f, r);
    EXPECT_EQ(m.orig, kDoorAddress) << Name(f);
    EXPECT_EQ(m.Kludge("MSGID").rfind("1:100/7 ", 0), 0u) << Name(f) << " " << m.Kludge("MSGID");
    r.area = 4;  // an address with a point keeps it in both
    const test::StoredMessage p = PostOne(f, r);
    EXPECT_EQ(p.orig, (NetAddress{1, 234, 5, 6}));
    EXPECT_EQ(p.Kludge("MSGID").rfind("1:234/5.6 ", 0), 0u) << Name(f);
  }
}

TEST_P(ReplyPostTest, QwkNetmailTakesItsDestinationFromTheToLine) {
  Reply r;
  r.area = 7;
  r.to = "Bob Remote";
  r.lines = {"To: 2:250/100.3", "", "", "Hello over there.", "Bye."};
  const test::StoredMessage m = PostOne(Format::kQwk, r);
  EXPECT_EQ(m.dest, (NetAddress{2, 250, 100, 3}));
  EXPECT_EQ(m.orig.net, 100);
  EXPECT_EQ(m.orig.node, 7);
  EXPECT_EQ(m.TextLines(), (std::vector<std::string>{"Hello over there.", "Bye.", ""}));
  EXPECT_EQ(m.Kludge("INTL"), "2:250/100 1:100/7");
  EXPECT_EQ(m.Kludge("TOPT"), "3");
  EXPECT_EQ(m.Kludge("MSGID").rfind("1:100/7 ", 0), 0u);
  EXPECT_EQ(m.Kludge("PID"), "Plim 2.00");
  EXPECT_TRUE(m.export_pending);

  // A Squish netmail area keeps the address kludges in its control information.
  r.area = 8;
  r.lines = {"to: 3:33/3", "Squish netmail."};
  const test::StoredMessage s = PostOne(Format::kQwk, r);
  EXPECT_EQ(s.dest, (NetAddress{3, 33, 3, 0}));
  EXPECT_NE(s.control.find("\x01INTL 3:33/3 2:345/6"), std::string::npos) << s.control;
  EXPECT_EQ(s.TextLines().front(), "Squish netmail.");
}

TEST_P(ReplyPostTest, NetmailWithoutDestinationIsRefused) {
  Reply r;
  r.area = 7;
  r.lines = {"No address here."};
  Post(Format::kQwk, {r});
  r.lines = {"To: somewhere", "no address either"};
  Post(Format::kQwk, {r});
  Post(Format::kBlueWave, {r});
  EXPECT_TRUE(rig.Messages(7).empty());
  EXPECT_EQ(rig.reporter->refused(), 3);
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to NETMAIL (a netmail reply needs a destination address)"));
  EXPECT_TRUE(
      rig.Logged("Reply not posted: reply 1 to NETMAIL: a netmail reply needs a destination address"));
}

TEST_P(ReplyPostTest, RepliesLinkToTheMessageTheyAnswer) {
  const std::string echo_msgid = rig.Messages(4).at(0).Kludge("MSGID");
  const test::StoredMessage msg_original = rig.Messages(5).at(0);
  ASSERT_FALSE(echo_msgid.empty());
  for (Format f : kFormats) {
    Reply r;
    r.area = 1;
    r.reply_to = 1;  // no MSGID there: the link only
    const test::StoredMessage local = PostOne(f, r);
    EXPECT_EQ(local.reply_to, 1u) << Name(f);
    EXPECT_EQ(local.Kludge("REPLY"), "") << Name(f);
    r.area = 4;
    const test::StoredMessage echo = PostOne(f, r);
    EXPECT_EQ(echo.reply_to, 1u) << Name(f);
    EXPECT_EQ(echo.Kludge("REPLY"), echo_msgid) << Name(f);
    r.area = 5;
    r.reply_to = msg_original.number;
    const test::StoredMessage msg = PostOne(f, r);
    EXPECT_EQ(msg.reply_to, msg_original.number) << Name(f);
    EXPECT_EQ(msg.Kludge("REPLY"), msg_original.Kludge("MSGID")) << Name(f);
    r.reply_to = 999;  // not in the area: no link
    EXPECT_EQ(PostOne(f, r).reply_to, 0u) << Name(f);
  }
}

TEST_P(ReplyPostTest, LongBlueWaveTagsFindTheirAreas) {
  const std::string one = ShownTag(9), two = ShownTag(10);
  EXPECT_LE(one.size(), kBlueWaveTagLength);
  EXPECT_LE(two.size(), kBlueWaveTagLength);
  EXPECT_NE(one, two);
  Reply r;
  r.area = 9;
  r.subject = "to one";
  Reply s = r;
  s.area = 10;
  s.subject = "to two";
  Post(Format::kBlueWave, {r, s});
  ASSERT_EQ(rig.Messages(9).size(), 1u) << Shown();
  EXPECT_EQ(rig.Messages(9)[0].subject, "to one");
  ASSERT_EQ(rig.Messages(10).size(), 1u);
  EXPECT_EQ(rig.Messages(10)[0].subject, "to two");
}

TEST_P(ReplyPostTest, EchoTossLogNamesEachEchoOnceUnderItsConfiguredName) {
  for (Format f : kFormats) {
    Reply a, b, c, local;
    a.area = 4;
    b.area = 5;
    c.area = 4;
    local.area = 1;
    Post(f, {a, b, c, local});
  }
  const std::string named = JoinPath(rig.built.system_dir_host, "EchoToss.Log");
  EXPECT_TRUE(ExactFileExists(HostFileSystem(), named)) << "the file the BBS configures, under that name";
  EXPECT_FALSE(ExactFileExists(HostFileSystem(), JoinPath(rig.built.system_dir_host, "echotoss.log")));
  EXPECT_EQ(rig.EchoToss(), "ECHO_REAL\nECHO_ALIAS\n");
}

TEST_P(ReplyPostTest, AnEchoTossLogOfAnotherCaseIsTheOneWritten) {
  const std::string lower = JoinPath(rig.built.system_dir_host, "echotoss.log");
  ASSERT_TRUE(WriteWholeFile(lower, Bytes{'E', 'C', 'H', 'O', '_', 'R', 'E', 'A', 'L', '\r', '\n'}).ok());
  Reply a, b;
  a.area = 4;
  b.area = 6;
  Post(Format::kBlueWave, {a, b});
  EXPECT_FALSE(ExactFileExists(HostFileSystem(), JoinPath(rig.built.system_dir_host, "EchoToss.Log")));
  auto text = ReadWholeFile(lower);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(std::string(text->begin(), text->end()), "ECHO_REAL\r\nECHO_PLAIN\n");
}

TEST_P(ReplyPostTest, NamesOf35CharactersArriveWhole) {
  rig.settings.name = std::string(35, 'n');
  rig.settings.alias = std::string(35, 'a');
  NewUpload();
  for (std::uint16_t area : {1, 2}) {
    Reply r;
    r.area = area;
    r.to = "Abcdefghij Klmnopqrst Uvwxyzabcd Ef";  // 35
    const test::StoredMessage m = PostOne(Format::kBlueWave, r);
    EXPECT_EQ(m.to, r.to) << area;
    EXPECT_EQ(m.from.size(), 35u) << area;
  }
}

TEST_P(ReplyPostTest, ThePacketUploadedTwicePostsEveryReplyOnce) {
  for (Format f : kFormats) {
    Reply a, b;
    a.area = 1;
    a.subject = std::string("first ") + Name(f);
    b.area = 4;
    b.subject = std::string("second ") + Name(f);
    Post(f, {a, b});
    EXPECT_EQ(rig.reporter->posted(), 2) << Name(f);
    NewUpload();  // the next upload of the same packet, as the door makes it
    rig.shown.clear();
    Post(f, {a, b});
    EXPECT_EQ(rig.reporter->posted(), 0) << Name(f);
    EXPECT_EQ(rig.reporter->already_posted(), 2) << Name(f);
    EXPECT_TRUE(rig.reporter->AllPosted()) << "nothing was lost: the packet is not kept";
    EXPECT_TRUE(rig.Shown("Already posted: reply 1 to LOCAL_REAL")) << Shown();
    EXPECT_TRUE(rig.Shown("Already posted: reply 2 to ECHO_REAL")) << Shown();
    EXPECT_TRUE(rig.Logged("Reply already posted: reply 2 to ECHO_REAL"));
    NewUpload();
  }
  EXPECT_EQ(rig.Messages(1).size(), 3u);  // the fixture's message and one of each format
  EXPECT_EQ(rig.Messages(4).size(), 3u);
  // Another caller posting the same text is no duplicate of this one's.
  rig.settings.name = "Ann Other";
  NewUpload();
  Reply a;
  a.area = 1;
  a.subject = "first QWK";
  Post(Format::kQwk, {a});
  EXPECT_EQ(rig.reporter->posted(), 1);
}

TEST_P(ReplyPostTest, ABaseWithAnImpossibleHeaderIsNotWrittenTo) {
  const std::string base = rig.bbs.paths.ToHost(rig.ctx->AreaRecord(4).path);
  Bytes data = *ReadWholeFile(SquishDataPath(base));
  StoreU32(&data[4], 0xEEEEEEEE);  // num_msg
  ASSERT_TRUE(WriteWholeFile(SquishDataPath(base), data).ok());
  const Bytes index = *ReadWholeFile(SquishIndexPath(base));
  for (Format f : kFormats) {
    Reply r;
    r.area = 4;
    Post(f, {r});
  }
  EXPECT_EQ(*ReadWholeFile(SquishDataPath(base)), data) << "left byte for byte as it was";
  EXPECT_EQ(*ReadWholeFile(SquishIndexPath(base)), index);
  EXPECT_EQ(rig.reporter->posted(), 0);
  EXPECT_EQ(rig.reporter->refused(), 2);
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to ECHO_REAL (the message base could not store it)"));
  EXPECT_TRUE(rig.Logged(base + ": the header counts 4008636142 messages but the index holds 1"));
  EXPECT_EQ(rig.EchoToss(), "");
}

// A text longer than a reply may be (1 MiB) is refused, not read whole; the rest is posted.
TEST_P(ReplyPostTest, ARepliesTextPastItsBoundIsRefused) {
  Reply big, small;
  big.area = 1;
  big.subject = "big";
  big.lines = {std::string(kMaxReplyTextBytes + 1000, 'x')};
  small.area = 1;
  small.subject = "small";
  for (Format f : kFormats) Post(f, {big, small});
  EXPECT_EQ(rig.reporter->refused(), 2);
  EXPECT_EQ(rig.reporter->posted(), 2);
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to LOCAL_REAL (the reply is too long)"));
  for (const test::StoredMessage& m : rig.Messages(1)) EXPECT_NE(m.subject, "big");
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplyPostTest, ::testing::Values("prm", "toml"));

}  // namespace
}  // namespace plim
