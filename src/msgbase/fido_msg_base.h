// FidoMsgBase: a message area stored as a directory of *.MSG files, one per message
// ("N.msg" holds message N, 1..31999; see fido_header.h for the bytes), with the area's
// last-read pointers in "lastread" / "lastread.bbs" (fido_lastread.h).
//
// The numbers present come from one read of the directory (OpenMsgBase), which also gives
// each message file's name as it is on disk, so reading a message costs no stat of its own.
// One message file at a time is open, through a BufferedFile with a 4000-byte window; a
// message read is open read-only, its text read in blocks of up to 8 KB (a message of
// ordinary length is one read). Header setters write their bytes at once (SetReceived on
// a message read marks the file itself, through a descriptor of its own). A new message
// is composed in a temporary file of the directory and given its number at WriteMsg: the
// next number above the highest present, created exclusively so that a message another
// program stored meanwhile is never replaced (the directory is rescanned and the next
// free number tried).
//
// An echomail area keeps its tosser's high-water mark in 1.msg: there, messages are
// stored from 2 upward and 1.msg is not a message (positioning and counts skip it).
// Zones and points of netmail travel in INTL/FMPT/TOPT kludge lines; reading a message
// gives both ends the area's own zone unless an INTL line says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/buffered_file.h"
#include "common/shared_file.h"
#include "msgbase/fido_header.h"
#include "msgbase/fido_number_map.h"
#include "msgbase/message_base.h"

namespace plim {

namespace fido_error {
inline constexpr std::uint16_t kNoMessageFile = 200;    // ReadHeader: no file of that number
inline constexpr std::uint16_t kNoArea = 500;           // OpenMsgBase: no such directory
inline constexpr std::uint16_t kCannotOpen = 1000;      // ReadHeader: the file cannot be opened
inline constexpr std::uint16_t kNoTempName = 1001;      // StartNewMsg: no temporary file made
inline constexpr std::uint16_t kCannotOpenTemp = 1002;  // StartNewMsg: it cannot be opened
inline constexpr std::uint16_t kAreaFull = 1003;        // WriteMsg: no number left below 32000
inline constexpr std::uint16_t kStoreFailed = 1004;     // WriteMsg: the file could not be stored
}  // namespace fido_error

struct FidoAreaOptions {
  std::uint16_t default_zone = 1;  // the area's own zone (its address in the area record)
  bool echomail = false;           // 1.msg is the tosser's high-water mark
};

class FidoMsgBase : public MessageBase {
 public:
  explicit FidoMsgBase(SharedFiles& files, FidoAreaOptions options = {});
  ~FidoMsgBase() override;
  FidoMsgBase(const FidoMsgBase&) = delete;
  FidoMsgBase& operator=(const FidoMsgBase&) = delete;

  // The last error code: 0, or one of fido_error.
  std::uint16_t error_code() const { return error_; }
  const FidoAreaOptions& options() const { return options_; }

  void SetMsgPath(const std::string& path) override;
  std::uint16_t OpenMsgBase() override;
  std::uint16_t CloseMsgBase() override { return 0; }
  std::uint16_t CreateMsgBase(std::uint16_t max_msgs, std::uint16_t keep_days) override;
  bool MsgBaseExists() override;

  std::uint32_t GetHighMsgNum() override;
  std::uint32_t GetMsgCount() override;
  std::uint32_t GetMsgNum() override { return current_; }
  std::uint32_t GetPosition() override { return current_; }
  void SetPosition(std::uint32_t msg_num) override { current_ = msg_num; }
  void SeekFirst(std::uint32_t msg_num) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override { return current_ != 0; }
  bool IsDeleted() override;
  void DeleteMsg() override;

  void ReadHeader() override;
  std::string GetFrom() override;
  std::string GetTo() override;
  std::string GetSubj() override;
  std::string GetDate() override { return date_text_; }
  std::string GetTime() override { return time_text_; }
  void GetOrig(NetAddress& a) override { a = orig_; }
  void GetDest(NetAddress& a) override { a = dest_; }
  std::uint32_t GetReplyTo() override { return open_ ? header_.reply_to : 0; }
  std::uint32_t GetNextReply() override { return open_ ? header_.next_reply : 0; }
  std::uint16_t GetCost() override { return open_ ? header_.cost : 0; }

  bool IsPrivate() override { return Attr(msgattr::kPrivate); }
  bool IsCrash() override { return Attr(msgattr::kCrash); }
  bool IsReceived() override { return Attr(msgattr::kReceived); }
  bool IsSent() override { return Attr(msgattr::kSent); }
  bool IsFileAttach() override { return Attr(msgattr::kFileAttach); }
  bool IsKillSent() override { return Attr(msgattr::kKillSent); }
  bool IsLocal() override { return Attr(msgattr::kLocal); }
  bool IsFileRequest() override { return Attr(msgattr::kFileRequest); }
  bool IsReceiptRequest() override { return Attr(msgattr::kReceiptRequest); }
  bool IsReceipt() override { return Attr(msgattr::kReceipt); }
  bool IsAuditRequest() override { return Attr(msgattr::kAuditRequest); }
  bool IsExportPending() override { return true; }

  void SetPrivate(bool v) override { SetAttr(msgattr::kPrivate, v); }
  void SetCrash(bool v) override { SetAttr(msgattr::kCrash, v); }
  void SetReceived(bool v) override { SetAttr(msgattr::kReceived, v); }
  void SetSent(bool v) override { SetAttr(msgattr::kSent, v); }
  void SetFileAttach(bool v) override { SetAttr(msgattr::kFileAttach, v); }
  void SetKillSent(bool v) override { SetAttr(msgattr::kKillSent, v); }
  void SetLocal(bool v) override { SetAttr(msgattr::kLocal, v); }
  void SetFileRequest(bool v) override { SetAttr(msgattr::kFileRequest, v); }
  void SetReceiptRequest(bool v) override { SetAttr(msgattr::kReceiptRequest, v); }
  void SetReceipt(bool v) override { SetAttr(msgattr::kReceipt, v); }
  void SetAuditRequest(bool v) override { SetAttr(msgattr::kAuditRequest, v); }

  void SetFrom(const std::string& s) override;
  void SetTo(const std::string& s) override;
  void SetSubj(const std::string& s) override;
  void SetCost(std::uint16_t c) override;
  void SetReplyTo(std::uint32_t n) override;
  void SetNextReply(std::uint32_t n) override;
  void SetDate(const std::string& mm_dd_yy) override;
  void SetTime(const std::string& hh_mm) override;
  void SetOrig(const NetAddress& a) override;
  void SetDest(const NetAddress& a) override;

  // Text reading (fido_msg_text.cpp).
  void RewindText() override;
  char GetChar() override;
  std::string GetString(std::uint16_t max_len) override;
  bool EndOfText() override { return eot_; }
  void ReadRemainingText(std::string& out) override;
  std::uint32_t GetTextPos() override { return static_cast<std::uint32_t>(text_pos_); }
  void SetTextPos(std::uint32_t pos) override { text_pos_ = pos; }

  // Composing (fido_msg_text.cpp).
  void StartNewMsg() override;
  void SetMailType(MailType t) override { mail_type_ = t; }
  void WriteChar(char c) override;
  void WriteString(const std::string& s) override;
  std::uint16_t WriteMsg() override;

  std::uint32_t GetLastRead(std::uint32_t user_index) override;
  void SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) override;

  void FirstForUser(const std::string& name, const std::string& alias) override;
  void NextForUser() override;
  bool ForUserFound() override { return SeekFound(); }

 private:
  std::uint32_t LowestNumber() const { return options_.echomail ? 2 : 1; }
  std::string MessagePath(std::uint32_t n) const;
  // Closes the open message file; an unfinished temporary file is deleted.
  void CloseMessage();
  bool Attr(std::uint32_t bit) const { return open_ && (header_.attribute & bit) != 0; }
  void SetAttr(std::uint32_t bit, bool on);
  // Writes header bytes into the open file (flushed at once for a stored message).
  void PutHeaderBytes(std::size_t offset, const void* data, std::size_t n);
  void PutHeaderWord(std::size_t offset, std::uint16_t v);
  void PutHeaderText(std::size_t offset, const std::string& s, std::size_t max_len);
  // Reads the text after ReadHeader: finds its end (first NUL) and its address kludges.
  void ScanText(std::uint64_t file_size);
  // One text byte at pos through the text block; false at the end of the file.
  bool TextByte(std::uint64_t pos, std::uint8_t* b) {
    if (pos >= block_start_ && pos < block_start_ + block_len_) {
      *b = block_[static_cast<std::size_t>(pos - block_start_)];
      return true;
    }
    return FillTextBlock(pos, b);
  }
  // Reads the block of text at pos; false when nothing is there.
  bool FillTextBlock(std::uint64_t pos, std::uint8_t* b);
  // GetChar without the virtual call, for GetString.
  char NextTextChar() {
    std::uint8_t b = 0;
    if (!open_ || composing_ || text_pos_ >= text_end_ || !TextByte(text_pos_, &b) || b == 0) {
      eot_ = true;
      return 0;
    }
    ++text_pos_;
    return static_cast<char>(b);
  }
  // ReadWrappedLine's view of the text: NextTextChar without a virtual call.
  struct TextCursor {
    FidoMsgBase& base;
    std::uint32_t Pos() const { return static_cast<std::uint32_t>(base.text_pos_); }
    void SetPos(std::uint32_t pos) { base.text_pos_ = pos; }
    unsigned char Next() { return static_cast<unsigned char>(base.NextTextChar()); }
    bool AtEnd() const { return base.eot_; }
  };
  // GetString's common case at once: the rest of the line up to its CR lies in the block,
  // is shorter than max_len and holds no byte GetString drops or stops at. False when not
  // (nothing has moved then).
  bool WholeLineInBlock(std::uint16_t max_len, bool drop_space, std::string& line);
  // Marks the message files present from a fresh read of the directory.
  void ScanDirectory();
  void WriteText(const char* data, std::size_t n);
  // The netmail address kludges not written yet, once the addresses are known.
  void WritePendingKludges();
  std::uint16_t FinishStore();

  SharedFiles& files_;
  FidoAreaOptions options_;
  std::string dir_;       // as given (door or host path)
  std::string host_dir_;  // the directory on disk
  FidoNumberMap map_;
  std::uint32_t current_ = 0;
  std::uint16_t error_ = 0;

  BufferedFile file_;
  bool open_ = false;             // a message (or temporary) file is open
  bool header_writable_ = false;  // it holds a whole header (damaged short files are not patched)
  bool composing_ = false;        // the open file is the temporary file of a new message
  std::string temp_path_;
  std::string open_path_;  // the stored message file that is open
  FidoHeader header_;

  std::uint64_t text_pos_ = fido::kTextOffset;
  std::uint64_t text_end_ = fido::kTextOffset;
  bool eot_ = false;
  std::vector<std::uint8_t> block_;  // file bytes from block_start_ on
  std::uint64_t block_start_ = 0;
  std::size_t block_len_ = 0;
  std::uint64_t block_clean_end_ = 0;  // no NUL, LF or soft CR in the block before it

  NetAddress orig_;
  NetAddress dest_;
  std::string date_text_;
  std::string time_text_;
  MailType mail_type_ = MailType::kLocal;
  bool orig_set_ = false, dest_set_ = false;
  bool intl_written_ = false, fmpt_written_ = false, topt_written_ = false;
  char last_text_byte_ = 0;

  std::string search_name_;
  std::string search_alias_;
};

}  // namespace plim
