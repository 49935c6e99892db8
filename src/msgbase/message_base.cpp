#include "msgbase/message_base.h"

#include <algorithm>
#include <cstring>

namespace plim {
namespace {

// The offset of the first byte of data[0, n) that ends a line or is dropped from it (CR,
// NUL, LF, soft CR); n when there is none.
// One memchr per stop, each only as far as the first stop found so far: memchr runs far
// ahead of any loop over the bytes, even four times over a short line.
std::size_t FirstLineStop(const std::uint8_t* data, std::size_t n) {
  std::size_t first = n;
  for (const int stop : {int{'\r'}, 0, int{'\n'}, 0x8d}) {
    if (const void* hit = std::memchr(data, stop, first))
      first = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
  }
  return first;
}

// GetString's view of a base through its own text operations.
class VirtualTextSource {
 public:
  explicit VirtualTextSource(MessageBase& base) : base_(base) {}
  std::uint32_t Pos() { return base_.GetTextPos(); }
  void SetPos(std::uint32_t pos) { base_.SetTextPos(pos); }
  unsigned char Next() { return static_cast<unsigned char>(base_.GetChar()); }
  bool AtEnd() { return base_.EndOfText(); }

 private:
  MessageBase& base_;
};

}  // namespace

std::size_t FirstDroppedByte(const std::uint8_t* data, std::size_t n) {
  if (n == 0) return 0;  // an empty text may have no buffer at all
  std::size_t first = n;
  for (const int dropped : {0, int{'\n'}, 0x8d}) {
    if (const void* hit = std::memchr(data, dropped, first))
      first = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
  }
  return first;
}

std::string ReadWrappedLineFromBuffer(const std::uint8_t* data, std::size_t size, std::uint32_t& pos,
                                      bool& end, std::uint16_t max_len, bool& was_wrap,
                                      std::size_t clean_end) {
  if (end) return {};
  const bool previous_wrapped = was_wrap;
  was_wrap = true;
  std::string line;
  std::size_t consumed = 0;
  const std::size_t clean = clean_end > pos ? clean_end - pos : 0;
  if (pos < size &&
      WholeLineBeforeCr(data + pos, size - pos, clean, max_len, previous_wrapped, line, &consumed)) {
    pos += static_cast<std::uint32_t>(consumed);
    was_wrap = false;
    return line;
  }
  std::size_t p = pos;
  // A line never holds more bytes than remain in the text.
  line.assign(p < size ? std::min<std::size_t>(max_len, size - p) : 0, '\0');
  std::size_t len = 0;
  std::size_t last_space_len = 0;
  std::size_t last_space_pos = p;
  std::size_t read_pos = p;
  bool dropped_leading_space = false;
  bool finished = false;
  for (;;) {
    read_pos = p;
    if (p >= size || data[p] == 0) {
      end = true;
      break;
    }
    const std::uint8_t c = data[p++];
    if (len >= max_len) break;
    if (c == 13) {
      finished = true;
      was_wrap = false;
      break;
    }
    if (c == 0 || c == 10 || c == 141) continue;
    if (c == ' ') {
      if (len == 0 && previous_wrapped && !dropped_leading_space) {
        dropped_leading_space = true;
        continue;
      }
      line[len++] = ' ';
      last_space_len = len;
      last_space_pos = p;
      continue;
    }
    line[len++] = static_cast<char>(c);
    // The bytes that follow need none of the checks above until the next byte that ends,
    // or is dropped from, a line; spaces inside a line that has text are plain bytes whose
    // only effect is the last-space mark. Copy that run in one piece.
    const std::size_t limit = std::min(size, p + (max_len - len));
    const std::size_t q = p < limit ? p + FirstLineStop(data + p, limit - p) : p;
    if (q > p) {
      std::memcpy(&line[len], data + p, q - p);
      for (std::size_t i = q; i > p; --i) {
        if (data[i - 1] == ' ') {
          last_space_len = len + (i - p);
          last_space_pos = i;
          break;
        }
      }
      len += q - p;
      p = q;
    }
  }
  pos = static_cast<std::uint32_t>(p);
  if (!finished && !end && last_space_len > 0) {
    line.resize(last_space_len);
    pos = static_cast<std::uint32_t>(last_space_pos);
  } else {
    line.resize(len);
    if (!finished && !end) pos = static_cast<std::uint32_t>(read_pos);
  }
  return line;
}

std::string MessageBase::GetString(std::uint16_t max_len) {
  VirtualTextSource src(*this);
  return ReadWrappedLine(src, max_len, was_wrap_);
}

std::string MessageBase::GetNoKludgeString(std::uint16_t max_len) {
  std::string line = GetString(max_len);
  while (!line.empty() && line[0] == '\x01' && !EndOfText()) line = GetString(max_len);
  return line;
}

bool MessageBase::ReadHeaderOf(std::uint32_t msg_num) {
  SeekFirst(msg_num);
  if (!SeekFound() || GetMsgNum() != msg_num) return false;
  ReadHeader();
  return true;
}

std::string KludgeValue(std::string_view line, std::string_view keyword) {
  if (line.empty() || line[0] != '\x01') return {};
  line.remove_prefix(1);
  if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword) return {};
  line.remove_prefix(keyword.size());
  if (line[0] == ':')
    line.remove_prefix(1);
  else if (line[0] != ' ')
    return {};
  while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

std::string MessageBase::GetKludge(std::string_view keyword) {
  // Kludges lead the text; the first other line ends the search (a bound for long texts).
  constexpr int kMaxKludgeLines = 64;
  RewindText();
  std::string value;
  for (int i = 0; i < kMaxKludgeLines && !EndOfText(); ++i) {
    const std::string line = GetString(254);
    if (line.empty()) continue;
    if (line[0] != '\x01') break;
    value = KludgeValue(line, keyword);
    if (!value.empty()) break;
  }
  RewindText();
  return value;
}

std::uint32_t MessageBase::GetLastExistingNum() {
  SeekFirst(GetHighMsgNum());
  if (!SeekFound()) SeekPrior();
  return SeekFound() ? GetMsgNum() : 0;
}

}  // namespace plim
