#include "msgbase/message_base.h"

namespace plim {
namespace {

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

std::string MessageBase::GetString(std::uint16_t max_len) {
  VirtualTextSource src(*this);
  return ReadWrappedLine(src, max_len, was_wrap_);
}

std::string MessageBase::GetNoKludgeString(std::uint16_t max_len) {
  std::string line = GetString(max_len);
  while (!line.empty() && line[0] == '\x01' && !EndOfText()) line = GetString(max_len);
  return line;
}

std::uint32_t MessageBase::GetLastExistingNum() {
  SeekFirst(GetHighMsgNum());
  if (!SeekFound()) SeekPrior();
  return SeekFound() ? GetMsgNum() : 0;
}

}  // namespace plim
