#include "config/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using namespace std::string_literals;

std::string Get(const std::string& text, const char* key, const char* def = "dflt",
                const char* section = "general") {
  return ProfileText::FromBytes(text).GetString(section, key, def);
}

TEST(ProfileTest, SectionHeaders) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"[general]\nkey=v\n", "v"},
      {"[GENERAL]\nkey=v\n", "v"},
      {"[GeNeRaL]\r\nkey=v\r\n", "v"},
      {" [general]\nkey=v\n", "dflt"},  // a blank before the header
      {"[general] \nkey=v\n", "dflt"},  // a blank after it
      {"key=v\n", "dflt"},              // no section
      {"key=v\n[general]", "dflt"},     // the header is the last line; keys before it do not count
      {"[other]\nkey=x\n[general]\nkey=v\n", "v"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(c.text, "key"), c.want) << c.text;
}

TEST(ProfileTest, KeyMatching) {
  struct Case {
    const char* text;
    const char* key;
    const char* want;
  } cases[] = {
      {"[general]\nworkdirectory=c:\\door\\work\n", "WorkDirectory", "c:\\door\\work"},
      {"[general]\nWorkDirectory = c:\\door\\work\n", "WorkDirectory", "dflt"},  // blank before "="
      {"[general]\n WorkDirectory=x\n", "WorkDirectory", "dflt"},                // not at line start
      {"[general]\nWorkDirectory= x \n", "WorkDirectory", " x "},                // value not trimmed
      {"[general]\nWork=a\nWorkDirectory=b\n", "WorkDirectory", "b"},            // prefix of another key
      {"[general]\nkey=first\nkey=second\n", "key", "first"},                    // first one wins
      {"[general]\n;key=commented\nkey=v\n", "key", "v"},                        // no comment syntax
      {"[general]\n[next]\nkey=later\n", "key", "later"},                        // found in a later section
      {"[general]\nkey=\n", "key", "dflt"},                                      // empty value
      {"[general]\nkey=a=b\n", "key", "a=b"},
      {"[general]\nKEY=MiXeD\n", "key", "MiXeD"},  // value case kept
      {"[general]\nkey=v", "key", "v"},            // no final newline
      {"[general]\rkey=v\r", "key", "v"},          // CR endings
      {"[general]\nkey=v\x1A"
       "key2=w\n",
       "key2", "dflt"},  // Ctrl-Z ends the file
  };
  for (const auto& c : cases) EXPECT_EQ(Get(c.text, c.key), c.want) << c.text;
}

TEST(ProfileTest, LongLinesAndBinaryBytes) {
  std::string long_value(400, 'v');
  std::string text = "[general]\nkey=" + long_value + "\nnext=ok\n";
  EXPECT_EQ(Get(text, "key"), long_value);  // lines are kept whole: a long path stays whole
  EXPECT_EQ(Get(text, "next"), "ok");

  // A long line whose tail looks like a key does not count.
  std::string tricky = "[general]\n" + std::string(255, 'x') + "key=no\nkey=yes\n";
  EXPECT_EQ(Get(tricky, "key"), "yes");

  std::string binary = "[general]\n\x01\x02\xFF\0junk\nkey=\x80\xFE\n"s;
  EXPECT_EQ(Get(binary, "key"), "\x80\xFE");
  std::string nul_in_value = "[general]\nkey=a\0b\n"s;
  EXPECT_EQ(Get(nul_in_value, "key"), std::string("a\0b", 3));
  EXPECT_EQ(Get("", "key"), "dflt");
}

TEST(ProfileTest, Integers) {
  auto Int = [](const std::string& value, std::int16_t def = 7) {
    return ProfileText::FromBytes("[general]\nn=" + value + "\n").GetInt("general", "n", def);
  };
  EXPECT_EQ(Int("2"), 2);
  EXPECT_EQ(Int("-3"), -3);
  EXPECT_EQ(Int("70000"), 4464);  // only the low 16 bits remain
  EXPECT_EQ(Int("32768"), -32768);
  EXPECT_EQ(Int("2x"), 7);
  EXPECT_EQ(Int(" 2"), 7);
  EXPECT_EQ(Int(""), 7);
  EXPECT_EQ(Int("99999999999"), 7);
  EXPECT_EQ(ProfileText().GetInt("general", "n", 5), 5);
}

TEST(ProfileTest, ReadsNamedFiles) {
  test::TempDir dir;
  dir.Write("plim.ini", "[general]\r\nLogFile=door.log\r\nMainZone=2\r\n");
  EXPECT_EQ(ReadProfileString(HostFileSystem(), dir.Sub("plim.ini"), "general", "logfile", "x"), "door.log");
  EXPECT_EQ(ReadProfileString(HostFileSystem(), dir.Sub("PLIM.INI"), "general", "logfile", "x"), "door.log");
  EXPECT_EQ(ReadProfileInt(HostFileSystem(), dir.Sub("plim.ini"), "general", "MainZone", 0), 2);
  EXPECT_EQ(ReadProfileString(HostFileSystem(), dir.Sub("missing.ini"), "general", "logfile", "x"), "x");
  EXPECT_EQ(ReadProfileInt(HostFileSystem(), dir.Sub("missing.ini"), "general", "MainZone", 9), 9);
  EXPECT_EQ(ReadProfileString(HostFileSystem(), dir.path(), "general", "logfile", "x"), "x");  // a directory
}

}  // namespace
}  // namespace plim
