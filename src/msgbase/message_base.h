// MessageBase: one open BBS message area, stored as a Squish base (SquishBase) or as a
// directory of *.MSG files (FidoMsgBase). The door keeps exactly one open at a time.
//
// Message numbers are 32-bit: the UMSGID in Squish, the file number in *.MSG. Setters and
// tests act on the header held by the object (Squish stores it at WriteMsg/RewriteHeader;
// *.MSG writes each setter's bytes at once). Text: a CR (13) ends a line; LF, soft CR (141)
// and NUL are dropped when lines are read; a line beginning with byte 1 is a kludge line.
// Nothing here throws: codes (0 = success) and "not found" answers (SeekFound, EndOfText).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/net_address.h"

namespace plim {

// Attribute bits (the Squish header's values; *.MSG keeps their meanings).
namespace msgattr {
constexpr std::uint32_t kPrivate = 0x0001;
constexpr std::uint32_t kCrash = 0x0002;
constexpr std::uint32_t kReceived = 0x0004;
constexpr std::uint32_t kSent = 0x0008;
constexpr std::uint32_t kFileAttach = 0x0010;
constexpr std::uint32_t kKillSent = 0x0080;
constexpr std::uint32_t kLocal = 0x0100;
constexpr std::uint32_t kFileRequest = 0x0800;
constexpr std::uint32_t kReceiptRequest = 0x1000;
constexpr std::uint32_t kReceipt = 0x2000;
constexpr std::uint32_t kAuditRequest = 0x4000;
constexpr std::uint32_t kScanned = 0x10000;  // Squish only
}  // namespace msgattr

enum class MailType : std::uint32_t { kLocal = 0, kEchomail = 1, kNetmail = 2 };

// The shared line reader of GetString, over any text source with
//   std::uint32_t Pos(); void SetPos(std::uint32_t); unsigned char Next() (0 and the end
//   flag at the end); bool AtEnd().
// A CR ends the line and clears `was_wrap`; 0, LF and soft CR (141) are dropped; the first
// space of a line after a wrapped line is dropped; a line that reaches max_len is cut after
// its last space (the read position moves back to just after it), or, with no space, is
// returned as max_len bytes with the position back on the byte that did not fit.
template <typename Source>
std::string ReadWrappedLine(Source& src, std::uint16_t max_len, bool& was_wrap) {
  std::string line;
  if (src.AtEnd()) return line;
  const bool previous_wrapped = was_wrap;
  was_wrap = true;
  std::size_t last_space_len = 0;
  std::uint32_t last_space_pos = src.Pos();
  bool dropped_leading_space = false;
  bool finished = false;
  std::uint32_t read_pos = src.Pos();
  unsigned char c = src.Next();
  while (!finished && line.size() < max_len && !src.AtEnd()) {
    switch (c) {
      case 0:
      case 10:
      case 141:
        break;
      case 13:
        finished = true;
        was_wrap = false;
        break;
      case ' ':
        if (line.empty() && previous_wrapped && !dropped_leading_space) {
          dropped_leading_space = true;
        } else {
          line.push_back(' ');
          last_space_len = line.size();
          last_space_pos = src.Pos();
        }
        break;
      default:
        line.push_back(static_cast<char>(c));
        break;
    }
    if (!finished) {
      read_pos = src.Pos();
      c = src.Next();
    }
  }
  if (finished || src.AtEnd()) return line;
  if (last_space_len > 0) {
    line.resize(last_space_len);
    src.SetPos(last_space_pos);
  } else {
    src.SetPos(read_pos);
  }
  return line;
}

// ReadWrappedLine over a text held in memory (bytes [0, size), ended early by a NUL), for
// bases that keep the whole text in one buffer; the same lines, positions and flags as the
// generic reader, without a call per byte. `pos` and `end` are the text position and the
// end-of-text flag.
// `clean_end`: no NUL, LF or soft CR lies before it (FirstDroppedByte of the buffer).
std::string ReadWrappedLineFromBuffer(const std::uint8_t* data, std::size_t size, std::uint32_t& pos,
                                      bool& end, std::uint16_t max_len, bool& was_wrap,
                                      std::size_t clean_end);

// The offset of the first NUL, LF or soft CR (the bytes a line drops, or stops at) in
// data[0, n); n when there is none.
std::size_t FirstDroppedByte(const std::uint8_t* data, std::size_t n);

// GetString's common case at once: the `avail` bytes at `data` (the rest of a text, or of
// the part of it in memory) hold the line's CR before max_len bytes of line, and the
// first `clean` of them hold no NUL, LF or soft CR, up to the CR at least. Then `line`
// becomes the bytes up to the CR (without one leading blank when `drop_space`), *consumed
// counts them with the CR, and the result is true; otherwise nothing changes.
inline bool WholeLineBeforeCr(const std::uint8_t* data, std::size_t avail, std::size_t clean,
                              std::uint16_t max_len, bool drop_space, std::string& line,
                              std::size_t* consumed) {
  if (avail == 0) return false;
  const std::size_t skip = drop_space && data[0] == ' ' ? 1 : 0;
  const void* cr = std::memchr(data + skip, '\r', std::min<std::size_t>(avail - skip, max_len));
  if (!cr) return false;
  const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - data);
  if (end > clean) return false;
  *consumed = end + 1;
  line = std::string(reinterpret_cast<const char*>(data) + skip, end - skip);  // built at its size
  return true;
}

// The value of a kludge line (byte 1, `keyword`, then ": " or a blank, then the value;
// trailing blanks and CR dropped); empty when `line` is not that kludge.
std::string KludgeValue(std::string_view line, std::string_view keyword);

class MessageBase {
 public:
  virtual ~MessageBase() = default;

  virtual void SetMsgPath(const std::string& path) { (void)path; }
  virtual std::uint16_t OpenMsgBase() { return 0; }
  virtual std::uint16_t CloseMsgBase() { return 0; }
  virtual std::uint16_t CreateMsgBase(std::uint16_t max_msgs, std::uint16_t keep_days) {
    (void)max_msgs;
    (void)keep_days;
    return 0;
  }
  virtual bool MsgBaseExists() { return false; }
  virtual std::string GetNoKludgeString(std::uint16_t max_len);
  virtual std::uint32_t GetMsgOrdinal() { return GetMsgNum(); }
  virtual std::uint32_t GetLastExistingNum();
  virtual void RewindText() {}
  virtual bool UnlockMsgBase() { return false; }
  virtual std::uint32_t GetHighMsgNum() { return 0; }
  virtual std::uint32_t GetMsgCount() { return 0; }
  virtual void SetKillSent(bool v) { (void)v; }
  virtual void StartNewMsg() {}
  virtual void SetMailType(MailType t) { (void)t; }
  virtual void SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) {
    (void)user_index;
    (void)msg_num;
  }
  virtual bool LockMsgBase() { return false; }
  virtual std::uint32_t GetLastRead(std::uint32_t user_index) {
    (void)user_index;
    return 0;
  }
  virtual void WriteLine(const std::string& s) {
    WriteString(s);
    WriteChar('\r');
  }
  virtual void ReadHeader() {}
  virtual void FirstForUser(const std::string& name, const std::string& alias) {
    (void)name;
    (void)alias;
  }
  virtual bool ForUserFound() { return false; }
  virtual bool IsKillSent() { return false; }
  virtual void SetNextReply(std::uint32_t n) { (void)n; }
  virtual void RewriteHeader() {}
  virtual void SetFileAttach(bool v) { (void)v; }
  virtual void SetFileRequest(bool v) { (void)v; }
  virtual void WriteKludgeLine(const std::string& s) { WriteLine(s); }
  virtual std::uint32_t GetNextReply() { return 0; }
  virtual void SetReceiptRequest(bool v) { (void)v; }
  virtual void SetReceipt(bool v) { (void)v; }
  virtual void NextForUser() {}
  virtual std::uint32_t GetTextPos() { return 0; }
  virtual void SetTextPos(std::uint32_t pos) { (void)pos; }
  virtual void SetAuditRequest(bool v) { (void)v; }
  // Next text line, word-wrapped at max_len (see the shared algorithm in message_base.cpp).
  virtual std::string GetString(std::uint16_t max_len);
  // Current message number; -1 as u32 (Squish) or 0 (*.MSG) with no current message.
  virtual std::uint32_t GetMsgNum() { return 0; }
  virtual void SetPosition(std::uint32_t msg_num) { (void)msg_num; }
  virtual void SeekPrior() {}
  virtual void SeekFirst(std::uint32_t msg_num) { (void)msg_num; }
  virtual std::uint16_t WriteMsg() { return 0; }
  virtual bool IsFileAttach() { return false; }
  virtual bool IsFileRequest() { return false; }
  virtual std::uint32_t GetPosition() { return 0; }
  virtual bool SeekFound() { return false; }
  virtual void DeleteMsg() {}
  virtual bool IsDeleted() { return false; }
  virtual void SetDest(const NetAddress& a) { (void)a; }
  virtual void SetOrig(const NetAddress& a) { (void)a; }
  virtual void SetFrom(const std::string& s) { (void)s; }
  virtual void SetSubj(const std::string& s) { (void)s; }
  virtual void SetCost(std::uint16_t c) { (void)c; }
  virtual void SetReplyTo(std::uint32_t n) { (void)n; }
  virtual void WriteString(const std::string& s) {
    for (char c : s) WriteChar(c);
  }
  virtual bool IsReceiptRequest() { return false; }
  virtual bool IsReceipt() { return false; }
  virtual void SeekNext() {}
  virtual void SetLocal(bool v) { (void)v; }
  virtual void SetCrash(bool v) { (void)v; }
  virtual bool IsAuditRequest() { return false; }
  virtual void SetPrivate(bool v) { (void)v; }
  virtual std::uint32_t GetReplyTo() { return 0; }
  virtual bool IsExportPending() { return false; }
  virtual void SetSent(bool v) { (void)v; }
  virtual bool WasWrap() { return was_wrap_; }
  virtual void SetTo(const std::string& s) { (void)s; }
  virtual void SetDate(const std::string& mm_dd_yy) { (void)mm_dd_yy; }
  virtual void SetTime(const std::string& hh_mm) { (void)hh_mm; }
  virtual void SetReceived(bool v) { (void)v; }
  virtual std::string GetFrom() { return {}; }
  virtual std::string GetSubj() { return {}; }
  virtual std::uint16_t GetCost() { return 0; }
  virtual std::string GetTime() { return {}; }
  virtual void GetOrig(NetAddress& a) { (void)a; }
  virtual void GetDest(NetAddress& a) { (void)a; }
  virtual bool IsCrash() { return false; }
  virtual void SetExportPending(bool v) { (void)v; }
  virtual void WriteChar(char c) { (void)c; }
  virtual char GetChar() { return 0; }
  // Appends to `out` every byte GetChar would still return, leaving the text at its end;
  // a base that holds its text in memory copies it at once.
  virtual void ReadRemainingText(std::string& out) {
    for (;;) {
      char c = GetChar();
      if (EndOfText()) break;
      out += c;
    }
  }
  virtual std::string GetDate() { return {}; }
  virtual bool IsLocal() { return false; }
  virtual bool IsSent() { return false; }
  virtual bool IsPrivate() { return false; }
  virtual bool IsReceived() { return false; }
  virtual std::string GetTo() { return {}; }
  virtual bool EndOfText() { return false; }

  // Makes message `msg_num` current and reads its header; false, with nothing current,
  // when the base does not hold that number. A base may answer from what it already knows
  // of its files (a writer calls it between its own stores).
  virtual bool ReadHeaderOf(std::uint32_t msg_num);
  // The value of the first kludge `keyword` of the current message (after ReadHeader):
  // what follows byte 1, the keyword and ": " (or one blank). A base that keeps kludges
  // in control information looks there first; the kludge lines at the top of the text
  // are read in every base. Empty when there is none. The text is rewound.
  virtual std::string GetKludge(std::string_view keyword);
  // What the last failed operation found, in words, for the log (empty when the code
  // says all there is).
  virtual std::string LastErrorText() { return {}; }
  // The control information of the current message (its kludges, each from byte 1, up to
  // its NUL), for a base that keeps it apart from the text (Squish); empty for a base
  // whose kludges are lines of the text (*.MSG).
  virtual std::string ControlInfo() { return {}; }

 protected:
  bool was_wrap_ = false;
};

}  // namespace plim
