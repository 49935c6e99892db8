/*
 * Keeps the messages in a sorted vector with a cursor into it, and serves fields and text from a
 * copy, header_, not from the vector. A seek only moves the cursor; ReadHeader then copies the
 * message under it, so a caller seeks, reads the header, and only then asks for fields or
 * characters. Composing shares that copy: StartNewMsg clears it, the setters fill it and WriteMsg
 * stores it as a new message.
 */
#include "support/fake_message_base.h"

#include <algorithm>

namespace plim::test {

FakeMessageBase::FakeMessageBase(std::vector<FakeMessage> msgs) {
  for (FakeMessage& m : msgs) Add(std::move(m));
}

// A message whose number is already present goes in front of the old one. The reference points
// into the vector, so a later Add can invalidate it.
FakeMessage& FakeMessageBase::Add(FakeMessage m) {
  auto it = std::lower_bound(messages.begin(), messages.end(), m.number,
                             [](const FakeMessage& a, std::uint32_t n) { return a.number < n; });
  return *messages.insert(it, std::move(m));
}

const FakeMessage* FakeMessageBase::Find(std::uint32_t number) const {
  for (const FakeMessage& m : messages) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

// Lands on the first number not below msg_num: with messages 2, 5 and 9, seeking 4 finds 5, and
// seeking 10 finds nothing.
void FakeMessageBase::SeekFirst(std::uint32_t msg_num) {
  auto it = std::lower_bound(messages.begin(), messages.end(), msg_num,
                             [](const FakeMessage& a, std::uint32_t n) { return a.number < n; });
  pos_ = static_cast<std::size_t>(it - messages.begin());
  found_ = it != messages.end();
}

void FakeMessageBase::SeekNext() {
  if (!found_) return;
  ++pos_;
  found_ = pos_ < messages.size();
}

void FakeMessageBase::SeekPrior() {
  // Stepping back from the first message clears found_, and SeekNext then does nothing until a new
  // SeekFirst.
  if (!found_ || pos_ == 0) {
    found_ = false;
    return;
  }
  --pos_;
}

std::uint32_t FakeMessageBase::GetMsgNum() {
  return found_ ? messages[pos_].number : 0;
}

void FakeMessageBase::ReadHeader() {
  ++read_header_calls;
  if (!found_) return;
  header_ = messages[pos_];
  header_from_stored_ = true;
  was_wrap_ = false;
  RewindText();
}

void FakeMessageBase::RewindText() {
  text_pos_ = 0;
  eot_ = false;
  was_wrap_ = false;
}

char FakeMessageBase::GetChar() {
  // The end is noticed only by a read past the last character, so eot_ is still false just after
  // that character was returned.
  if (eot_ || text_pos_ >= header_.text.size() || header_.text[text_pos_] == '\0') {
    eot_ = true;
    return 0;
  }
  return header_.text[text_pos_++];
}

void FakeMessageBase::SetTextPos(std::uint32_t pos) {
  text_pos_ = pos;
  eot_ = false;
}

void FakeMessageBase::SetAttr(std::uint32_t bit, bool v) {
  if (v)
    header_.attributes |= bit;
  else
    header_.attributes &= ~bit;
  // The cursor may have moved since ReadHeader; comparing numbers keeps the change off a message
  // that was not read.
  if (header_from_stored_ && found_ && messages[pos_].number == header_.number) {
    messages[pos_].attributes = header_.attributes;
  }
}

void FakeMessageBase::StartNewMsg() {
  header_ = FakeMessage{};
  header_.date.clear();
  header_.time.clear();
  header_from_stored_ = false;
}

std::uint16_t FakeMessageBase::WriteMsg() {
  FakeMessage m = header_;
  // An empty base gives number 1. header_ stays filled, so a second call stores another copy under
  // the next number.
  m.number = GetHighMsgNum() + 1;
  Add(std::move(m));
  return 0;
}

std::uint32_t FakeMessageBase::GetLastRead(std::uint32_t user_index) {
  auto it = last_read.find(user_index);
  return it == last_read.end() ? 0 : it->second;
}

void FakeMessageBase::SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) {
  ++set_last_read_calls;
  last_read[user_index] = msg_num;
}

}  // namespace plim::test
