// One byte of a single-byte character set to its code point, through the system's iconv:
// the converter the door's charset tables are built with.
#pragma once

#include <cstdint>
#include <string>

namespace plim {

class ByteConverter {
 public:
  // A converter from the set the system knows as `from` ("CP437", "ISO-8859-1", ...).
  explicit ByteConverter(const std::string& from);
  ~ByteConverter();
  ByteConverter(const ByteConverter&) = delete;
  ByteConverter& operator=(const ByteConverter&) = delete;
  // The system knows the set.
  bool ok() const;

  enum class Outcome {
    kCharacter,   // `cp` is the byte's code point
    kUndefined,   // the set gives the byte no character
    kIncomplete,  // the byte starts a sequence: not a single-byte set
  };
  Outcome Convert(std::uint8_t byte, char32_t& cp);

 private:
  void* cd_;
};

}  // namespace plim
