/*
 * Turns a user's slot into a file and an offset, then reads or writes the two bytes there. No
 * value is cached, so each Get sees what other programs stored.
 */
#include "msgbase/fido_lastread.h"

#include "platform/byte_codec.h"

namespace plim {

std::string FidoLastReadFile(std::string_view host_dir, std::uint32_t slot) {
  return JoinPath(host_dir, slot == 0 ? "lastread" : "lastread.bbs");
}

std::string FidoLastRead::FileOf(std::uint32_t slot) const {
  return FidoLastReadFile(dir_, slot);
}

std::uint16_t FidoLastRead::Get(std::uint32_t slot) {
  const std::string name = FileOf(slot);
  const std::uint64_t offset = OffsetOf(slot);
  std::int64_t size = files_.FileSizeOf(name);
  // A missing file gives a negative size, tested before the cast to unsigned. Slot 5 lies at
  // offset 10 and needs 12 bytes.
  if (size < 0 || static_cast<std::uint64_t>(size) < offset + 2) return 0;
  std::uint8_t raw[2] = {0, 0};
  if (files_.ReadFileAt(name, raw, 2, offset) != 0) return 0;
  return LoadU16(raw);
}

std::uint16_t FidoLastRead::Set(std::uint32_t slot, std::uint16_t msg_num, const std::string& like) {
  const std::string name = FileOf(slot);
  const std::uint64_t offset = OffsetOf(slot);
  // Must be asked before ExtendFileTo, after which the file exists either way.
  const bool made = !files_.BaseFileExists(name);
  if (std::uint16_t code = files_.ExtendFileTo(name, offset + 2); code != 0) return code;
  if (made) files_.MatchPermissions(name, like);
  std::uint8_t raw[2];
  StoreU16(raw, msg_num);
  return files_.WriteFileAt(name, raw, 2, offset);
}

}  // namespace plim
