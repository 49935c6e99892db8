// The character sets a caller sees: echomail in UTF-8, CP866 and LATIN-1 (each marked by
// its CHRS kludge, in a Squish and in a *.MSG area) and a letter in CP437 without the
// kludge are packed in CP437, names and subjects too; MultiMail, showing the packet on a
// Latin-1 console as on a Linux console, draws the very characters the writers typed,
// those CP437 lacks as their closest ASCII (Cyrillic transliterated, the euro as EUR,
// typographic quotes and dashes plain). The screen is compared character by character,
// in QWKE, plain QWK and BlueWave packets.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>

#include "platform/host_files.h"
#include "platform/process.h"
#include "reader/local_door.h"
#include "reader/multimail.h"
#include "reader/reader_checks.h"

namespace plim::test {
namespace {

// `utf8` in the character set `charset` (the system's iconv name), "" when it cannot be.
std::string Encoded(const std::string& utf8, const char* charset) {
  iconv_t cd = ::iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t left = in.size(), room = out.size();
  const std::size_t done = ::iconv(cd, &src, &left, &dst, &room);
  ::iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || left != 0) return "";
  out.resize(out.size() - room);
  return out;
}

struct Letter {
  const char* charset;  // iconv name of the bytes stored; the kludge names it as tossers do
  const char* kludge;   // the CHRS kludge ("" none)
  const char* from;     // what the writer typed, in UTF-8
  const char* subject;
  const char* text;
  // What the caller sees.
  const char* shown_from;
  const char* shown_subject;
  const char* shown_text;
};

constexpr Letter kEchoLetters[] = {
    {"UTF-8", "UTF-8 4", "Jürgen Müller", "Grüße aus Köln – “Straße”",
     "Schöne Grüße, café, naïve, 5 €, ½ – Erdős", "Jürgen Müller", "Grüße aus Köln - \"Straße\"",
     "Schöne Grüße, café, naïve, 5 EUR, ½ - Erdos"},
    {"CP866", "CP866 2", "Иван Петров", "Привет из Москвы", "Добрый день, друзья!", "Ivan Petrov",
     "Privet iz Moskvy", "Dobryy den', druz'ya!"},
    {"CP437", "", "José Núñez", "Señor Müller", "Café crème, ½ ¿sí?", "José Núñez", "Señor Müller",
     "Café crème, ½ ¿sí?"},
};
constexpr Letter kMsgLetters[] = {
    {"ISO-8859-1", "LATIN-1 2", "Søren Ångström", "Déjà vu à Genève",
     "Voilà: garçon, señor, ¿qué? 1½ £ ¥ ±5°", "Soren Ångström", "Déjà vu à Genève",
     "Voilà: garçon, señor, ¿qué? 1½ £ ¥ ±5°"},
};

// One "message echo" line of the fixture description.
std::string MessageLine(const Letter& l) {
  std::string text = Encoded(l.text, l.charset);
  if (*l.kludge)
    text =
        "\x01"
        "CHRS: " +
        std::string(l.kludge) + "\\n" + text;
  return "  message echo " + Encoded(l.from, l.charset) + "|All|" + Encoded(l.subject, l.charset) + "|" +
         text + "\n";
}

std::string CharsetBbs() {
  std::string d =
      "layout dos\nsysop Sam Sysop\nsystem Muffin Test BBS\npacket MUFFIN\nclass Normal 10\n"
      "area Muffin\n  access Normal\n  tag MUFFIN\n  desc Muffin echo\n  attr public echo\n  address "
      "1:234/56\n";
  for (const Letter& l : kEchoLetters) d += MessageLine(l);
  d += "area Tech\n  access Normal\n  type msg\n  tag MUFFIN_TECH\n  desc Tech echo\n  attr public echo\n"
       "  address 1:234/56\n";
  for (const Letter& l : kMsgLetters) d += MessageLine(l);
  d += "lastuser 1\n  name Jim Caller\n  alias Jimbo\n  level 10\n  minutes 60\n";
  return d;
}

bool Has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

class ReaderCharsetsTest : public ::testing::TestWithParam<PacketFormat> {};

INSTANTIATE_TEST_SUITE_P(Formats, ReaderCharsetsTest,
                         ::testing::Values(PacketFormat::kQwke, PacketFormat::kQwk, PacketFormat::kBlueWave),
                         [](const auto& info) {
                           switch (info.param) {
                             case PacketFormat::kQwke:
                               return std::string("Qwke");
                             case PacketFormat::kQwk:
                               return std::string("QwkPlain");
                             default:
                               return std::string("BlueWave");
                           }
                         });

TEST_P(ReaderCharsetsTest, ReaderShowsTheCharactersTheWritersTyped) {
  if (std::string why = MultiMail::Missing(ReaderConsole::kLatin1); !why.empty()) GTEST_SKIP() << why;
  for (const char* p : {"7z", "zip", "unzip"})
    if (!FindProgramOnPath(HostFileSystem(), p)) GTEST_SKIP() << p << " is not installed";
  DoorSetup setup;
  setup.bbs = CharsetBbs();
  setup.drop = DropKind::kLocalDoorSys;
  setup.qwk = GetParam() != PacketFormat::kBlueWave;
  setup.qwke = GetParam() == PacketFormat::kQwke;
  setup.caller_alias = "Jimbo";
  setup.tagged = {1, 2};
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  LocalDoor local(door);
  const std::string packet = local.Download();
  ASSERT_FALSE(packet.empty()) << local.error();

  MultiMail reader(door.Path("reader"), ReaderConsole::kLatin1);
  ASSERT_TRUE(reader.Open(packet)) << reader.error();
  const std::pair<const char*, const Letter*> areas[] = {{"1", kEchoLetters}, {"2", kMsgLetters}};
  const std::size_t counts[] = {std::size(kEchoLetters), std::size(kMsgLetters)};
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    const std::optional<std::vector<std::string>> screens = reader.LetterScreens(areas[a].first);
    ASSERT_TRUE(screens) << reader.error();
    ASSERT_EQ(screens->size(), counts[a]) << "the letters of area " << areas[a].first;
    for (std::size_t i = 0; i < counts[a]; ++i) {
      const Letter& l = areas[a].second[i];
      const std::string& screen = (*screens)[i];
      EXPECT_TRUE(Has(screen, std::string("From: ") + l.shown_from)) << l.charset << " From:\n" << screen;
      EXPECT_TRUE(Has(screen, std::string("Subj: ") + l.shown_subject)) << l.charset << " Subject:\n"
                                                                        << screen;
      EXPECT_TRUE(Has(screen, std::string("\n") + l.shown_text + "\n")) << l.charset << " text:\n" << screen;
      EXPECT_FALSE(Has(screen, "CHRS")) << l.charset << ": the kludge is not text\n" << screen;
    }
  }
  reader.Close();
}

}  // namespace
}  // namespace plim::test
