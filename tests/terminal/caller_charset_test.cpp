#include "terminal/caller_charset.h"

#include <gtest/gtest.h>

#include "door_io_rig.h"

namespace plim::test {
namespace {

TEST(CallerCharsetTest, Cp437GlyphsBecomeUtf8ControlsStay) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"\xDA\xC4\xBF", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},  // box corner, rule, corner
      {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},
      {"\xFE Detecting", "\xE2\x96\xA0 Detecting"},
      {"\x1b[1;44mA\r\n\a\b\x7f", "\x1b[1;44mA\r\n\a\b\x7f"},  // sequences and controls as they are
      {"\x81", "\xC3\xBC"},                                    // u umlaut
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToCallerCharset(c.cp437, CallerCharset::kUtf8), c.utf8);
    EXPECT_EQ(ToCallerCharset(c.cp437, CallerCharset::kCp437), c.cp437);
  }
}

// The caller's line gets the caller's character set; the sysop's screen keeps CP437.
TEST(CallerCharsetTest, OnlyTheCallersLineIsTranslated) {
  IoRig rig;
  rig.conn.TakeOutput();
  rig.io->set_caller_charset(CallerCharset::kUtf8);
  rig.io->OutText("\xC4\xC4");
  rig.io->SendRemote("\xB3");
  EXPECT_EQ(rig.conn.TakeOutput(), "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x82");
  EXPECT_EQ(rig.console.RowText(1).substr(0, 2), "\xC4\xC4");
}

}  // namespace
}  // namespace plim::test
