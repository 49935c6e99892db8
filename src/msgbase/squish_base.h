// SquishBase: a MessageBase over a Squish message base (<base>.sqd, .sqi, .sql; the bytes
// are described in squish_format.h and squish_msg_header.h), shared with the BBS, tossers
// and other nodes while it is open.
//
// Reading walks the index kept in memory (grown as needed, bounded by the files' real
// sizes); an index record whose offset lies inside the base header or whose frame is not a
// message frame (another writer's record or frame in the making) is skipped. Texts are read
// whole; the control information in front of the text is skipped by the text reads.
//
// Kludges are kept as the BBS and tossers keep them: WriteKludgeLine adds to the new
// message's control information ("\x01MSGID: ...\x01PID: ..." and a NUL, clen bytes in
// front of the text), and a netmail message (SetMailType) gets its INTL, FMPT and TOPT
// kludges there from its addresses.
//
// Storing takes the write lock on byte 0 of the .sqd (retried 150 times 100 ms apart), sees
// the header and index as others left them, places the frame (a free frame strictly longer
// than needed, else at end_frame), links it, purges, writes the base header and only the
// index records this object changed, and releases the lock at once.
//
// A store is refused (1001, nothing written, LastErrorText says why) when the header
// contradicts the files: more messages counted than the index holds, end_frame outside
// the data file, a chain end outside the frames, or a next message number not above the
// last one.
//
// Result codes: 0 success; 100 the index file cannot be opened; 1001 the base header is
// damaged (length above 356 or too short for its fields, or contradicting the files) or a
// frame to be changed is not a frame; 176 CreateMsgBase on an open base; 5 the lock could not be had; 999 no
// index; 300 the index file cannot be written; otherwise the file layer's DOS code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/shared_file.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_format.h"
#include "msgbase/squish_msg_header.h"
#include "msgbase/squish_read_window.h"

namespace plim {

namespace squish_error {
inline constexpr std::uint16_t kNoIndexFile = 100;
inline constexpr std::uint16_t kDamaged = 1001;
inline constexpr std::uint16_t kOpen = 176;
inline constexpr std::uint16_t kNotLocked = 5;
inline constexpr std::uint16_t kNoIndex = 999;
inline constexpr std::uint16_t kIndexWrite = 300;
}  // namespace squish_error

class SquishBase : public MessageBase {
 public:
  // `files` (and its clock, used for the lock's waits and the arrival date) must outlive
  // the object.
  explicit SquishBase(SharedFiles& files);
  ~SquishBase() override;
  SquishBase(const SquishBase&) = delete;
  SquishBase& operator=(const SquishBase&) = delete;

  // The code of the last failing operation (0 when none).
  std::uint16_t LastError() const { return last_error_; }
  std::string LastErrorText() override { return error_text_; }
  // The base path without extension, as SetMsgPath made it (a host path).
  const std::string& path() const { return path_; }

  void SetMsgPath(const std::string& path) override;
  std::uint16_t OpenMsgBase() override;
  std::uint16_t CloseMsgBase() override;
  std::uint16_t CreateMsgBase(std::uint16_t max_msgs, std::uint16_t keep_days) override;
  bool MsgBaseExists() override;
  std::uint32_t GetMsgOrdinal() override { return position_; }
  void RewindText() override;
  bool UnlockMsgBase() override;
  std::uint32_t GetHighMsgNum() override { return header_.uid - 1; }
  std::uint32_t GetMsgCount() override;
  void SetKillSent(bool v) override { SetAttr(msgattr::kKillSent, v); }
  void StartNewMsg() override;
  void SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) override;
  bool LockMsgBase() override;
  std::uint32_t GetLastRead(std::uint32_t user_index) override;
  void ReadHeader() override;
  void FirstForUser(const std::string& name, const std::string& alias) override;
  bool ForUserFound() override { return position_ >= 1 && position_ <= index_.size(); }
  bool IsKillSent() override { return HasAttr(msgattr::kKillSent); }
  void SetNextReply(std::uint32_t n) override { msg_.replies[0] = n; }
  void RewriteHeader() override;
  void SetFileAttach(bool v) override { SetAttr(msgattr::kFileAttach, v); }
  void SetFileRequest(bool v) override { SetAttr(msgattr::kFileRequest, v); }
  std::uint32_t GetNextReply() override { return msg_.replies[0]; }
  void SetReceiptRequest(bool v) override { SetAttr(msgattr::kReceiptRequest, v); }
  void SetReceipt(bool v) override { SetAttr(msgattr::kReceipt, v); }
  void NextForUser() override;
  std::uint32_t GetTextPos() override { return text_pos_; }
  void SetTextPos(std::uint32_t pos) override { text_pos_ = pos; }
  void SetAuditRequest(bool v) override { SetAttr(msgattr::kAuditRequest, v); }
  std::string GetString(std::uint16_t max_len) override;
  std::uint32_t GetMsgNum() override;
  void SetPosition(std::uint32_t msg_num) override { SeekFirst(msg_num); }
  void SeekPrior() override;
  void SeekFirst(std::uint32_t msg_num) override;
  std::uint16_t WriteMsg() override;
  bool IsFileAttach() override { return HasAttr(msgattr::kFileAttach); }
  bool IsFileRequest() override { return HasAttr(msgattr::kFileRequest); }
  std::uint32_t GetPosition() override { return GetMsgNum(); }
  bool SeekFound() override;
  void DeleteMsg() override;
  void SetDest(const NetAddress& a) override { msg_.dest = a; }
  void SetOrig(const NetAddress& a) override { msg_.orig = a; }
  void SetFrom(const std::string& s) override;
  void SetSubj(const std::string& s) override;
  void SetReplyTo(std::uint32_t n) override { msg_.replyto = n; }
  void WriteString(const std::string& s) override {
    text_.insert(text_.end(), s.begin(), s.end());
    text_clean_end_ = 0;
  }
  bool IsReceiptRequest() override { return HasAttr(msgattr::kReceiptRequest); }
  bool IsReceipt() override { return HasAttr(msgattr::kReceipt); }
  void SeekNext() override;
  void SetLocal(bool v) override { SetAttr(msgattr::kLocal, v); }
  void SetCrash(bool v) override { SetAttr(msgattr::kCrash, v); }
  bool IsAuditRequest() override { return HasAttr(msgattr::kAuditRequest); }
  void SetPrivate(bool v) override { SetAttr(msgattr::kPrivate, v); }
  std::uint32_t GetReplyTo() override { return msg_.replyto; }
  bool IsExportPending() override { return !HasAttr(msgattr::kScanned); }
  void SetSent(bool v) override { SetAttr(msgattr::kSent, v); }
  void SetTo(const std::string& s) override;
  void SetDate(const std::string& mm_dd_yy) override { date_text_ = mm_dd_yy.substr(0, 8); }
  void SetTime(const std::string& hh_mm) override { time_text_ = hh_mm.substr(0, 8); }
  void SetReceived(bool v) override { SetAttr(msgattr::kReceived, v); }
  std::string GetFrom() override;
  std::string GetSubj() override;
  std::string GetTime() override;
  void GetOrig(NetAddress& a) override { a = msg_.orig; }
  void GetDest(NetAddress& a) override { a = msg_.dest; }
  bool IsCrash() override { return HasAttr(msgattr::kCrash); }
  void SetExportPending(bool v) override { SetAttr(msgattr::kScanned, !v); }
  void WriteChar(char c) override {
    text_.push_back(static_cast<std::uint8_t>(c));
    text_clean_end_ = 0;
  }
  void WriteKludgeLine(const std::string& s) override;
  void SetMailType(MailType t) override { mail_type_ = t; }
  bool ReadHeaderOf(std::uint32_t msg_num) override;
  std::string GetKludge(std::string_view keyword) override;
  // The control information of the current message (up to its NUL), read with its text.
  std::string ControlInfo() override;
  char GetChar() override;
  void ReadRemainingText(std::string& out) override;
  std::string GetDate() override;
  bool IsLocal() override { return HasAttr(msgattr::kLocal); }
  bool IsSent() override { return HasAttr(msgattr::kSent); }
  bool IsPrivate() override { return HasAttr(msgattr::kPrivate); }
  bool IsReceived() override { return HasAttr(msgattr::kReceived); }
  std::string GetTo() override;
  bool EndOfText() override;

  // The frame and message header of the current (or new) message, as held in memory.
  const SquishFrameHeader& frame_header() const { return frame_; }
  const SquishMsgHeader& msg_header() const { return msg_; }

 private:
  struct FreeFrame {
    std::uint32_t ofs;
    std::uint32_t length;
  };

  bool IsOpen() const { return data_.is_open() && index_file_.is_open(); }
  bool HasAttr(std::uint32_t mask) const { return (msg_.attr & mask) != 0; }
  void SetAttr(std::uint32_t mask, bool on) {
    if (on)
      msg_.attr |= mask;
    else
      msg_.attr &= ~mask;
  }
  std::uint16_t Fail(std::uint16_t code) { return last_error_ = code; }
  std::uint32_t FrameHeaderLength() const { return header_.sz_sqhdr; }

  // Base header and index.
  std::uint16_t ReadBaseHeader();
  std::uint16_t WriteBaseHeader();
  std::uint16_t ReadIndex();
  std::uint16_t WriteChangedIndex();
  std::uint16_t FreshIndexUnderLock();
  bool IndexRecordPlausible(const SquishIndexRecord& r) const;
  std::uint16_t TakeLock();
  void MarkIndexChanged(std::size_t from, std::size_t to);

  // Frames.
  std::uint16_t ReadFrameHeader(std::uint32_t ofs, SquishFrameHeader* f);
  std::uint16_t WriteFrameHeader(std::uint32_t ofs, const SquishFrameHeader& f);
  bool FrameFits(std::uint32_t ofs, const SquishFrameHeader& f) const;
  std::uint16_t UnlinkFrame(const SquishFrameHeader& f, std::uint32_t* head, std::uint32_t* tail);
  void LoadFreeFrames();
  // A free frame strictly longer than `need` (the smallest), checked on disk; nothing is
  // written. False when there is none.
  bool ChooseFreeFrame(std::uint32_t need, std::uint32_t* ofs, SquishFrameHeader* frame);
  // Links the base's last frame (`last`, read) to `ofs`; nothing in an empty base.
  std::uint16_t LinkLast(SquishFrameHeader& last, std::uint32_t ofs);
  std::uint16_t StoreNewMessage();
  std::string AddressKludges() const;
  // Why the base header (under the lock) contradicts its files, or nothing.
  std::optional<std::string> HeaderContradiction();
  std::uint16_t KillMsg(std::uint32_t umsgid);
  std::uint16_t KillAt(std::size_t pos);
  // Makes the frame at `ofs` (unlinked; `f` its header) the last of the free chain.
  std::uint16_t AppendToFreeChain(std::uint32_t ofs, SquishFrameHeader f);
  std::uint16_t ReclaimInterruptedFrame(SquishFrameHeader& last);
  std::uint16_t Purge();

  // Reading.
  bool ProbeMessage(std::size_t pos);
  void SkipNonMessagesForward();
  void SkipNonMessagesBackward();
  std::uint64_t DataSize();

  SharedFiles& files_;
  std::string path_;
  File data_;
  File index_file_;
  std::uint16_t last_error_ = 0;
  std::string error_text_;  // what a refused store found

  SquishBaseHeader header_;
  std::uint16_t header_length_ = kSquishDefaultHeaderLength;
  Bytes header_seen_;  // the header bytes as last read or written by this object
  bool locked_ = false;

  std::vector<SquishIndexRecord> index_;
  std::uint64_t index_file_size_seen_ = 0;
  std::size_t implausible_records_ = 0;
  std::set<std::size_t> changed_records_;  // positions to write back at unlock

  std::vector<FreeFrame> free_frames_;
  bool free_frames_loaded_ = false;

  std::uint32_t position_ = 0;  // 1-based index position; 0 = before the first
  std::uint32_t frame_ofs_ = 0;
  std::uint32_t frame_umsgid_ = 0;
  bool header_loaded_ = false;
  SquishFrameHeader frame_;
  SquishMsgHeader msg_;

  // The last frame probed by a seek, so ReadHeader need not read it again.
  std::uint32_t probed_ofs_ = 0;
  SquishFrameHeader probed_frame_;
  SquishMsgHeader probed_msg_;

  Bytes text_;
  std::uint32_t text_pos_ = 0;
  bool end_of_text_ = false;
  bool text_loaded_ = false;        // text_ holds the current message's (or the new) text
  std::size_t text_clean_end_ = 0;  // no NUL, LF or soft CR in text_ before it
  std::string date_text_;
  std::string time_text_;
  std::string control_;  // the new message's control information (kludges, no NUL)
  MailType mail_type_ = MailType::kLocal;

  std::string search_names_[2];
  std::uint32_t search_hashes_[2] = {0, 0};

  ReadWindow window_;
  std::uint64_t data_size_seen_ = 0;
};

}  // namespace plim
