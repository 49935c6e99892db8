// FakeMessageBase: an in-memory MessageBase for tests of the code above the message bases
// (packet writers, mail scan, reply import). Messages are kept in number order; seeks,
// headers, text reading (GetChar/EndOfText/GetTextPos/SetTextPos, so the shared GetString
// works on it), attribute setters (applied to the stored message at once, as a *.MSG base
// does), last-read pointers and composing new messages behave as the interface describes.
// Counters record what the code under test did.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "msgbase/message_base.h"

namespace plim::test {

struct FakeMessage {
  std::uint32_t number = 0;
  std::string from, to, subject;
  std::string date = "01-02-03";
  std::string time = "04:05";
  std::uint32_t attributes = 0;  // msgattr bits
  NetAddress orig, dest;
  std::uint32_t reply_to = 0, next_reply = 0;
  std::string text;  // raw bytes: CR ends lines; a NUL ends the text
  MailType mail_type = MailType::kLocal;
  std::string control_info;  // kludges kept apart from the text, as Squish keeps them
};

class FakeMessageBase : public MessageBase {
 public:
  FakeMessageBase() = default;
  explicit FakeMessageBase(std::vector<FakeMessage> msgs);

  // Adds a message (kept in number order).
  FakeMessage& Add(FakeMessage m);
  const FakeMessage* Find(std::uint32_t number) const;

  std::vector<FakeMessage> messages;
  std::map<std::uint32_t, std::uint32_t> last_read;  // user index -> message number
  int read_header_calls = 0;
  int set_last_read_calls = 0;

  // Positioning
  void SeekFirst(std::uint32_t msg_num) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override { return found_; }
  void SetPosition(std::uint32_t msg_num) override { SeekFirst(msg_num); }
  std::uint32_t GetMsgNum() override;
  std::uint32_t GetPosition() override { return GetMsgNum(); }
  std::uint32_t GetMsgOrdinal() override { return found_ ? static_cast<std::uint32_t>(pos_ + 1) : 0; }
  std::uint32_t GetHighMsgNum() override { return messages.empty() ? 0 : messages.back().number; }
  std::uint32_t GetMsgCount() override { return static_cast<std::uint32_t>(messages.size()); }
  bool MsgBaseExists() override { return true; }

  // Header of the current message (after ReadHeader)
  void ReadHeader() override;
  std::string GetFrom() override { return header_.from; }
  std::string GetTo() override { return header_.to; }
  std::string GetSubj() override { return header_.subject; }
  std::string GetDate() override { return header_.date; }
  std::string GetTime() override { return header_.time; }
  void GetOrig(NetAddress& a) override { a = header_.orig; }
  void GetDest(NetAddress& a) override { a = header_.dest; }
  std::uint32_t GetReplyTo() override { return header_.reply_to; }
  std::uint32_t GetNextReply() override { return header_.next_reply; }
  bool IsPrivate() override { return Has(msgattr::kPrivate); }
  bool IsCrash() override { return Has(msgattr::kCrash); }
  bool IsReceived() override { return Has(msgattr::kReceived); }
  bool IsSent() override { return Has(msgattr::kSent); }
  bool IsFileAttach() override { return Has(msgattr::kFileAttach); }
  bool IsKillSent() override { return Has(msgattr::kKillSent); }
  bool IsLocal() override { return Has(msgattr::kLocal); }
  bool IsFileRequest() override { return Has(msgattr::kFileRequest); }

  // Text of the current message
  void RewindText() override;
  char GetChar() override;
  bool EndOfText() override { return eot_; }
  std::string ControlInfo() override { return header_.control_info; }
  std::uint32_t GetTextPos() override { return text_pos_; }
  void SetTextPos(std::uint32_t pos) override;

  // Attribute setters: on the header and, for a message that was read, the stored message.
  void SetPrivate(bool v) override { SetAttr(msgattr::kPrivate, v); }
  void SetCrash(bool v) override { SetAttr(msgattr::kCrash, v); }
  void SetReceived(bool v) override { SetAttr(msgattr::kReceived, v); }
  void SetSent(bool v) override { SetAttr(msgattr::kSent, v); }
  void SetFileAttach(bool v) override { SetAttr(msgattr::kFileAttach, v); }
  void SetKillSent(bool v) override { SetAttr(msgattr::kKillSent, v); }
  void SetLocal(bool v) override { SetAttr(msgattr::kLocal, v); }
  void SetFileRequest(bool v) override { SetAttr(msgattr::kFileRequest, v); }

  // Composing
  void StartNewMsg() override;
  void SetFrom(const std::string& s) override { header_.from = s; }
  void SetTo(const std::string& s) override { header_.to = s; }
  void SetSubj(const std::string& s) override { header_.subject = s; }
  void SetDate(const std::string& s) override { header_.date = s; }
  void SetTime(const std::string& s) override { header_.time = s; }
  void SetOrig(const NetAddress& a) override { header_.orig = a; }
  void SetDest(const NetAddress& a) override { header_.dest = a; }
  void SetReplyTo(std::uint32_t n) override { header_.reply_to = n; }
  void SetNextReply(std::uint32_t n) override { header_.next_reply = n; }
  void SetMailType(MailType t) override { header_.mail_type = t; }
  void WriteChar(char c) override { header_.text += c; }
  std::uint16_t WriteMsg() override;

  // Last-read pointers
  std::uint32_t GetLastRead(std::uint32_t user_index) override;
  void SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) override;

 private:
  bool Has(std::uint32_t bit) const { return (header_.attributes & bit) != 0; }
  void SetAttr(std::uint32_t bit, bool v);

  std::size_t pos_ = 0;
  bool found_ = false;
  bool header_from_stored_ = false;  // header_ mirrors messages[pos_]
  FakeMessage header_;
  std::uint32_t text_pos_ = 0;
  bool eot_ = true;
};

}  // namespace plim::test
