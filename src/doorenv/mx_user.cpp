// MX_USER.DAT: one 658-byte binary record; see drop_files.h. A short file gives only the
// fields it holds completely.
#include "doorenv/drop_file_open.h"
#include "doorenv/drop_files.h"
#include "doorenv/text_rules.h"

namespace plim {

namespace {

class Record {
 public:
  explicit Record(const Bytes& b) : b_(b) {}
  std::optional<std::uint16_t> U16(std::size_t off) const {
    if (off + 2 > b_.size()) return std::nullopt;
    return LoadU16(b_.data() + off);
  }
  std::optional<std::int32_t> I32(std::size_t off) const {
    if (off + 4 > b_.size()) return std::nullopt;
    return static_cast<std::int32_t>(LoadU32(b_.data() + off));
  }
  // A length-prefixed text of `capacity` characters at `off`.
  std::optional<std::string> Text(std::size_t off, std::size_t capacity) const {
    if (off + 1 + capacity > b_.size()) return std::nullopt;
    ByteReader r(b_.data() + off, capacity + 1);
    return r.LengthPrefixed(capacity);
  }

 private:
  const Bytes& b_;
};

}  // namespace

void ParseMxUser(const Bytes& content, DoorUser& user) {
  using doorenv::Cut;
  Record r(content);
  if (auto v = r.U16(0)) user.record_number = *v;
  if (auto v = r.U16(6)) user.security_level = *v;
  if (auto v = r.Text(34, 30); v && !v->empty()) user.user_name = *v;
  if (auto v = r.Text(66, 30)) user.alias = v->empty() ? user.user_name : *v;
  if (auto v = r.Text(98, 20)) user.password = *v;
  // The city in two parts: 152 (up to 184) and 184 (up to the phone at 260).
  auto first = r.Text(152, 31);
  auto second = r.Text(184, 75);
  if (first && second) user.city = Cut(*first + ", " + *second, 40);
  if (auto v = r.Text(260, 15)) user.home_phone = *v;
  if (auto v = r.Text(282, 15)) user.data_phone = *v;
  if (auto v = r.I32(498)) {
    user.seconds_left = *v;
    user.minutes_left = *v / 60;
  }
  doorenv::SplitUserName(user);
}

std::optional<StartupFailure> ReadMxUser(const DropFileName& name, DoorUser& user) {
  std::string upper;
  Result<Bytes> bytes = LoadDropFile(name, &upper);
  if (!bytes.ok()) return DropFileFailure(name);
  if (bytes->size() > kMxUserSize) bytes->resize(kMxUserSize);
  ParseMxUser(*bytes, user);
  return std::nullopt;
}

}  // namespace plim
