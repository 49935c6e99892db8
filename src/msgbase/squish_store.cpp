// SquishBase: composing and storing, free frames, deletion, purge and header rewrites.
// Every change to the files happens under the lock on byte 0 of the .sqd. A new message's
// frame, index record and base header are written by the store itself; other changes to
// the base header and the index records this object changed are written back at unlock.
#include <algorithm>
#include <set>

#include "common/date_time.h"
#include "common/text_convert.h"
#include "msgbase/squish_base.h"
#include "platform/dos_path.h"

namespace plim {
namespace {

constexpr std::size_t kFreeFrameTableSize = 500;

int TwoDigits(const std::string& s, std::size_t at) {
  return at < s.size() ? TextToInt(s.substr(at, 2)) : 0;
}

std::uint16_t Clamp16(int v) {
  return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
}

}  // namespace

std::uint16_t SquishBase::CreateMsgBase(std::uint16_t max_msgs, std::uint16_t keep_days) {
  if (data_.is_open()) return Fail(squish_error::kOpen);
  std::string dir = DirName(path_);
  if (!dir.empty()) files_.MakePath(dir);
  std::string data_name = SquishDataPath(path_);
  // An existing base keeps its header: writing a fresh one would orphan every message.
  if (files_.FileSizeOf(data_name) <= 0) {
    const bool made = !files_.BaseFileExists(data_name);
    SquishBaseHeader h = NewSquishBaseHeader(path_, max_msgs, keep_days);
    std::uint16_t rc = files_.WriteFileAt(data_name, h.raw.data(), h.raw.size(), 0);
    if (rc != 0) return Fail(rc);
    if (made) files_.MatchPermissions(data_name, {});
  }
  // The other files of the base are as private as its data file.
  for (const std::string& name : {SquishIndexPath(path_), SquishLastReadPath(path_)}) {
    const bool made = !files_.BaseFileExists(name);
    std::uint16_t rc = files_.CreateFileWith(name, nullptr, 0);
    if (rc != 0) return Fail(rc);
    if (made) files_.MatchPermissions(name, data_name);
  }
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
  if (control_.find("\x01"
                    "FMPT ") == std::string::npos &&
      msg_.orig.point != 0)
    k += "\x01"
         "FMPT " +
         std::to_string(msg_.orig.point);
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
  free_frames_loaded_ = true;
  std::set<std::uint32_t> seen;  // a chain that loops ends where it comes back
  std::uint32_t ofs = header_.free_frame;
  std::uint32_t prev = 0;
  while (ofs != 0 && free_frames_.size() < kFreeFrameTableSize && seen.insert(ofs).second) {
    SquishFrameHeader f;
    if (ReadFrameHeader(ofs, &f) != 0 || f.id != kSquishFrameId || f.frame_type != kSquishFrameFree ||
        !FrameFits(ofs, f) || f.prev != prev) {
      // A free chain whose links disagree (another writer cut short while unlinking) is
      // left alone: taking a frame from it would spread the damage. Stores append.
      free_frames_.clear();
      return;
    }
    free_frames_.push_back({ofs, f.frame_length});
    prev = ofs;
    ofs = f.next;
  }
  if (ofs == 0 && prev != header_.last_free_frame) free_frames_.clear();
}

bool SquishBase::ChooseFreeFrame(std::uint32_t need, std::uint32_t* ofs, SquishFrameHeader* frame) {
  if (!free_frames_loaded_) LoadFreeFrames();
  for (;;) {
    // The smallest frame strictly longer than the need; the first of equals wins.
    auto best = free_frames_.end();
    for (auto it = free_frames_.begin(); it != free_frames_.end(); ++it) {
      if (it->length > need && (best == free_frames_.end() || it->length < best->length)) best = it;
    }
    if (best == free_frames_.end()) return false;
    FreeFrame chosen = *best;
    free_frames_.erase(best);
    SquishFrameHeader f;
    if (ReadFrameHeader(chosen.ofs, &f) != 0 || f.id != kSquishFrameId || f.frame_type != kSquishFrameFree ||
        f.frame_length != chosen.length || !FrameFits(chosen.ofs, f)) {
      continue;  // the table was stale about this one; it is not used
    }
    *ofs = chosen.ofs;
    *frame = f;
    return true;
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
  DateTimeRec arrived{Clamp16(now.year), Clamp16(now.month),  Clamp16(now.day),
                      Clamp16(now.hour), Clamp16(now.minute), Clamp16(now.second)};
  msg_.date_arrived = SwapDateHalves(PackDosDateTime(arrived));

  error_text_.clear();
  bool took = !locked_;
  if (took && !LockMsgBase()) return Fail(squish_error::kNotLocked);
  std::uint16_t rc = StoreNewMessage();
  if (took) UnlockMsgBase();
  return rc;
}

std::optional<std::string> SquishBase::HeaderContradiction() {
  const std::uint64_t size = DataSize();
  // Taking the lock has just looked at the index file's size.
  const std::uint64_t records = index_file_size_seen_ / kSquishIndexRecordLength;
  const SquishBaseHeader& h = header_;
  auto hex = [](std::uint32_t v) {
    static const char* d = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) s.push_back(d[(v >> shift) & 15]);
    return s;
  };
  if (h.num_msg > records) {
    return "the header counts " + std::to_string(h.num_msg) + " messages but the index holds " +
           std::to_string(records);
  }
  if (h.end_frame < header_length_ || h.end_frame > size) {
    return "end_frame " + hex(h.end_frame) + " lies outside the data file of " + std::to_string(size) +
           " bytes";
  }
  const std::pair<const char*, std::uint32_t> frames[] = {{"begin_frame", h.begin_frame},
                                                          {"last_frame", h.last_frame},
                                                          {"free_frame", h.free_frame},
                                                          {"last_free_frame", h.last_free_frame}};
  for (const auto& [name, ofs] : frames) {
    if (ofs != 0 && (ofs < header_length_ || std::uint64_t{ofs} + FrameHeaderLength() > h.end_frame))
      return std::string(name) + " " + hex(ofs) + " lies outside the frames";
  }
  if ((h.begin_frame == 0) != (h.last_frame == 0) || (h.num_msg != 0 && h.begin_frame == 0))
    return "the message chain and the count disagree (begin_frame " + hex(h.begin_frame) + ", last_frame " +
           hex(h.last_frame) + ", " + std::to_string(h.num_msg) + " messages)";
  // Numbers rise through the index: its last plausible record holds the highest.
  std::uint32_t highest = 0;
  for (auto it = index_.rbegin(); it != index_.rend(); ++it) {
    if (IndexRecordPlausible(*it)) {
      highest = it->umsgid;
      break;
    }
  }
  if (h.uid == 0 || h.uid <= highest)
    return "the next message number " + std::to_string(h.uid) + " is not above the last one, " +
           std::to_string(highest);
  return std::nullopt;
}

std::uint16_t SquishBase::StoreNewMessage() {
  // Nothing is written into a base whose header contradicts its files: a count beyond the
  // index or a frame outside the file would make every later store worse.
  if (std::optional<std::string> why = HeaderContradiction()) {
    error_text_ = path_ + ": " + *why;
    return Fail(squish_error::kDamaged);
  }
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
    if (std::uint16_t rc = ReclaimInterruptedFrame(last)) return rc;
  }

  // The writes come in an order that leaves, whenever the process is killed between two
  // of them, a base that reads as before and that the next store (ours or a tosser's) puts
  // right: only the last frame's link can point at a frame the header does not count, and
  // ReclaimInterruptedFrame (or the next append over it) deals with that frame.
  //   A free frame: the last frame links to it first (it is still free and on its chain),
  //   then it leaves the free chain (its neighbours, then the base header), then it is
  //   written as the message.
  //   An append: the frame is written at end_frame first (past what the header covers),
  //   then the last frame links to it.
  //   Both: then the index record past num_msg (which nothing reads), and last the base
  //   header in one write, with end_frame, last_frame, the count and the next number.
  std::uint32_t ofs = 0;
  SquishFrameHeader chosen;
  std::uint32_t length = 0;
  // A base without messages has no last frame to link from first: it appends.
  while (header_.last_frame != 0 && ChooseFreeFrame(need, &ofs, &chosen)) {
    if (std::uint16_t rc = LinkLast(last, ofs)) return rc;
    std::uint16_t rc = UnlinkFrame(chosen, &header_.free_frame, &header_.last_free_frame);
    if (rc == squish_error::kDamaged) continue;  // a broken free chain: another frame, or append
    if (rc == 0) rc = WriteBaseHeader();
    if (rc != 0) return rc;
    length = chosen.frame_length;
    break;
  }
  const bool append = length == 0;
  if (append) {
    if (std::uint64_t{header_.end_frame} + FrameHeaderLength() + need > 0xFFFFFFFFu)
      return Fail(squish_error::kDamaged);
    ofs = header_.end_frame;
    length = need;
  }

  frame_ = SquishFrameHeader{};
  frame_.prev = header_.last_frame;
  frame_.frame_length = length;
  frame_.msg_length = need;
  frame_.clen = static_cast<std::uint32_t>(clen);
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
  if (append) {
    if (std::uint16_t rc = LinkLast(last, ofs)) return rc;
  }

  index_.push_back({ofs, header_.uid, SquishHash(GetTo())});
  MarkIndexChanged(index_.size() - 1, index_.size());
  if (std::uint16_t rc = WriteChangedIndex()) return rc;

  if (header_.last_frame == 0) header_.begin_frame = ofs;
  if (append) header_.end_frame = ofs + FrameHeaderLength() + length;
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

std::uint16_t SquishBase::AppendToFreeChain(std::uint32_t ofs, SquishFrameHeader f) {
  f.frame_type = kSquishFrameFree;
  f.next = 0;
  if (header_.free_frame == 0 || header_.last_free_frame == 0) {
    header_.free_frame = header_.last_free_frame = ofs;
    f.prev = 0;
  } else {
    // The old last free frame may be the neighbour of a frame just unlinked: read it now.
    SquishFrameHeader old_last_free;
    if (std::uint16_t rc = ReadFrameHeader(header_.last_free_frame, &old_last_free)) return rc;
    if (old_last_free.id != kSquishFrameId) return Fail(squish_error::kDamaged);
    f.prev = header_.last_free_frame;
    old_last_free.next = ofs;
    if (std::uint16_t rc = WriteFrameHeader(header_.last_free_frame, old_last_free)) return rc;
    header_.last_free_frame = ofs;
  }
  if (std::uint16_t rc = WriteFrameHeader(ofs, f)) return rc;
  if (free_frames_loaded_ && free_frames_.size() < kFreeFrameTableSize)
    free_frames_.push_back({ofs, f.frame_length});
  return 0;
}

std::uint16_t SquishBase::LinkLast(SquishFrameHeader& last, std::uint32_t ofs) {
  if (header_.last_frame == 0) return 0;  // the new frame will be the first
  last.next = ofs;
  return WriteFrameHeader(header_.last_frame, last);
}

std::uint16_t SquishBase::ReclaimInterruptedFrame(SquishFrameHeader& last) {
  if (last.next == 0) return 0;
  // The last frame links on only when a store was cut between linking its frame and
  // counting it. Appended past end_frame, that frame is written over by this store; a free
  // frame it was taking lies inside the base and goes back to the free chain unless it is
  // still on it.
  const std::uint32_t ofs = last.next;
  last.next = 0;
  if (ofs >= header_.end_frame) return 0;
  SquishFrameHeader f;
  if (ReadFrameHeader(ofs, &f) != 0 || f.id != kSquishFrameId || !FrameFits(ofs, f)) return 0;
  if (f.frame_type == kSquishFrameFree) {
    // Still free: the store was cut before, or while, taking it off the free chain. Its
    // own links are the chain's; unlinking again finishes what was begun (rewriting a
    // link already rewritten changes nothing), and it goes to the chain's end.
    if (std::uint16_t rc = UnlinkFrame(f, &header_.free_frame, &header_.last_free_frame)) return rc;
    return AppendToFreeChain(ofs, f);
  }
  if (f.frame_type == kSquishFrameMessage && f.prev == header_.last_frame) return AppendToFreeChain(ofs, f);
  return 0;
}

std::uint16_t SquishBase::KillAt(std::size_t pos) {
  const SquishIndexRecord rec = index_[pos];
  SquishFrameHeader f;
  if (!IndexRecordPlausible(rec)) return Fail(squish_error::kDamaged);
  if (std::uint16_t rc = ReadFrameHeader(rec.ofs, &f)) return rc;
  if (f.id != kSquishFrameId || f.frame_type != kSquishFrameMessage) return Fail(squish_error::kDamaged);
  if (header_.free_frame != 0 && header_.last_free_frame != 0) {
    SquishFrameHeader old_last_free;
    if (std::uint16_t rc = ReadFrameHeader(header_.last_free_frame, &old_last_free)) return rc;
    if (old_last_free.id != kSquishFrameId) return Fail(squish_error::kDamaged);
  }
  if (std::uint16_t rc = UnlinkFrame(f, &header_.begin_frame, &header_.last_frame)) return rc;
  if (std::uint16_t rc = AppendToFreeChain(rec.ofs, f)) return rc;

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
    auto it = std::find_if(index_.begin(), index_.end(), [&](const SquishIndexRecord& r) {
      return r.umsgid == umsgid && IndexRecordPlausible(r);
    });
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
