// FidoMsgBase: reading a message's text, and composing and storing a new message.
#include <algorithm>
#include <cstring>

#include "msgbase/fido_date_text.h"
#include "msgbase/fido_kludge.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/fido_store.h"
#include "platform/dos_path.h"

namespace plim {
namespace {

// Longest line the kludge scan keeps (an address kludge is far shorter).
constexpr std::size_t kMaxKludgeLine = 255;
// The longest line GetString returns from a *.MSG text.
constexpr std::uint16_t kMaxLineLength = 254;

}  // namespace

void FidoMsgBase::ScanText(std::uint64_t file_size) {
  text_end_ = std::max<std::uint64_t>(file_size, fido::kTextOffset);
  // Only kludge lines (byte 1 first, after any LF or soft CR) are kept; the bytes of other
  // lines are passed over up to their CR.
  enum class Line { kStart, kKludge, kOther } state = Line::kStart;
  std::string kludge;
  // The text goes through the block, so a text of one block is read once for the scan
  // and the reading after it.
  block_len_ = 0;
  std::uint64_t pos = fido::kTextOffset;
  while (pos < text_end_) {
    std::size_t got = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), text_end_ - pos));
    if (!file_.Seek(pos) || !file_.Read(block_.data(), want, &got) || got == 0) {
      block_len_ = 0;
      text_end_ = pos;  // unreadable from here on: the text ends
      break;
    }
    block_start_ = pos;
    block_len_ = got;
    block_clean_end_ = pos + FirstDroppedByte(block_.data(), got);
    const std::uint8_t* data = block_.data();
    std::size_t end = got;
    if (const void* nul = std::memchr(data, 0, got)) {
      end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data);
      text_end_ = pos + end;
    }
    for (std::size_t i = 0; i < end; ++i) {
      const std::uint8_t b = data[i];
      if (state == Line::kOther) {
        const void* cr = std::memchr(data + i, '\r', end - i);
        if (!cr) break;
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - data);
        state = Line::kStart;
      } else if (b == '\r') {
        if (state == Line::kKludge) ApplyFidoKludgeLine(kludge, orig_, dest_);
        kludge.clear();
        state = Line::kStart;
      } else if (b != '\n' && b != 141) {
        if (state == Line::kStart) state = b == 1 ? Line::kKludge : Line::kOther;
        if (state == Line::kKludge && kludge.size() < kMaxKludgeLine) kludge.push_back(static_cast<char>(b));
      }
    }
    pos += got;
  }
  if (state == Line::kKludge) ApplyFidoKludgeLine(kludge, orig_, dest_);
}

bool FidoMsgBase::FillTextBlock(std::uint64_t pos, std::uint8_t* b) {
  std::size_t got = 0;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), text_end_ - pos));
  if (pos >= text_end_ || !file_.Seek(pos) || !file_.Read(block_.data(), want, &got) || got == 0) {
    block_len_ = 0;
    return false;
  }
  block_start_ = pos;
  block_len_ = got;
  block_clean_end_ = pos + FirstDroppedByte(block_.data(), got);
  *b = block_[0];
  return true;
}

void FidoMsgBase::RewindText() {
  text_pos_ = fido::kTextOffset;
  eot_ = false;
  was_wrap_ = false;
}

char FidoMsgBase::GetChar() {
  return NextTextChar();
}

bool FidoMsgBase::WholeLineInBlock(std::uint16_t max_len, bool drop_space, std::string& line) {
  if (!open_ || composing_ || text_pos_ < block_start_) return false;
  const std::uint64_t limit = std::min<std::uint64_t>(block_start_ + block_len_, text_end_);
  if (text_pos_ >= limit) return false;
  const std::size_t clean =
      block_clean_end_ > text_pos_ ? static_cast<std::size_t>(block_clean_end_ - text_pos_) : 0;
  std::size_t consumed = 0;
  if (!WholeLineBeforeCr(block_.data() + (text_pos_ - block_start_),
                         static_cast<std::size_t>(limit - text_pos_), clean, max_len, drop_space, line,
                         &consumed))
    return false;
  text_pos_ += consumed;
  return true;
}

void FidoMsgBase::ReadRemainingText(std::string& out) {
  std::uint8_t first = 0;
  while (open_ && !composing_ && text_pos_ < text_end_ && TextByte(text_pos_, &first)) {
    const std::uint64_t limit = std::min<std::uint64_t>(block_start_ + block_len_, text_end_);
    const char* p = reinterpret_cast<const char*>(block_.data()) + (text_pos_ - block_start_);
    const std::size_t n = static_cast<std::size_t>(limit - text_pos_);
    // A NUL ends the text where GetChar would stop.
    const void* nul = std::memchr(p, 0, n);
    const std::size_t take = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : n;
    out.append(p, take);
    text_pos_ += take;
    if (nul) break;
  }
  eot_ = true;
}

std::string FidoMsgBase::GetString(std::uint16_t max_len) {
  // 0 would never advance; the line is at most 254 bytes either way.
  if (max_len == 0 || max_len > kMaxLineLength) max_len = kMaxLineLength;
  if (eot_) return {};
  if (std::string whole; WholeLineInBlock(max_len, was_wrap_, whole)) {
    was_wrap_ = false;
    return whole;
  }
  TextCursor cursor{*this};
  return ReadWrappedLine(cursor, max_len, was_wrap_);
}

void FidoMsgBase::StartNewMsg() {
  CloseMessage();
  error_ = 0;
  header_ = FidoHeader{};
  text_pos_ = text_end_ = fido::kTextOffset;
  eot_ = false;
  orig_ = dest_ = NetAddress{};
  orig_set_ = dest_set_ = false;
  intl_written_ = fmpt_written_ = topt_written_ = false;
  last_text_byte_ = 0;
  date_text_.clear();
  time_text_.clear();
  mail_type_ = MailType::kLocal;
  std::string temp = host_dir_.empty() ? std::string() : files_.TempFileName(host_dir_);
  if (temp.empty()) {
    error_ = fido_error::kNoTempName;
    return;
  }
  if (!file_.OpenExisting(temp, OpenMode::kReadWrite)) {
    (void)files_.file_system().RemoveFile(temp);
    error_ = fido_error::kCannotOpenTemp;
    return;
  }
  // The new message file is as private as the area's other messages, before it holds text.
  const std::uint32_t newest = map_.High(1);
  files_.MatchPermissions(temp, newest == 0 ? std::string() : MessagePath(newest));
  temp_path_ = temp;
  open_ = composing_ = header_writable_ = true;
  const std::uint8_t zeros[fido::kHeaderSize] = {};
  PutHeaderBytes(0, zeros, sizeof zeros);
}

void FidoMsgBase::WriteText(const char* data, std::size_t n) {
  if (!open_ || !composing_ || n == 0) return;
  if (!file_.Seek(text_pos_) || !file_.Write(data, n)) return;
  text_pos_ += n;
  last_text_byte_ = data[n - 1];
}

void FidoMsgBase::WritePendingKludges() {
  if (!composing_ || mail_type_ != MailType::kNetmail) return;
  std::string lines;
  if (!intl_written_ && orig_set_ && dest_set_ && (orig_.zone != 0 || dest_.zone != 0)) {
    NetAddress d = dest_, o = orig_;
    if (d.zone == 0) d.zone = options_.default_zone;
    if (o.zone == 0) o.zone = options_.default_zone;
    lines += FidoIntlLine(d, o);
    intl_written_ = true;
  }
  if (!fmpt_written_ && orig_set_ && orig_.point != 0) {
    lines += FidoPointLine("FMPT", orig_.point);
    fmpt_written_ = true;
  }
  if (!topt_written_ && dest_set_ && dest_.point != 0) {
    lines += FidoPointLine("TOPT", dest_.point);
    topt_written_ = true;
  }
  if (lines.empty()) return;
  // A kludge starts its own line.
  if (text_pos_ > fido::kTextOffset && last_text_byte_ != '\r') lines.insert(lines.begin(), '\r');
  WriteText(lines.data(), lines.size());
}

void FidoMsgBase::WriteChar(char c) {
  WritePendingKludges();
  WriteText(&c, 1);
}

void FidoMsgBase::WriteString(const std::string& s) {
  WritePendingKludges();
  WriteText(s.data(), s.size());
}

std::uint16_t FidoMsgBase::WriteMsg() {
  if (!composing_ || !file_.is_open()) return error_ != 0 ? error_ : fido_error::kNoTempName;
  WritePendingKludges();
  const char nul = 0;
  if (file_.Seek(text_pos_)) (void)file_.Write(&nul, 1);
  // Both stored dates: the DOS date word first, then the time word.
  const FidoStamp written = FidoStampOf(DateTimeOfFidoTexts(date_text_, time_text_));
  const WallTime now = files_.clock().Now();
  const FidoStamp arrived = FidoStampOf(
      DateTimeRec{static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                  static_cast<std::uint16_t>(now.day), static_cast<std::uint16_t>(now.hour),
                  static_cast<std::uint16_t>(now.minute), static_cast<std::uint16_t>(now.second)});
  header_.written = written;
  header_.arrived = arrived;
  PutHeaderWord(fido::kDateWrittenOffset, written.date);
  PutHeaderWord(fido::kDateWrittenOffset + 2, written.time);
  PutHeaderWord(fido::kDateArrivedOffset, arrived.date);
  PutHeaderWord(fido::kDateArrivedOffset + 2, arrived.time);
  const bool flushed = file_.Close();
  open_ = false;
  if (!flushed) {
    CloseMessage();  // deletes the temporary file
    return error_ = fido_error::kStoreFailed;
  }
  return FinishStore();
}

std::uint16_t FidoMsgBase::FinishStore() {
  const std::uint32_t low = LowestNumber();
  std::uint32_t n = std::max(map_.High(1) + 1, low);
  std::string why;
  std::uint16_t result = 0;
  for (;;) {
    if (n > FidoNumberMap::kMaxNumber) {
      result = fido_error::kAreaFull;
      break;
    }
    // The map knows every case variant seen by the last scan; the probes catch the
    // upper-case names of programs that stored since.
    const std::string target = JoinPath(host_dir_, FidoFileNameOf(n));
    const std::string stem = JoinPath(host_dir_, std::to_string(n));
    FidoStoreResult r = FidoStoreResult::kTaken;
    if (!map_.Present(n) && !ExactFileExists(files_.file_system(), stem + ".MSG") &&
        !ExactFileExists(files_.file_system(), stem + ".Msg"))
      r = StoreFileExclusive(files_.file_system(), temp_path_, target, &why);
    if (r == FidoStoreResult::kStored) {
      map_.Mark(n);
      current_ = n;
      composing_ = false;  // the temporary name is gone
      break;
    }
    if (r == FidoStoreResult::kFailed) {
      result = fido_error::kStoreFailed;
      break;
    }
    // Another program stored that number meanwhile: learn what is there and move on.
    ScanDirectory();
    n = std::max({map_.High(1) + 1, n + 1, low});
  }
  CloseMessage();
  error_ = result;
  return result;
}

}  // namespace plim
