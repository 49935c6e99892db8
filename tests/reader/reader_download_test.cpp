// The real reader checks the door's packets: the door (a local session, every area tagged)
// downloads the reader fixture BBS through the real archiver, MultiMail opens the packet,
// and every area and letter it shows is compared with what the bases hold, read through
// the door's own message-base code: the areas the caller may read and only those, each
// letter the caller may see and only those, From/To/Subject as wide as the format allows
// (whole in QWKE, the callers' default; cut to 25 in plain QWK), the private flag, the
// whole text; in BlueWave and QWKE the area list marks the read-only area.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/strings.h"
#include "reader/reader_journey.h"

namespace plim::test {
namespace {

class ReaderDownloadTest : public ::testing::TestWithParam<ReaderCase> {};

INSTANTIATE_TEST_SUITE_P(
    Packets, ReaderDownloadTest,
    ::testing::Values(ReaderCase{"QwkePrm", PacketFormat::kQwke},
                      ReaderCase{"QwkPlainPrm", PacketFormat::kQwk},
                      ReaderCase{"BlueWavePrm", PacketFormat::kBlueWave},
                      ReaderCase{"QwkeToml", PacketFormat::kQwke, true},
                      ReaderCase{"BlueWaveToml", PacketFormat::kBlueWave, true},
                      ReaderCase{"QwkeSysop", PacketFormat::kQwke, false, kSysopCaller},
                      ReaderCase{"BlueWaveSysop", PacketFormat::kBlueWave, false, kSysopCaller},
                      ReaderCase{"QwkeArj", PacketFormat::kQwke, false, kOrdinaryCaller, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The areas of the fixture a caller may read: every message area, but the sysop's own
// area for the sysop alone; never a division.
std::vector<int> ReadableAreas(const Viewer& viewer) {
  std::vector<int> areas;
  for (int a = 1; a <= reader_area::kCount; ++a) {
    if (a == reader_area::kDivision || a == reader_area::kDivisionEnd) continue;
    if (a == reader_area::kSysop && !viewer.privileged) continue;
    areas.push_back(a);
  }
  return areas;
}

// The reader's own areas (PERS, REPLY) have names, the packet's areas numbers.
bool IsNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Whether MultiMail lists `letter` as personal mail: it takes the letters addressed to the
// caller by name or alias that the packet marks personal - in QWK every such letter (the
// personal index), in BlueWave those the door flags: private ones, ones to the alias, every
// one for the sysop (a public letter to the caller's name is not flagged).
bool IsPersonal(const ReaderLetter& letter, const Viewer& viewer, PacketFormat format) {
  const std::string to = UpperCase(letter.to);
  const bool to_alias = !viewer.alias.empty() && to == UpperCase(viewer.alias);
  if (to != UpperCase(viewer.name) && !to_alias) return false;
  return format != PacketFormat::kBlueWave || letter.is_private || to_alias || viewer.privileged;
}

std::string Names(const std::vector<ReaderLetter>& letters) {
  std::string s;
  for (const ReaderLetter& l : letters) s += "\"" + l.subject + "\" ";
  return s;
}

TEST_P(ReaderDownloadTest, ReaderShowsWhatTheBasesHold) {
  const ReaderCase& c = GetParam();
  if (std::string why = MissingProgramsFor(c); !why.empty()) GTEST_SKIP() << why;
  ReaderJourney journey(c);
  ASSERT_TRUE(journey.DownloadAndRead()) << journey.error();
  const BbsContents& bbs = journey.bases();
  const ReaderPacket* packet = &journey.packet();
  const Viewer viewer = journey.viewer();
  const PacketFormat format = c.format;

  EXPECT_EQ(packet->system, kReaderSystemName);

  // The area list: the areas the caller may read, under the names the packet gives them.
  std::vector<std::string> listed;
  for (const ReaderArea& a : packet->areas)
    if (IsNumber(a.number)) listed.push_back(a.number);
  std::vector<std::string> readable;
  for (int a : ReadableAreas(viewer)) readable.push_back(std::to_string(a));
  EXPECT_EQ(listed, readable) << "the reader's area list";

  std::vector<ReaderLetter> personal;
  for (int n : ReadableAreas(viewer)) {
    const BaseArea& area = bbs.Area(n);
    const ReaderArea* shown = packet->Find(std::to_string(n));
    if (!shown) continue;
    const std::string title = format != PacketFormat::kBlueWave ? area.info.tag : area.info.description;
    EXPECT_EQ(shown->description, title) << "the name area " << n << " is listed under";
    const std::vector<ReaderLetter> expected = ExpectedLetters(area, viewer, format);
    EXPECT_EQ(LetterDifferences(expected, shown->letters), "")
        << "area " << n << " (" << area.info.name << ")";
    for (const ReaderLetter& l : expected)
      if (IsPersonal(l, viewer, format)) personal.push_back(l);
  }

  // The letters addressed to the caller, by name or alias, are his personal mail.
  const ReaderArea* pers = packet->Find("PERS");
  ASSERT_TRUE(pers) << "no personal mail listed";
  std::multiset<std::string> expected_personal, got_personal;
  for (const ReaderLetter& l : personal) expected_personal.insert(l.subject);
  for (const ReaderLetter& l : pers->letters) got_personal.insert(l.subject);
  EXPECT_EQ(got_personal, expected_personal) << "personal mail; got " << Names(pers->letters);

  if (format == PacketFormat::kQwke) {
    // Names of 35 characters and a subject of 60 arrive whole.
    const ReaderArea* local = packet->Find(std::to_string(reader_area::kLocal));
    ASSERT_TRUE(local);
    const std::string subject = "A sixty character subject about packets, readers and doors!!";
    const auto it = std::find_if(local->letters.begin(), local->letters.end(),
                                 [&](const ReaderLetter& l) { return l.subject == subject; });
    ASSERT_NE(it, local->letters.end()) << Names(local->letters);
    EXPECT_EQ(it->from, "Konstantin Alexandrovich Petrovskiy");
    EXPECT_EQ(it->to, "Annelise Charlotte von Hohenzollern");
    // Every area of the packet is one the caller subscribed to (all are tagged).
    for (const ReaderArea& a : packet->areas) {
      if (IsNumber(a.number)) {
        EXPECT_TRUE(a.subscribed) << "area " << a.number;
      }
    }
  }
  if (format != PacketFormat::kQwk) {
    // The area list tells the reader which areas take no letters.
    EXPECT_EQ(journey.reader().RefusesLetters(std::to_string(reader_area::kAnnounce)),
              std::optional<bool>(true))
        << "the read-only area; " << journey.reader().error();
    EXPECT_EQ(journey.reader().RefusesLetters(std::to_string(reader_area::kLocal)),
              std::optional<bool>(false))
        << journey.reader().error();
  }
  journey.reader().Close();
}

}  // namespace
}  // namespace plim::test
