// Speed of turning message texts into CP437: 10,000 messages of a dozen lines each, in
// UTF-8 (Latin with accents, Cyrillic, typographic marks) and in CP866, converted the way
// the packet writers convert a marked message. The floor, measured in the same run, is the
// least work any conversion does: one table look-up per byte into a new string. Prints
// megabytes per second and each conversion's time as a multiple of the floor.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_messages.h"
#include "common/charset_converter.h"

namespace {

using plim::bench::Seconds;

constexpr int kMessages = 10000;

std::vector<std::string> Messages(const std::string& line) {
  std::string text =
      "\x01"
      "MSGID: 2:5020/1 12345678\r";
  for (int l = 0; l < 12; ++l) text += line + "\r";
  return std::vector<std::string>(kMessages, text);
}

std::size_t TotalBytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

double TableFloor(const std::vector<std::string>& texts) {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char>(b ^ 0x20);
  std::size_t sink = 0;
  const double s = Seconds([&] {
    for (const std::string& t : texts) {
      std::string out;
      out.reserve(t.size());
      for (char c : t) out.push_back(table[static_cast<unsigned char>(c)]);
      sink += out.size();
    }
  });
  if (sink == 0) std::printf("(nothing converted)\n");
  return s;
}

double Convert(const std::vector<std::string>& texts, const char* charset) {
  plim::CharsetConverter converter;
  std::size_t sink = 0;
  const double s = Seconds([&] {
    for (const std::string& t : texts) sink += converter.ForName(charset).ToCp437(t).size();
  });
  if (sink == 0) std::printf("(nothing converted)\n");
  return s;
}

void Run(const char* label, const char* charset, const std::string& line) {
  const std::vector<std::string> texts = Messages(line);
  const double mb = static_cast<double>(TotalBytes(texts)) / 1e6;
  const double floor = TableFloor(texts);
  const double conv = Convert(texts, charset);
  std::printf("%-22s %7.1f MB   floor %7.0f MB/s   conversion %7.0f MB/s (x%.1f of the floor)\n", label, mb,
              mb / floor, mb / conv, conv / floor);
}

}  // namespace

int main() {
  Run("UTF-8 Latin, marks", "UTF-8", "Grüße aus Köln – „Zitat“ … déjà vu, Łódź and naïve café, twice over.");
  Run("UTF-8 Cyrillic", "UTF-8", "Привет всем! Щука, ёжик и ЖУК пошли гулять по лесу, и встретили там...");
  Run("CP866", "CP866",
      "\x8F\xE0\xA8\xA2\xA5\xE2 \xA2\xE1\xA5\xAC! \x99\xE3\xAA\xA0, \xF1\xA6\xA8\xAA \xA8 "
      "\x86\x93\x8A \xAF\xAE\xE8\xAB\xA8 \xA3\xE3\xAB\xEF\xE2\xEC \xAF\xAE \xAB\xA5\xE1\xE3...");
  Run("UTF-8, plain ASCII", "UTF-8", "A line of benchmark text that is about seventy characters long, more.");
  return 0;
}
