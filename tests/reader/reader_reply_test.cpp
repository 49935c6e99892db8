// The real reader writes the replies: after a download, MultiMail answers an echomail
// letter, a private letter and a netmail letter (QWK: a reply in the netmail conference
// whose first line is "To: zone:net/node"), and writes new letters to All in an alias area,
// a real-name area (to a 35-character name, under a 60-character subject) and an echo with
// a 25-character tag (a long CP437 text); the door
// uploads the reader's reply packet. Each reply is in its base once, as the BBS itself
// posts it: the author by the area's naming style, To, Subject, the private bit, the text
// as written (no QWK block padding), one tear line and the origin line in echomail,
// MSGID, REPLY and PID kludges where the BBS writes them (Squish: in the control
// information), the netmail addresses, the link to the message answered. The echo-toss log
// names each echo once, and the same reply packet uploaded again posts nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "e2e/e2e_text.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "reader/reader_journey.h"
#include "reader/text_lines.h"

namespace plim::test {
namespace {

class ReaderReplyTest : public ::testing::TestWithParam<ReaderCase> {};

INSTANTIATE_TEST_SUITE_P(Replies, ReaderReplyTest,
                         ::testing::Values(ReaderCase{"QwkePrm", PacketFormat::kQwke},
                                           ReaderCase{"BlueWavePrm", PacketFormat::kBlueWave},
                                           ReaderCase{"QwkeToml", PacketFormat::kQwke, true},
                                           ReaderCase{"BlueWaveToml", PacketFormat::kBlueWave, true}),
                         [](const auto& info) { return std::string(info.param.name); });

const BaseMessage* FindMessage(const BaseArea& area, const std::string& subject) {
  for (const BaseMessage& m : area.messages)
    if (m.subject == subject) return &m;
  return nullptr;
}

// The position of the letter `subject` in the reader's list of area `number`, from 1; 0
// when it is not listed.
int Position(const ReaderPacket& packet, int number, const std::string& subject) {
  const ReaderArea* area = packet.Find(std::to_string(number));
  if (!area) return 0;
  for (std::size_t i = 0; i < area->letters.size(); ++i)
    if (area->letters[i].subject == subject) return static_cast<int>(i + 1);
  return 0;
}

// A text of 150 lines of CP437: accented letters, box and currency characters.
std::string LongCp437Text() {
  std::string text;
  for (int i = 1; i <= 150; ++i) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "Zeile %03d: Gr\x81\xe1"
                  "e aus M\x81nchen, caf\x82 \xc9\xcd\xbb \xba\xba \xc8\xcd\xbc \x9b\x9c\x9d.",
                  i);
    text += std::string(line) + "\n";
  }
  return text;
}

struct Reply {
  LetterRequest letter;
  ExpectedPost post;
  int area = 0;
};

// A new letter to All in `area`, posted under `from`.
Reply NewLetter(const std::string& what, int area, const std::string& subject, const std::string& text,
                const std::string& from) {
  Reply r;
  r.area = area;
  r.letter.kind = LetterKind::kNew;
  r.letter.area = std::to_string(area);
  r.letter.subject = subject;
  r.letter.text = text;
  r.post.what = what;
  r.post.from = from;
  r.post.to = "All";
  r.post.subject = subject;
  return r;
}

// The messages of each area of `after` beyond those of `before`.
std::map<int, std::vector<BaseMessage>> NewMessages(const BbsContents& before, const BbsContents& after) {
  std::map<int, std::vector<BaseMessage>> out;
  for (std::size_t i = 0; i < after.areas.size() && i < before.areas.size(); ++i) {
    const auto& was = before.areas[i].messages;
    const auto& now = after.areas[i].messages;
    for (std::size_t k = was.size(); k < now.size(); ++k) out[static_cast<int>(i + 1)].push_back(now[k]);
  }
  return out;
}

// The echo-toss log at exactly `path` (the name as the BBS's configuration spells it: a
// tosser on Linux opens no other case of it).
std::string EchoTossLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(no file " + path + ")";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(ReaderReplyTest, RepliesWrittenInTheReaderArePostedAsTheBbsPostsThem) {
  const ReaderCase& c = GetParam();
  if (std::string why = MissingProgramsFor(c); !why.empty()) GTEST_SKIP() << why;
  ReaderJourney journey(c);
  ASSERT_TRUE(journey.DownloadAndRead()) << journey.error();
  const BbsContents& before = journey.bases();
  const ReaderPacket* packet = &journey.packet();
  const bool qwk = journey.qwk();
  const std::string name = c.caller.name, alias = c.caller.alias;
  const std::string origin = std::string(" * Origin: ") + kReaderSystemName + " (1:234/56)";
  const NetAddress far_away{2, 345, 678, 9};

  using namespace reader_area;
  const BaseMessage* echo = FindMessage(before.Area(kEcho), "About SEEN-BY lines");
  const BaseMessage* letter = FindMessage(before.Area(kLocal), "Your account");
  const BaseMessage* netmail = FindMessage(before.Area(kNetmail), "Netmail for you");
  ASSERT_TRUE(echo && letter && netmail);

  std::vector<Reply> replies;
  {
    Reply r;
    r.area = kEcho;
    r.letter = {LetterKind::kReply,
                std::to_string(kEcho),
                Position(*packet, kEcho, echo->subject),
                false,
                "",
                "",
                "",
                "Thanks for explaining the SEEN-BY lines.\nA second line from the reader.\n"};
    r.post.what = "the echomail reply";
    r.post.from = alias;  // echomail: the alias unless the area asks for real names
    r.post.to = echo->from;
    r.post.subject = "Re: " + echo->subject;
    r.post.origin_line = origin;
    r.post.msgid_address = "1:234/56";
    r.post.reply_to = echo->number;
    r.post.reply_msgid = echo->Kludge("MSGID");
    replies.push_back(r);
  }
  {
    Reply r;
    r.area = kLocal;
    r.letter = {LetterKind::kReply,
                std::to_string(kLocal),
                Position(*packet, kLocal, letter->subject),
                true,
                "",
                "",
                "",
                "Thank you, Sam.\nThis answer is for you alone.\n"};
    r.post.what = "the private reply";
    r.post.from = name;  // a local area without a naming style: the real name
    r.post.to = letter->from;
    r.post.subject = "Re: " + letter->subject;
    r.post.is_private = true;
    r.post.reply_to = letter->number;
    replies.push_back(r);
  }
  {
    Reply r;
    r.area = kNetmail;
    const std::string body = "Hello Ned, this goes far away.\nSecond line of the netmail.\n";
    r.letter.area = std::to_string(kNetmail);
    r.letter.letter = Position(*packet, kNetmail, netmail->subject);
    if (qwk) {
      // QWK has no netmail: the destination is the first line of the text.
      r.letter.kind = LetterKind::kReply;
      r.letter.make_private = true;
      r.letter.text = "To: " + AddrToText(far_away) + "\n\n" + body;
    } else {
      r.letter.kind = LetterKind::kNetmailReply;
      r.letter.address = AddrToText(far_away);
      r.letter.text = body;
    }
    r.post.what = "the netmail reply";
    r.post.from = alias;  // netmail: the alias unless the area asks for real names
    r.post.to = netmail->from;
    r.post.subject = "Re: " + netmail->subject;
    r.post.is_private = true;
    r.post.msgid_address = "1:234/56";
    r.post.dest = far_away;
    // MultiMail's netmail reply (N) in a BlueWave packet writes no number of the letter it
    // answers (the .upl's reply field is 0): the door has nothing to link it to.
    if (qwk) {
      r.post.reply_to = netmail->number;
      r.post.reply_msgid = netmail->Kludge("MSGID");
    }
    replies.push_back(r);
  }
  replies.push_back(NewLetter("the new letter in the alias area", kAliases, "Hello from the reader",
                              "A new letter to everybody.\n", alias));
  // A To of 35 characters and a subject of 60: whole in both formats (QWKE carries them in
  // header lines at the top of the text, which the door takes off).
  Reply long_header = NewLetter("the letter with a long To and subject in the real-name area", kRealNames,
                                "A subject of sixty characters, typed whole in the reader!!!!",
                                "Signed with my real name.\n", name);
  long_header.letter.to = long_header.post.to = "Annelise Charlotte von Hohenzollern";
  replies.push_back(long_header);
  Reply cp437 =
      NewLetter("the long CP437 letter in the echo with a 25-character tag", kTechOne,
                "A long text in code page 437, written in the offline reader", LongCp437Text(), alias);
  cp437.post.origin_line = origin;
  cp437.post.msgid_address = "1:234/56";
  replies.push_back(cp437);
  for (Reply& r : replies) {
    r.post.body = SplitLines(r.letter.text);
    if (qwk && r.area == kNetmail) r.post.body.erase(r.post.body.begin(), r.post.body.begin() + 2);
    r.post.squish = !before.Area(r.area).info.IsMsgBase();
    ASSERT_TRUE(r.letter.kind == LetterKind::kNew || r.letter.letter > 0)
        << r.post.what << ": the letter is not listed";
    ASSERT_TRUE(journey.reader().Write(r.letter)) << r.post.what << ": " << journey.reader().error();
  }
  const std::string reply_packet = journey.reader().Close();
  ASSERT_FALSE(reply_packet.empty()) << "the reader saved no reply packet; " << journey.reader().error();

  ASSERT_TRUE(journey.local().Upload(reply_packet)) << journey.local().error();
  const BbsContents after = ReadBbsContents(journey.door().bbs());
  ASSERT_EQ(after.error, "");
  std::map<int, std::vector<BaseMessage>> posted = NewMessages(before, after);
  std::size_t total = 0;
  for (const auto& [area, messages] : posted) total += messages.size();
  EXPECT_EQ(total, replies.size()) << "messages posted";
  for (const Reply& r : replies) {
    std::vector<const BaseMessage*> found;
    for (const BaseMessage& m : posted[r.area])
      if (m.subject == r.post.subject) found.push_back(&m);
    EXPECT_EQ(found.size(), 1u) << r.post.what << " (area " << r.area << ") is posted once\n"
                                << journey.door().Log();
    if (found.size() != 1) continue;
    EXPECT_EQ(PostDifferences(r.post, *found[0]), "") << r.post.what << " (area " << r.area << ")";
  }

  // The tosser finds each echo posted in, once, in the file the BBS names, one tag a line
  // ended by LF as the BBS writes it.
  const std::string toss_log = before.echo_toss_log;
  const std::multiset<std::string> expected_toss{"MUFFIN", "MUFFIN_TECHNICAL_TALK_ONE"};
  const std::string toss = EchoTossLog(toss_log);
  const std::vector<std::string> toss_lines = SplitLines(toss);
  EXPECT_EQ(std::multiset<std::string>(toss_lines.begin(), toss_lines.end()), expected_toss)
      << "the echo-toss log " << toss_log << ": " << Printable(toss);
  EXPECT_TRUE(!toss.empty() && toss.back() == '\n' && toss.find('\r') == std::string::npos)
      << "the echo-toss log's line ends: " << Printable(toss);

  // The same packet again (a caller who thought the transfer failed): nothing twice.
  ASSERT_TRUE(journey.local().Upload(reply_packet)) << journey.local().error();
  const BbsContents again = ReadBbsContents(journey.door().bbs());
  std::size_t twice = 0;
  for (const auto& [area, messages] : NewMessages(after, again)) twice += messages.size();
  EXPECT_EQ(twice, 0u) << "messages posted by the second upload of the same packet";
  EXPECT_EQ(EchoTossLog(toss_log), toss) << "the echo-toss log after the second upload";
}

}  // namespace
}  // namespace plim::test
