// SquishBase: composing and storing, free frames, deletion, purge and header rewrites.
// Every change to the files happens under the lock on byte 0 of the .sqd. A new message's
// frame, index record and base header are written by the store itself; other changes to
// the base header and the index records this object changed are written back at unlock.
#include "msgbase/squish_base.h"

#include <algorithm>
#include <set>

#include "common/date_time.h"
#include "common/text_convert.h"
#include "platform/dos_path.h"

namespace plim {
namespace {

constexpr std::size_t kFreeFrameTableSize = 500;

int TwoDigits(const std::string& s, std::size_t at) {
  return at < s.size() ? TextToInt(s.substr(at, 2)) : 0;
}

std::uint16_t Clamp16(int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF)); }

}  // namespace

std::uint16_t SquishBase::CreateMsgBase(std::uint16_t max_msgs, std::uint16_t keep_days) {
  if (data_.is_open()) return Fail(squish_error::kOpen);
  std::string dir = DirName(path_);
  if (!dir.empty()) files_.MakePath(dir);
  std::string data_name = SquishDataPath(path_);
  // An existing base keeps its header: writing a fresh one would orphan every message.
  if (files_.FileSizeOf(data_name) <= 0) {
    SquishBaseHeader h = NewSquishBaseHeader(path_, max_msgs, keep_days);
    std::uint16_t rc = files_.WriteFileAt(data_name, h.raw.data(), h.raw.size(), 0);
    if (rc != 0) return Fail(rc);
  }
  std::uint16_t rc = files_.CreateFileWith(SquishIndexPath(path_), nullptr, 0);
  if (rc != 0) return Fail(rc);
  rc = files_.CreateFileWith(SquishLastReadPath(path_), nullptr, 0);
  if (rc != 0) return Fail(rc);
  return 0;
}

void SquishBase::StartNewMsg() {
  msg_ = SquishMsgHeader{};
  frame_ = SquishFrameHeader{};
  header_loaded_ = false;
  text_.clear();
  text_pos_ = 0;
  end_of_text_ = false;
  text_loaded_ = true;
  date_text_.clear();
  time_text_.clear();
  control_.clear();
  mail_type_ = MailType::kLocal;
}

void SquishBase::WriteKludgeLine(const std::string& s) {
  std::string line = s;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
  if (line.empty()) return;
  if (line[0] != '\x01') line.insert(line.begin(), '\x01');
  control_ += line;
}

// A netmail message carries its zones and points as kludges too, as tossers expect
// (unless the writer gave them itself).
std::string SquishBase::AddressKludges() const {
  if (mail_type_ != MailType::kNetmail) return {};
  std::string k;
  if (control_.find("\x01INTL ") == std::string::npos && msg_.orig.zone != 0 && msg_.dest.zone != 0)
    k += "\x01INTL " + AddrToTextNoPoint(msg_.dest) + " " + AddrToTextNoPoint(msg_.orig);
  if (control_.find("\x01" "FMPT ") == std::string::npos && msg_.orig.point != 0)
    k += "\x01" "FMPT " + std::to_string(msg_.orig.point);
  if (control_.find("\x01TOPT ") == std::string::npos && msg_.dest.point != 0)
    k += "\x01TOPT " + std::to_string(msg_.dest.point);
  return k;
}

std::uint16_t SquishBase::ReadFrameHeader(std::uint32_t ofs, SquishFrameHeader* f) {
  std::uint8_t raw[kSquishFrameHeaderLength];
  std::size_t got = 0;
  if (!files_.ReadWithRetry(data_, ofs, raw, sizeof raw, &got)) return Fail(files_.LastFileError());
  if (got < sizeof raw) return Fail(file_error::kShortRead);
  *f = DecodeSquishFrameHeader(raw);
  return 0;
}

std::uint16_t SquishBase::WriteFrameHeader(std::uint32_t ofs, const SquishFrameHeader& f) {
  ByteWriter w;
  EncodeSquishFrameHeader(f, w);
  window_.Invalidate();
  probed_ofs_ = 0;
  if (!files_.WriteWithRetry(data_, ofs, w.bytes().data(), w.size())) return Fail(files_.LastFileError());
  return 0;
}

bool SquishBase::FrameFits(std::uint32_t ofs, const SquishFrameHeader& f) const {
  return ofs >= header_length_ &&
         std::uint64_t{ofs} + FrameHeaderLength() + f.frame_length <= header_.end_frame;
}

std::uint16_t SquishBase::UnlinkFrame(const SquishFrameHeader& f, std::uint32_t* head, std::uint32_t* tail) {
  // Both neighbours are read and checked before either is rewritten, so a damaged chain
  // is refused without a half-done unlink.
  SquishFrameHeader prev;
  SquishFrameHeader next;
  if (f.prev != 0) {
    if (std::uint16_t rc = ReadFrameHeader(f.prev, &prev)) return rc;
    if (prev.id != kSquishFrameId) return Fail(squish_error::kDamaged);
  }
  if (f.next != 0) {
    if (std::uint16_t rc = ReadFrameHeader(f.next, &next)) return rc;
    if (next.id != kSquishFrameId) return Fail(squish_error::kDamaged);
  }
  if (f.prev != 0) {
    prev.next = f.next;
    if (std::uint16_t rc = WriteFrameHeader(f.prev, prev)) return rc;
  } else {
    *head = f.next;
  }
  if (f.next != 0) {
    // The neighbours may be one frame (a chain that loops); read it again after the write.
    if (f.next == f.prev) next = prev;
    next.prev = f.prev;
    if (std::uint16_t rc = WriteFrameHeader(f.next, next)) return rc;
  } else {
    *tail = f.prev;
  }
  return 0;
}

void SquishBase::LoadFreeFrames() {
  free_frames_.clear();
  std::set<std::uint32_t> seen;  // a chain that loops ends where it comes back
  std::uint32_t ofs = header_.free_frame;
  while (ofs != 0 && free_frames_.size() < kFreeFrameTableSize && seen.insert(ofs).second) {
    SquishFrameHeader f;
    if (ReadFrameHeader(ofs, &f) != 0 || f.id != kSquishFrameId || f.frame_type != kSquishFrameFree ||
        !FrameFits(ofs, f)) {
      break;
    }
    free_frames_.push_back({ofs, f.frame_length});
    ofs = f.next;
  }
  free_frames_loaded_ = true;
}

std::uint16_t SquishBase::FindFreeFrame(std::uint32_t need, std::uint32_t* ofs, std::uint32_t* length) {
  if (!free_frames_loaded_) LoadFreeFrames();
  for (;;) {
    // The smallest frame strictly longer than the need; the first of equals wins.
    auto best = free_frames_.end();
    for (auto it = free_frames_.begin(); it != free_frames_.end(); ++it) {
      if (it->length > need && (best == free_frames_.end() || it->length < best->length)) best = it;
    }
    if (best == free_frames_.end()) {
      *length = 0;
      return 0;
    }
    FreeFrame chosen = *best;
    free_frames_.erase(best);
    SquishFrameHeader f;
    if (ReadFrameHeader(chosen.ofs, &f) != 0 || f.id != kSquishFrameId || f.frame_type != kSquishFrameFree ||
        f.frame_length != chosen.length || !FrameFits(chosen.ofs, f)) {
      continue;  // the table was stale about this one; it is not used
    }
    std::uint16_t rc = UnlinkFrame(f, &header_.free_frame, &header_.last_free_frame);
    if (rc == squish_error::kDamaged) continue;  // a broken free chain: append instead
    if (rc != 0) return rc;
    *ofs = chosen.ofs;
    *length = f.frame_length;
    return 0;
  }
}

std::uint16_t SquishBase::WriteMsg() {
  // The written date from the texts MM-DD-YY and HH:MM; seconds are 00.
  int yy = TwoDigits(date_text_, 6);
  DateTimeRec written;
  written.year = Clamp16(yy > 79 ? 1900 + yy : 2000 + yy);
  written.month = Clamp16(TwoDigits(date_text_, 0));
  written.day = Clamp16(TwoDigits(date_text_, 3));
  written.hour = Clamp16(TwoDigits(time_text_, 0));
  written.minute = Clamp16(TwoDigits(time_text_, 3));
  std::string ftsc = FormatDate(written, "DD NNN YY  ") + time_text_.substr(0, 5) + ":00";
  msg_.ftsc_date.fill(0);
  StringToField(ftsc, msg_.ftsc_date.size(), msg_.ftsc_date.data());
  msg_.date_written = SwapDateHalves(PackDosDateTime(written));
  WallTime now = files_.clock().Now();
  DateTimeRec arrived{Clamp16(now.year), Clamp16(now.month), Clamp16(now.day),
                      Clamp16(now.hour), Clamp16(now.minute), Clamp16(now.second)};
  msg_.date_arrived = SwapDateHalves(PackDosDateTime(arrived));

  bool took = !locked_;
  if (took && !LockMsgBase()) return Fail(squish_error::kNotLocked);
  std::uint16_t rc = StoreNewMessage();
  if (took) UnlockMsgBase();
  return rc;
}

std::uint16_t SquishBase::StoreNewMessage() {
  // The control information is stored with its NUL, as the BBS and tossers store it.
  const std::string control = AddressKludges() + control_;
  const std::uint64_t clen = control.empty() ? 0 : control.size() + 1;
  const std::uint64_t need64 = clen + text_.size() + 1 + std::uint64_t{kSquishMsgHeaderLength};
  if (need64 > 0x7FFFFFFFu) return Fail(squish_error::kDamaged);
  const std::uint32_t need = static_cast<std::uint32_t>(need64);

  // The frame that will point to the new one must be a frame; check before anything moves.
  SquishFrameHeader last;
  if (header_.last_frame != 0) {
    if (std::uint16_t rc = ReadFrameHeader(header_.last_frame, &last)) return rc;
    if (last.id != kSquishFrameId) return Fail(squish_error::kDamaged);
  }

  std::uint32_t ofs = 0;
  std::uint32_t length = 0;
  if (std::uint16_t rc = FindFreeFrame(need, &ofs, &length)) return rc;
  const bool append = length == 0;
  if (append) {
    // end_frame is trusted only inside the real file: a damaged one must neither overwrite
    // the base header nor make the file grow a hole of gigabytes.
    std::uint64_t end = header_.end_frame;
    const std::uint64_t size = DataSize();
    if (end < header_length_ || end > size) end = std::max<std::uint64_t>(header_length_, size);
    if (end + FrameHeaderLength() + need > 0xFFFFFFFFu) return Fail(squish_error::kDamaged);
    ofs = static_cast<std::uint32_t>(end);
    length = need;
  }

  frame_ = SquishFrameHeader{};
  frame_.prev = header_.last_frame;
  frame_.frame_length = length;
  frame_.msg_length = need;
  frame_.clen = static_cast<std::uint32_t>(clen);

  // The whole frame is written first: until the chain, the index and the base header point
  // at it, a failure leaves only unused bytes and the base as it was.
  ByteWriter w;
  EncodeSquishFrameHeader(frame_, w);
  w.Zeros(FrameHeaderLength() - kSquishFrameHeaderLength);
  EncodeSquishMsgHeader(msg_, w);
  Bytes block = w.Take();
  if (clen != 0) {
    block.insert(block.end(), control.begin(), control.end());
    block.push_back(0);
  }
  block.insert(block.end(), text_.begin(), text_.end());
  block.push_back(0);
  window_.Invalidate();
  probed_ofs_ = 0;
  if (!files_.WriteWithRetry(data_, ofs, block.data(), block.size())) return Fail(files_.LastFileError());

  // The rest is ordered so that a process killed between two writes leaves a base that
  // reads as before: first end_frame covers the new frame (the next store appends behind
  // it), then its index record goes past num_msg (which nothing reads), then the previous
  // frame links to it, and at once the base header counts it.
  if (append) {
    header_.end_frame = ofs + FrameHeaderLength() + length;
    if (std::uint16_t rc = WriteBaseHeader()) return rc;
  }
  index_.push_back({ofs, header_.uid, SquishHash(GetTo())});
  MarkIndexChanged(index_.size() - 1, index_.size());
  if (std::uint16_t rc = WriteChangedIndex()) return rc;

  if (header_.last_frame != 0) {
    last.next = ofs;
    if (std::uint16_t rc = WriteFrameHeader(header_.last_frame, last)) return rc;
  } else {
    header_.begin_frame = ofs;
  }
  header_.last_frame = ofs;
  header_.num_msg = static_cast<std::uint32_t>(index_.size());
  header_.high_msg = header_.num_msg;
  header_.uid += 1;
  if (std::uint16_t rc = WriteBaseHeader()) return rc;

  frame_ofs_ = ofs;
  frame_umsgid_ = index_.back().umsgid;
  header_loaded_ = true;
  Purge();
  position_ = static_cast<std::uint32_t>(index_.size());
  return 0;
}

std::uint16_t SquishBase::KillAt(std::size_t pos) {
  const SquishIndexRecord rec = index_[pos];
  SquishFrameHeader f;
  if (!IndexRecordPlausible(rec)) return Fail(squish_error::kDamaged);
  if (std::uint16_t rc = ReadFrameHeader(rec.ofs, &f)) return rc;
  if (f.id != kSquishFrameId || f.frame_type != kSquishFrameMessage) return Fail(squish_error::kDamaged);
  SquishFrameHeader old_last_free;
  bool free_chain_empty = header_.free_frame == 0 || header_.last_free_frame == 0;
  if (!free_chain_empty) {
    if (std::uint16_t rc = ReadFrameHeader(header_.last_free_frame, &old_last_free)) return rc;
    if (old_last_free.id != kSquishFrameId) return Fail(squish_error::kDamaged);
  }

  if (std::uint16_t rc = UnlinkFrame(f, &header_.begin_frame, &header_.last_frame)) return rc;
  f.frame_type = kSquishFrameFree;
  if (free_chain_empty) {
    header_.free_frame = header_.last_free_frame = rec.ofs;
    f.prev = 0;
    f.next = 0;
  } else {
    // The old last free frame may be the one just unlinked's neighbour: read it again.
    if (std::uint16_t rc = ReadFrameHeader(header_.last_free_frame, &old_last_free)) return rc;
    f.next = 0;
    f.prev = header_.last_free_frame;
    old_last_free.next = rec.ofs;
    if (std::uint16_t rc = WriteFrameHeader(header_.last_free_frame, old_last_free)) return rc;
    header_.last_free_frame = rec.ofs;
  }
  if (std::uint16_t rc = WriteFrameHeader(rec.ofs, f)) return rc;
  if (free_frames_loaded_ && free_frames_.size() < kFreeFrameTableSize) {
    free_frames_.push_back({rec.ofs, f.frame_length});
  }

  std::size_t old_size = index_.size();
  index_.erase(index_.begin() + static_cast<std::ptrdiff_t>(pos));
  MarkIndexChanged(pos, old_size);  // the moved records and the blank left at the end
  header_.num_msg = static_cast<std::uint32_t>(index_.size());
  if (header_.high_msg > 0) header_.high_msg -= 1;
  if (position_ > index_.size()) position_ = static_cast<std::uint32_t>(index_.size());
  return 0;
}

std::uint16_t SquishBase::KillMsg(std::uint32_t umsgid) {
  bool took = !locked_;
  if (took && !LockMsgBase()) return Fail(squish_error::kNotLocked);
  std::uint16_t rc = FreshIndexUnderLock();
  if (rc == 0) {
    auto it = std::find_if(index_.begin(), index_.end(),
                           [&](const SquishIndexRecord& r) { return r.umsgid == umsgid && IndexRecordPlausible(r); });
    if (it != index_.end()) rc = KillAt(static_cast<std::size_t>(it - index_.begin()));
  }
  if (took) UnlockMsgBase();
  return rc;
}

void SquishBase::DeleteMsg() {
  if (header_loaded_) KillMsg(frame_umsgid_);
}

std::uint16_t SquishBase::Purge() {
  const std::uint32_t max = header_.max_msg;
  const std::uint32_t skip = header_.skip_msg;
  if (max == 0 || max <= skip || index_.size() <= max) return 0;
  bool took = !locked_;
  if (took && !LockMsgBase()) return Fail(squish_error::kNotLocked);
  std::uint16_t rc = FreshIndexUnderLock();
  // The oldest messages after the protected first skip_msg go.
  while (rc == 0 && index_.size() > max && index_.size() > skip) rc = KillAt(skip);
  if (took) UnlockMsgBase();
  return rc;
}

void SquishBase::RewriteHeader() {
  if (!header_loaded_) return;
  bool took = !locked_;
  if (took && !LockMsgBase()) {
    Fail(squish_error::kNotLocked);
    return;
  }
  FreshIndexUnderLock();
  // Only the message header is written: the frame header's links may have changed since it
  // was read (another writer appended after this frame), and ours would undo that.
  SquishFrameHeader on_disk;
  if (ReadFrameHeader(frame_ofs_, &on_disk) == 0 && on_disk.id == kSquishFrameId &&
      on_disk.frame_type == kSquishFrameMessage) {
    ByteWriter w;
    EncodeSquishMsgHeader(msg_, w);
    window_.Invalidate();
    probed_ofs_ = 0;
    if (!files_.WriteWithRetry(data_, std::uint64_t{frame_ofs_} + FrameHeaderLength(), w.bytes().data(),
                               w.size())) {
      Fail(files_.LastFileError());
    }
    for (std::size_t i = 0; i < index_.size(); ++i) {
      if (index_[i].ofs != frame_ofs_) continue;
      index_[i].hash = IsReceived() ? 0 : SquishHash(GetTo());
      MarkIndexChanged(i, i + 1);
      break;
    }
  } else {
    Fail(squish_error::kDamaged);
  }
  if (took) UnlockMsgBase();
}

}  // namespace plim
