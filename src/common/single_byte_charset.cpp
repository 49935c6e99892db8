#include "common/single_byte_charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "platform/status.h"

namespace plim {

namespace {

// An iconv descriptor, closed when it goes out of scope.
class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-32LE", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum class Outcome { kCharacter, kUndefined, kIncomplete };
  // One byte of the set to one code point.
  Outcome Convert(std::uint8_t byte, char32_t& cp) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = 1, out_left = sizeof out;
    const std::size_t r = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    // iconv says EINVAL (Invalid) for a sequence the input ends inside, EILSEQ for one the
    // set does not define.
    if (r == static_cast<std::size_t>(-1))
      return ErrorKindOf(errno) == ErrorKind::kInvalid ? Outcome::kIncomplete : Outcome::kUndefined;
    // Exactly one code point (4 bytes, little-endian) must come out of one byte.
    if (in_left != 0 || sizeof out - out_left != 4) return Outcome::kUndefined;
    cp = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24));
    return Outcome::kCharacter;
  }

 private:
  iconv_t cd_;
};

bool IsControl(int b) { return b < 0x20 || b == 0x7F; }

}  // namespace

std::optional<SingleByteTable> LoadSingleByteTable(const std::string& system_name) {
  Converter conv(system_name);
  if (!conv.ok()) return std::nullopt;
  SingleByteTable table;
  for (int b = 0; b < 256; ++b) {
    if (IsControl(b)) {
      table[b] = static_cast<char32_t>(b);
      continue;
    }
    char32_t cp = 0;
    switch (conv.Convert(static_cast<std::uint8_t>(b), cp)) {
      case Converter::Outcome::kCharacter: table[b] = cp; break;
      case Converter::Outcome::kUndefined: table[b] = kNoCharacter; break;
      case Converter::Outcome::kIncomplete: return std::nullopt;  // a multi-byte set
    }
  }
  return table;
}

}  // namespace plim
