#include "platform/byte_converter.h"

#include <iconv.h>

#include <cerrno>

#include "platform/status.h"

namespace plim {

namespace {

iconv_t Descriptor(void* cd) {
  return static_cast<iconv_t>(cd);
}

}  // namespace

ByteConverter::ByteConverter(const std::string& from) : cd_(iconv_open("UTF-32LE", from.c_str())) {}

ByteConverter::~ByteConverter() {
  if (ok()) iconv_close(Descriptor(cd_));
}

bool ByteConverter::ok() const {
  return Descriptor(cd_) != reinterpret_cast<iconv_t>(-1);
}

ByteConverter::Outcome ByteConverter::Convert(std::uint8_t byte, char32_t& cp) {
  iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  const std::size_t r = iconv(Descriptor(cd_), &in_ptr, &in_left, &out_ptr, &out_left);
  // iconv says EINVAL (Invalid) for a sequence the input ends inside, EILSEQ for one the
  // set does not define.
  if (r == static_cast<std::size_t>(-1))
    return ErrorKindOf(errno) == ErrorKind::kInvalid ? Outcome::kIncomplete : Outcome::kUndefined;
  // Exactly one code point (4 bytes, little-endian) must come out of one byte.
  if (in_left != 0 || sizeof out - out_left != 4) return Outcome::kUndefined;
  cp = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                             (static_cast<std::uint32_t>(out[3]) << 24));
  return Outcome::kCharacter;
}

}  // namespace plim
