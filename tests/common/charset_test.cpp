// Message character sets: the CHRS kludge is found wherever a message carries it, texts in
// UTF-8, CP866, LATIN-1 and CP850 arrive in CP437 with the right characters (or their
// closest ASCII), CP437 and unmarked texts pass byte for byte, unknown sets are reported
// and passed, and damaged UTF-8 never stops or crashes the conversion.
#include <gtest/gtest.h>

#include <string>

#include "common/charset_converter.h"
#include "common/charset_kludge.h"
#include "common/cp437_encoder.h"
#include "platform/console_renderer.h"

namespace plim {
namespace {

std::string Convert(std::string_view charset, std::string_view text) {
  CharsetConverter converter;
  const MessageCharset cs = converter.ForName(charset);
  EXPECT_EQ(cs.outcome(), CharsetOutcome::kConverted) << charset;
  return cs.ToCp437(text);
}

TEST(CharsetKludgeTest, ValueGivesNameAndLevel) {
  struct Case {
    const char* value;
    std::optional<CharsetKludge> want;
  } cases[] = {
      {"CP866 2", CharsetKludge{"CP866", 2}},
      {"  utf-8\t 4  ", CharsetKludge{"UTF-8", 4}},
      {" Latin-1", CharsetKludge{"LATIN-1", std::nullopt}},
      {"+7_FIDO 2 extra words", CharsetKludge{"+7_FIDO", 2}},
      {"IBMPC 22", CharsetKludge{"IBMPC", std::nullopt}},
      {"CP437 x", CharsetKludge{"CP437", std::nullopt}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"CP\x82\x36\x36 2", std::nullopt},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 2", std::nullopt},  // 33 characters
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCharsetKludgeValue(c.value), c.want) << c.value;
}

TEST(CharsetKludgeTest, FoundInControlInformationTextAndLines) {
  struct Case {
    std::string text;
    std::optional<CharsetKludge> want;
  } cases[] = {
      {"\x01MSGID: 2:250/1 12345678\x01"
       "CHRS: CP866 2\x01TZUTC: 0100",
       CharsetKludge{"CP866", 2}},
      {std::string("\x01"
                   "CHRS: CP866 2\0\0",
                   16),
       CharsetKludge{"CP866", 2}},
      {"\x01PID: x\r\x01"
       "CHRS: LATIN-1 2\rHello\r",
       CharsetKludge{"LATIN-1", 2}},
      {"\x01"
       "CHRS: UTF-8 4",
       CharsetKludge{"UTF-8", 4}},
      {"\x01"
       "charset: koi8-r\r",
       CharsetKludge{"KOI8-R", std::nullopt}},
      {"\x01"
       "CHRS:CP850 2\n",
       CharsetKludge{"CP850", 2}},
      {"\x01"
       "CHRS : CP850 2\n",
       CharsetKludge{"CP850", 2}},
      {"\x01"
       "CHRS: \r\x01"
       "CHRS: CP852 2\r",
       CharsetKludge{"CP852", 2}},  // the first usable one
      {"\x01"
       "CHRS: CP866 2\x01"
       "CHRS: UTF-8 4",
       CharsetKludge{"CP866", 2}},
      {"CHRS: CP866 2\r", std::nullopt},  // a text line, not a kludge
      {"\x01"
       "CHRSX: CP866 2\r",
       std::nullopt},
      {"\x01"
       "CHRS CP866 2\r",
       std::nullopt},
      {"\x01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindCharsetKludge(c.text), c.want) << c.text;
}

TEST(CharsetKludgeTest, ConvertedTextsSayCp437) {
  const std::string cp437 =
      "\x01"
      "CHRS: CP437 2";
  struct Case {
    std::string text, want;
  } cases[] = {
      {"\x01"
       "CHRS: LATIN-1 2\rCaf\x82\r",
       cp437 + "\rCaf\x82\r"},
      {"\x01PID: x\r\x01"
       "charset: utf-8\n\x01"
       "CHRS: UTF-8 4",
       "\x01PID: x\r" + cp437 + "\n" + cp437},
      {"\x01MSGID: 2:250/1 1\x01"
       "CHRS: CP866 2\x01TZUTC: 0100",
       "\x01MSGID: 2:250/1 1" + cp437 + "\x01TZUTC: 0100"},
      {"CHRS: CP866 2\r\x01"
       "CHRSX: CP866 2\r",
       "CHRS: CP866 2\r\x01"
       "CHRSX: CP866 2\r"},
      {"\x01\x01", "\x01\x01"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithCharsetKludgesAsCp437(c.text), c.want) << c.text;
}

TEST(CharsetKludgeTest, DoorRepliesAreMarkedCp437) {
  EXPECT_EQ(DoorCharsetKludgeLine(),
            "\x01"
            "CHRS: CP437 2");
}

TEST(Cp437EncoderTest, EveryUpperGlyphOfTheConsoleTableMapsBackToItsByte) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string utf8 = Cp437ToUtf8(static_cast<std::uint8_t>(b));
    CharsetConverter converter;
    // But i grave: its byte 0x8D is the soft line end that every text reader drops.
    const std::string want = b == 0x8D ? std::string("i") : std::string(1, static_cast<char>(b));
    EXPECT_EQ(converter.ForName("UTF-8").ToCp437(utf8), want) << b;
  }
  EXPECT_EQ(Convert("UTF-8", "Cos\u00EC \u00E8 \x8D"), "Cosi \x8A \x8D");
  EXPECT_EQ(Convert("LATIN-1", "Cos\xEC"), "Cosi");
}

TEST(Cp437EncoderTest, ControlBytesAreControlsNotGlyphs) {
  EXPECT_EQ(Cp437ByteOf(0x0D), 0x0D);
  EXPECT_EQ(Cp437ByteOf(0x01), 0x01);
  EXPECT_EQ(Cp437ByteOf(0x7F), 0x7F);
  EXPECT_EQ(Cp437ByteOf(0x263A), std::nullopt);  // the face CP437 shows for 0x01
  EXPECT_EQ(Cp437ByteOf(0x2302), std::nullopt);  // the house it shows for 0x7F
  EXPECT_EQ(Convert("UTF-8", "\u263A\u266A\u2302"), "???");
}

TEST(CharsetConverterTest, Utf8TextsBecomeTheirCp437Characters) {
  struct Case {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      // German, French: the letters CP437 has; the capital A grave it lacks.
      {"Grüße aus Köln, Ärger",
       "Gr\x81\xE1"
       "e aus K\x94ln, \x8Erger"},
      {"À bientôt, garçon, déjà vu", "A bient\x93t, gar\x87on, d\x82j\x85 vu"},
      // Polish, Czech, Hungarian, Romanian letters without their accents.
      {"Łódź, Žluťoučký kůň, Őrség, Țară",
       "L\xA2"
       "dz, Zlutoucky kun, Ors\x82g, Tara"},
      // Russian and Ukrainian, transliterated; words of capitals stay capitals.
      {"Привет, мир! ЖУК Жук Щука Ёж ЩИ", "Privet, mir! ZHUK Zhuk Shchuka Yozh SHCHI"},
      {"Їжак і ґанок, Юля", "Yizhak i ganok, Yulya"},
      // Greek: CP437's own letters where it has them.
      {"αβγ Ωμέγα",
       "\xE0\xE1g \xEA\xE6"
       "eg\xE0"},
      // Typographic marks, symbols and invisible characters.
      {"„Zitat“ – ‘quote’ — so… 5 € ™ ©", "\"Zitat\" - 'quote' -- so... 5 EUR TM (C)"},
      {"\xEF\xBB\xBFstart\u200B\u00ADend", "startend"},
      {"e\u0301te\u0301", "ete"},  // decomposed accents dropped
      {"ＡＢＣ１２３", "ABC123"},
      {"½ ± ° ÷ ≥ √ ∞ █ ─ ═", "\xAB \xF1 \xF8 \xF6 \xF2 \xFB \xEC \xDB \xC4 \xCD"},
      {"中文 😀", "?? ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert("UTF-8", c.utf8), c.cp437) << c.utf8;
}

TEST(CharsetConverterTest, SingleByteSetsBecomeTheirCp437Characters) {
  struct Case {
    const char* charset;
    std::string text;
    std::string cp437;
  } cases[] = {
      // CP866: "Привет, ЁЖ № 5" and its box drawing, which CP437 shares.
      {"CP866", "\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\x86 \xFC 5 \xC4\xB3\xDB", "Privet, YOZH N 5 \xC4\xB3\xDB"},
      {"+7_FIDO", "\x8C\xA8\xE0", "Mir"},
      // LATIN-1, with the Windows quotes such texts carry in 0x80..0x9F.
      {"LATIN-1", "Caf\xE9 na\xEFve \xC0 la carte \xA9 \x93quoted\x94 \x80",
       "Caf\x82 na\x8Bve A la carte (C) \"quoted\" EUR"},
      {"latin-1", "\xFC\xDF\xD8\x81", "\x81\xE1O?"},
      // CP850: the letters it shares with CP437 stay, the others lose their accents.
      {"CP850", "\x90\x82\x81\xB5\xC6\xD0\x9B\x9D",
       "\x90\x82\x81"
       "Aado"
       "O"},
      {"LATIN-2", "\xA3\xF3\xBF\xB3", "L\xA2zl"},
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Privet"},
      {"CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Privet"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.charset, c.text), c.cp437) << c.charset;
}

TEST(CharsetConverterTest, EveryNamedSingleByteSetHasItsSystemTable) {
  CharsetConverter converter;
  for (const char* name :
       {"LATIN-1",    "ISO-8859-1",  "LATIN-2",     "LATIN-5", "LATIN-9", "ISO-8859-5", "ISO-8859-7",
        "CP737",      "CP775",       "CP850",       "CP852",   "CP855",   "CP857",      "CP858",
        "CP860",      "CP861",       "CP862",       "CP863",   "CP865",   "CP866",      "+7_FIDO",
        "ALT",        "CP848",       "CP869",       "CP1125",  "CP1250",  "CP1251",     "CP1252",
        "CP1253",     "CP1254",      "CP1257",      "CP10000", "MAC",     "KOI8-R",     "KOI8-U",
        "ISO-8859-4", "ISO-8859-13", "ISO-8859-15", "LATIN1",  "LATIN2"}) {
    const MessageCharset cs = converter.ForName(name);
    EXPECT_EQ(cs.outcome(), CharsetOutcome::kConverted) << name;
    EXPECT_EQ(cs.ToCp437("Hello, 42!\r"), "Hello, 42!\r") << name;
  }
}

TEST(CharsetConverterTest, LineEndsAndKludgesStayAsTheyAre) {
  const std::string utf8 =
      "\x01"
      "CHRS: UTF-8 4\r\x01REALNAME: Иван\r\x01MSGID: 2:5020/1 1\x01TZUTC: 0300\r"
      "Привет\r\nмир\n\x8D\tконец\r\x01";
  const std::string cp437 =
      "\x01"
      "CHRS: UTF-8 4\r\x01REALNAME: Иван\r\x01MSGID: 2:5020/1 1\x01TZUTC: 0300\r"
      "Privet\r\nmir\n\x8D\tkonets\r\x01";
  EXPECT_EQ(Convert("UTF-8", utf8), cp437);
  EXPECT_EQ(Convert("CP866", "\x01PID: \x8F\r\x8F\r"), "\x01PID: \x8F\rP\r");
}

TEST(CharsetConverterTest, Cp437AndUnmarkedTextsPassByteForByte) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  CharsetConverter converter;
  for (const char* name : {"", "CP437", "cp437", "IBMPC", "ibmpc", "ASCII", "IBM437"}) {
    const MessageCharset cs = converter.ForName(name);
    EXPECT_EQ(cs.outcome(), CharsetOutcome::kUnchanged) << name;
    EXPECT_EQ(cs.ToCp437(every_byte), every_byte) << name;
  }
  const MessageCharset none = converter.ForKludge(std::nullopt);
  EXPECT_EQ(none.outcome(), CharsetOutcome::kUnchanged);
  EXPECT_EQ(none.name(), "");
  EXPECT_EQ(converter
                .ForKludge(FindCharsetKludge("\x01"
                                             "CHRS: CP437 2"))
                .ToCp437(every_byte),
            every_byte);
}

TEST(CharsetConverterTest, UnknownSetsAreReportedAndPassed) {
  CharsetConverter converter;
  for (const char* name : {"X-KLINGON", "GERMAN", "BIG5", "UTF-16"}) {
    const MessageCharset cs = converter.ForName(name);
    EXPECT_EQ(cs.outcome(), CharsetOutcome::kUnknown) << name;
    EXPECT_EQ(cs.ToCp437("Stra\xE1"
                         "e \xFF"),
              "Stra\xE1"
              "e \xFF")
        << name;
  }
  EXPECT_EQ(converter.ForName("x-klingon").name(), "X-KLINGON");
}

TEST(CharsetConverterTest, DamagedUtf8GivesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"A\xC3(B", "A?(B"},  // a lead byte without its continuation
      {"\xE2\x82", "?"},    // cut at the end: one character
      {"\xE2\x82x", "?x"},
      {"\xC0\x80\xC1\xBF", "????"},  // overlong forms
      {"\xE0\x80\x80", "???"},
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xF8\x88\x80\x80\x80\xFF\xFE", "???????"},
      {"\x80\xBF", "??"},    // continuations alone
      {"x\x8Dy", "x\x8Dy"},  // the soft line end is kept
      {"\xF0\x9F\x98", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert("UTF-8", c.utf8), c.cp437);
}

TEST(CharsetConverterTest, AnyBytesInAnySetGiveOneResultPerCharacter) {
  // Every byte sequence of two bytes, decoded as UTF-8 and as CP866: no crash, no stall,
  // and no character grows beyond the longest stand-in.
  CharsetConverter converter;
  const MessageCharset utf8 = converter.ForName("UTF-8");
  const MessageCharset cp866 = converter.ForName("CP866");
  std::string all;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      all.push_back(static_cast<char>(a));
      all.push_back(static_cast<char>(b));
    }
  EXPECT_LE(utf8.ToCp437(all).size(), all.size() * 4);
  EXPECT_LE(cp866.ToCp437(all).size(), all.size() * 4);
  EXPECT_EQ(utf8.ToCp437(std::string(100000, '\xE2')), std::string(100000, '?'));
}

}  // namespace
}  // namespace plim
