// SquishBase: opening, the base header and index, the lock, positioning and reading.
// The store path (WriteMsg, free frames, deletion, purge) is in squish_store.cpp.
#include "msgbase/squish_base.h"

#include <algorithm>

#include "common/date_time.h"
#include "common/text_convert.h"
#include "platform/dos_path.h"

namespace plim {

SquishBase::SquishBase(SharedFiles& files) : files_(files) {}

SquishBase::~SquishBase() {
  // Closing while a lock is held writes the pending header and index records before the files go.
  CloseMsgBase();
}

void SquishBase::SetMsgPath(const std::string& path) {
  std::string host = files_.HostPath(path);
  // A relative path is made absolute at once, so a later change of the current directory cannot
  // point the object at another base.
  if (!host.empty() && host[0] != '/') host = JoinPath(files_.file_system().CurrentDirectory(), host);
  // An extension is cut only from the last component: a dot in a directory name stays.
  std::size_t slash = host.find_last_of('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = host.find('.', start);
  // The cut is at the first dot, so "net.old.sqd" becomes "net". A name that begins with a dot is
  // kept whole.
  if (dot != std::string::npos && dot > start) host.resize(dot);
  path_ = host;
}

// Only the data file is looked for. A base without its index counts as existing here and then
// fails to open with code 100.
bool SquishBase::MsgBaseExists() {
  return files_.BaseFileExists(SquishDataPath(path_));
}

// Each file is opened only if it is not open yet, so a second call after a failure tries just what
// is missing. If the data file fails, the index file stays open.
std::uint16_t SquishBase::OpenMsgBase() {
  if (!index_file_.is_open()) {
    File f;
    if (!files_.OpenWithRetry(SquishIndexPath(path_), OpenMode::kReadWrite, &f)) {
      return Fail(squish_error::kNoIndexFile);
    }
    index_file_ = std::move(f);
  }
  std::uint16_t rc = 0;
  if (!data_.is_open()) {
    File f;
    if (!files_.OpenWithRetry(SquishDataPath(path_), OpenMode::kReadWrite, &f)) {
      rc = Fail(files_.LastFileError());
    } else {
      data_ = std::move(f);
      window_.Invalidate();
      // The header must come before ReadIndex, which takes the message count, the frame header
      // length and the lowest valid offset from it. A bad header closes the data file, and the
      // index is then not read.
      rc = ReadBaseHeader();
      if (rc != 0) data_.Close();
    }
  }
  if (data_.is_open()) ReadIndex();
  position_ = 0;
  return rc;
}

std::uint16_t SquishBase::CloseMsgBase() {
  // Unlocking writes the header and the changed index records, so it has to happen while both
  // files are still open.
  if (locked_) UnlockMsgBase();
  data_.Close();
  index_file_.Close();
  window_.Invalidate();
  // Offset 0 means nothing is probed. Without this reset, an equal offset in the next base opened
  // would be answered with the old base's frame.
  probed_ofs_ = 0;
  return 0;
}

// Reads in two steps: the first two bytes give the header's length, then that many bytes are read
// and decoded. A stored length of 0 stands for the default one.
std::uint16_t SquishBase::ReadBaseHeader() {
  std::uint8_t len_bytes[2];
  std::size_t got = 0;
  if (!files_.ReadWithRetry(data_, 0, len_bytes, 2, &got)) return Fail(files_.LastFileError());
  if (got < 2) return Fail(file_error::kShortRead);
  std::uint16_t len = LoadU16(len_bytes);
  if (len == 0) len = kSquishDefaultHeaderLength;
  if (len > kSquishMaxHeaderLength || len < kSquishMinHeaderLength) return Fail(squish_error::kDamaged);
  Bytes raw(len);
  if (!files_.ReadWithRetry(data_, 0, raw.data(), len, &got)) return Fail(files_.LastFileError());
  if (got < len) return Fail(file_error::kShortRead);
  SquishBaseHeader h = DecodeSquishBaseHeader(raw);
  if (h.sz_sqhdr == 0) h.sz_sqhdr = kSquishFrameHeaderLength;
  // A frame header longer than the known fields is accepted; FrameHeaderLength then steps over the
  // extra bytes to reach the message header.
  if (h.sz_sqhdr < kSquishFrameHeaderLength) return Fail(squish_error::kDamaged);
  // Members change only after every check has passed, so a failed read leaves the previous header
  // in use.
  header_ = std::move(h);
  header_length_ = len;
  header_seen_ = header_.raw;
  return 0;
}

std::uint16_t SquishBase::WriteBaseHeader() {
  Bytes raw = EncodeSquishBaseHeader(header_);
  raw.resize(header_length_, 0);
  // The bytes are brought to the length the header was read with and compared with those last read
  // or written, so an unchanged header costs no write.
  if (raw == header_seen_) return 0;
  if (!files_.WriteWithRetry(data_, 0, raw.data(), raw.size())) return Fail(files_.LastFileError());
  header_.raw = raw;
  header_seen_ = raw;
  window_.Invalidate();
  return 0;
}

std::uint64_t SquishBase::DataSize() {
  auto size = data_.Size();
  // A size that cannot be had counts as 0, which callers take as no room at all.
  data_size_seen_ = size.ok() ? *size : 0;
  return data_size_seen_;
}

bool SquishBase::IndexRecordPlausible(const SquishIndexRecord& r) const {
  return r.ofs >= header_length_;
}

std::uint16_t SquishBase::ReadIndex() {
  window_.Invalidate();
  probed_ofs_ = 0;
  changed_records_.clear();
  auto size = index_file_.Size();
  if (!size.ok()) {
    index_.clear();
    return Fail(squish_error::kIndexWrite);
  }
  index_file_size_seen_ = *size;
  // num_msg counts; blanks may follow it. A damaged num_msg is bounded by what the files can
  // hold: the records in the index, or the smallest frames the data file has room for.
  std::uint64_t in_file = *size / kSquishIndexRecordLength;
  std::uint64_t room = DataSize() / (FrameHeaderLength() + kSquishMsgHeaderLength);
  // For example, with num_msg 50, 40 records in the index file and room for 45 frames, n is
  // min(50, max(40, 45)) = 45. Then 40 records are read and the last 5 stay blank.
  std::uint64_t n = std::min<std::uint64_t>(header_.num_msg, std::max(in_file, room));
  std::uint64_t to_read = std::min(n, in_file);
  Bytes raw(static_cast<std::size_t>(to_read * kSquishIndexRecordLength));
  std::size_t got = 0;
  if (!raw.empty() && !files_.ReadWithRetry(index_file_, 0, raw.data(), raw.size(), &got)) {
    index_.clear();
    return Fail(files_.LastFileError());
  }
  index_ = DecodeSquishIndex(raw.data(), got);
  // Records the index file does not hold yet (another writer is still adding them).
  index_.resize(static_cast<std::size_t>(n), kSquishBlankIndexRecord);
  // TakeLock uses this count: while it is above 0, the index is read again at the next lock even
  // if nothing else seems to have changed.
  implausible_records_ = static_cast<std::size_t>(std::count_if(
      index_.begin(), index_.end(), [this](const SquishIndexRecord& r) { return !IndexRecordPlausible(r); }));
  return 0;
}

// Positions are zero-based and `to` is not included: (3, 6) marks 3, 4 and 5. Nothing reaches the
// file until WriteChangedIndex runs.
void SquishBase::MarkIndexChanged(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) changed_records_.insert(i);
}

// The set is ordered, so neighbouring positions come one after another. Positions 2, 3 and 7 make
// two writes: two records starting at record 2, then one at record 7.
std::uint16_t SquishBase::WriteChangedIndex() {
  std::uint16_t rc = 0;
  auto it = changed_records_.begin();
  while (it != changed_records_.end()) {
    // One write per run of consecutive positions.
    std::size_t first = *it;
    std::size_t last = first;
    ByteWriter w;
    while (it != changed_records_.end() && *it == last) {
      // A marked position past the end of the index is written as a blank, which wipes the record
      // left in the file after the index has shrunk.
      EncodeSquishIndexRecord(last < index_.size() ? index_[last] : kSquishBlankIndexRecord, w);
      ++last;
      ++it;
    }
    if (!files_.WriteWithRetry(index_file_, static_cast<std::uint64_t>(first) * kSquishIndexRecordLength,
                               w.bytes().data(), w.size())) {
      rc = Fail(squish_error::kIndexWrite);
    }
  }
  changed_records_.clear();
  auto size = index_file_.Size();
  // Remembering the new size keeps TakeLock from taking our own growth of the file for another
  // writer's store.
  if (size.ok()) index_file_size_seen_ = *size;
  return rc;
}

std::uint16_t SquishBase::FreshIndexUnderLock() {
  // Pending changes must be written first, because ReadIndex clears the set of changed positions
  // and replaces the records in memory. If both steps fail, the first code is returned.
  std::uint16_t rc = WriteChangedIndex();
  std::uint16_t rc2 = ReadIndex();
  return rc != 0 ? rc : rc2;
}

std::uint16_t SquishBase::TakeLock() {
  if (!data_.is_open() || !index_file_.is_open()) return Fail(squish_error::kNotLocked);
  std::uint16_t rc = files_.LockRange(data_, 0, 1);
  if (rc != 0) return Fail(rc);
  locked_ = true;
  // Bytes buffered before the lock was held may be out of date, so both the window and the probed
  // frame are dropped.
  window_.Invalidate();
  probed_ofs_ = 0;
  // ReadBaseHeader overwrites header_seen_, so the old bytes are copied first for the comparison
  // below.
  Bytes before = header_seen_;
  rc = ReadBaseHeader();
  if (rc != 0) {
    (void)files_.UnlockRange(data_, 0, 1);
    locked_ = false;
    return rc;
  }
  // Others' stores show in the header or the index file's size; a record we hold as a
  // blank may have been filled in since. Otherwise the index in memory is still the file's.
  auto size = index_file_.Size();
  bool unchanged = header_.raw == before && size.ok() && *size == index_file_size_seen_ &&
                   implausible_records_ == 0 && index_.size() == header_.num_msg;
  if (!unchanged) {
    ReadIndex();
    // Free frames found earlier may have been used or joined by others since, so the list is
    // marked as not loaded along with the index refresh.
    free_frames_loaded_ = false;
  }
  return 0;
}

bool SquishBase::LockMsgBase() {
  // The lock is not counted: locking twice takes it once, and a single unlock releases it.
  if (locked_) return true;
  return TakeLock() == 0;
}

bool SquishBase::UnlockMsgBase() {
  if (!locked_) return false;
  // Both writes come before the release, so no other program can take the lock and see a
  // half-updated base.
  WriteBaseHeader();
  WriteChangedIndex();
  (void)files_.UnlockRange(data_, 0, 1);
  locked_ = false;
  return true;
}

// The count is read from bytes 4 to 7 of the file and not from the header in memory, so it works
// on a closed base and shows what others have stored. Any failure gives 0.
std::uint32_t SquishBase::GetMsgCount() {
  std::uint8_t head[8] = {};
  std::size_t got = 0;
  if (data_.is_open()) {
    if (!files_.ReadWithRetry(data_, 0, head, sizeof head, &got) || got < sizeof head) return 0;
  } else if (files_.ReadFileAt(SquishDataPath(path_), head, sizeof head, 0) != 0) {
    return 0;
  }
  return LoadU32(head + 4);
}

// ---- Positioning ----

bool SquishBase::ProbeMessage(std::size_t pos) {
  // Positions are 1-based, so position 1 is index_[0], and 0 is never a message.
  if (pos < 1 || pos > index_.size() || !data_.is_open()) return false;
  const SquishIndexRecord& r = index_[pos - 1];
  if (!IndexRecordPlausible(r)) return false;
  // A seek followed by ReadHeader probes the same frame twice; the second time is answered from
  // memory.
  if (probed_ofs_ == r.ofs && probed_ofs_ != 0) return true;
  std::uint8_t fh[kSquishFrameHeaderLength];
  std::uint8_t mh[kSquishMsgHeaderLength];
  std::size_t got = 0;
  if (!window_.Read(files_, data_, r.ofs, fh, sizeof fh, &got) || got < sizeof fh) return false;
  SquishFrameHeader f = DecodeSquishFrameHeader(fh);
  // A frame another writer is creating or rewriting is not a message yet.
  if (f.id != kSquishFrameId || f.frame_type != kSquishFrameMessage) return false;
  // The sum is made in 64 bits, since a record's 32-bit offset near 4 GB would otherwise wrap to
  // the start of the file.
  if (!window_.Read(files_, data_, std::uint64_t{r.ofs} + FrameHeaderLength(), mh, sizeof mh, &got) ||
      got < sizeof mh) {
    return false;
  }
  // The probed fields are set together, and only after both reads succeed, so the offset always
  // matches the two headers kept beside it.
  probed_ofs_ = r.ofs;
  probed_frame_ = f;
  probed_msg_ = DecodeSquishMsgHeader(mh);
  return true;
}

// If no message follows, position_ ends one past the last record, which SeekFound reports as not
// found.
void SquishBase::SkipNonMessagesForward() {
  while (position_ >= 1 && position_ <= index_.size() && !ProbeMessage(position_)) ++position_;
}

void SquishBase::SeekFirst(std::uint32_t msg_num) {
  if (locked_) {
    // Under the lock the index may hold changes not yet written. Reading it directly would lose
    // them, so they are written first.
    FreshIndexUnderLock();
  } else if (data_.is_open()) {
    // A fresh look: others may have stored or deleted since the base was opened.
    if (ReadBaseHeader() == 0) ReadIndex();
  }
  position_ = 1;
  // Finds the first readable message numbered msg_num or higher: with numbers 10, 20 and 30,
  // asking for 15 gives position 2. Lower numbers are passed over from memory, without reading
  // their frames.
  while (position_ <= index_.size() && (index_[position_ - 1].umsgid < msg_num || !ProbeMessage(position_))) {
    ++position_;
  }
}

void SquishBase::SeekNext() {
  ++position_;
  SkipNonMessagesForward();
}

void SquishBase::SeekPrior() {
  // position_ is unsigned, so stepping back from 0 would wrap. From the first message the result
  // is 0, before the first.
  if (position_ <= 1) {
    position_ = 0;
    return;
  }
  --position_;
  while (position_ >= 1 && position_ <= index_.size() && !ProbeMessage(position_)) --position_;
}

std::uint32_t SquishBase::GetMsgNum() {
  if (position_ >= 1 && position_ <= index_.size()) return index_[position_ - 1].umsgid;
  return 0xFFFFFFFFu;
}

bool SquishBase::SeekFound() {
  return position_ >= 1 && position_ <= index_.size();
}

// ---- Reading ----

void SquishBase::ReadHeader() {
  header_loaded_ = false;
  // The old text is only marked as stale; the first text read afterwards loads the new one through
  // RewindText.
  text_loaded_ = false;
  if (!ProbeMessage(position_)) {
    // On failure the frame and header are emptied, so the getters cannot return fields of the
    // message read before.
    frame_ofs_ = 0;
    frame_umsgid_ = 0;
    frame_ = SquishFrameHeader{};
    msg_ = SquishMsgHeader{};
    Fail(squish_error::kDamaged);
    return;
  }
  frame_ofs_ = index_[position_ - 1].ofs;
  frame_umsgid_ = index_[position_ - 1].umsgid;
  frame_ = probed_frame_;
  msg_ = probed_msg_;
  header_loaded_ = true;
}

void SquishBase::RewindText() {
  text_.clear();
  text_pos_ = 0;
  end_of_text_ = false;
  was_wrap_ = false;
  // Set before the early return, so a message whose header failed has an empty text and later
  // reads do not try again.
  text_loaded_ = true;
  if (!header_loaded_ || !data_.is_open()) return;
  std::uint64_t start = std::uint64_t{frame_ofs_} + FrameHeaderLength() + kSquishMsgHeaderLength;
  std::uint64_t body =
      frame_.msg_length > kSquishMsgHeaderLength ? frame_.msg_length - kSquishMsgHeaderLength : 0;
  std::uint64_t room =
      frame_.frame_length > kSquishMsgHeaderLength ? frame_.frame_length - kSquishMsgHeaderLength : 0;
  // The text may not run past its own frame: if msg_length claims more than frame_length allows,
  // the frame's length wins.
  body = std::min(body, room);
  // A damaged length never makes us allocate more than the file holds.
  if (body > 64 * 1024) {
    std::uint64_t size = DataSize();
    body = start < size ? std::min(body, size - start) : 0;
  }
  text_.resize(static_cast<std::size_t>(body));
  std::size_t got = 0;
  if (!window_.Read(files_, data_, start, text_.data(), text_.size(), &got)) Fail(files_.LastFileError());
  text_.resize(got);
  // Reading starts behind the control information. A clen beyond the text is cut to its end: with
  // clen 40 and 25 bytes read, the position is 25 and the first GetChar reports the end.
  text_pos_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_.clen, text_.size()));
  text_clean_end_ = FirstDroppedByte(text_.data(), text_.size());
}

// The result stops at the first NUL or after clen bytes, whichever comes first. If the text is
// already loaded, the read position does not move.
std::string SquishBase::ControlInfo() {
  if (!text_loaded_) RewindText();
  const std::size_t clen = std::min<std::size_t>(frame_.clen, text_.size());
  std::size_t end = 0;
  while (end < clen && text_[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(text_.data()), end);
}

std::string SquishBase::GetKludge(std::string_view keyword) {
  // This moves the read position back to the start of the text, so a caller in the middle of
  // reading must save its position.
  RewindText();
  const std::string control = ControlInfo();
  // Kludges follow each other, each starting with byte 1.
  for (std::size_t at = control.find('\x01'); at != std::string::npos;) {
    const std::size_t next = control.find('\x01', at + 1);
    // For the last kludge `next` is npos and the length becomes huge; substr cuts it at the end of
    // the string. An empty value counts as not found and the search goes on.
    std::string value = KludgeValue(std::string_view(control).substr(at, next - at), keyword);
    if (!value.empty()) return value;
    at = next;
  }
  return MessageBase::GetKludge(keyword);
}

bool SquishBase::ReadHeaderOf(std::uint32_t msg_num) {
  // The index in memory is as the last open, seek or store left it: ordered by number.
  auto it = std::lower_bound(index_.begin(), index_.end(), msg_num,
                             [](const SquishIndexRecord& r, std::uint32_t n) { return r.umsgid < n; });
  // The lower bound is the first number not below msg_num, so it must still be compared for
  // equality. A miss sets position 0 and leaves no header loaded.
  if (it == index_.end() || it->umsgid != msg_num) {
    position_ = 0;
    header_loaded_ = false;
    return false;
  }
  position_ = static_cast<std::uint32_t>(it - index_.begin()) + 1;
  ReadHeader();
  return header_loaded_;
}

char SquishBase::GetChar() {
  if (!text_loaded_) RewindText();
  // A NUL ends the text even if bytes follow it. The end flag rises on the call that finds no
  // character, not on the one returning the last. A position set past the end is caught here too.
  if (text_pos_ >= text_.size() || text_[text_pos_] == 0) {
    end_of_text_ = true;
    return 0;
  }
  return static_cast<char>(text_[text_pos_++]);
}

void SquishBase::ReadRemainingText(std::string& out) {
  if (!text_loaded_) RewindText();
  std::size_t end = text_pos_;
  while (end < text_.size() && text_[end] != 0) ++end;
  out.append(reinterpret_cast<const char*>(text_.data()) + text_pos_, end - text_pos_);
  // The position stays on the NUL or the end, so a further call appends nothing.
  text_pos_ = static_cast<std::uint32_t>(end);
  end_of_text_ = true;
}

std::string SquishBase::GetString(std::uint16_t max_len) {
  if (!text_loaded_) RewindText();
  return ReadWrappedLineFromBuffer(text_.data(), text_.size(), text_pos_, end_of_text_, max_len, was_wrap_,
                                   text_clean_end_);
}

bool SquishBase::EndOfText() {
  if (!text_loaded_) RewindText();
  return end_of_text_;
}

std::string SquishBase::GetFrom() {
  return FieldToString(msg_.from.data(), 35);
}
std::string SquishBase::GetTo() {
  return FieldToString(msg_.to.data(), 35);
}
std::string SquishBase::GetSubj() {
  return FieldToString(msg_.subj.data(), 72);
}
std::string SquishBase::GetDate() {
  return PackedDateText(SwapDateHalves(msg_.date_written));
}
std::string SquishBase::GetTime() {
  return PackedTimeText(SwapDateHalves(msg_.date_written));
}

// The name fields hold 35 characters and their NUL.
void SquishBase::SetFrom(const std::string& s) {
  StringToField(s, msg_.from.size(), msg_.from.data());
}
void SquishBase::SetTo(const std::string& s) {
  StringToField(s, msg_.to.size(), msg_.to.data());
}
void SquishBase::SetSubj(const std::string& s) {
  StringToField(s, 72, msg_.subj.data());
}

// ---- Searching for a caller's mail ----

namespace {
std::string UpperName(const std::string& s) {
  // Names are cut to the 35 characters a name field can hold, so a longer caller name still
  // matches its stored form. Only a to z are changed; other bytes must match exactly.
  std::string out = s.substr(0, 35);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}
}  // namespace

void SquishBase::FirstForUser(const std::string& name, const std::string& alias) {
  // This seek serves to refresh the index. The position then goes back to 0 because NextForUser
  // steps forward before it looks.
  SeekFirst(0);
  position_ = 0;
  search_names_[0] = UpperName(name);
  search_names_[1] = UpperName(alias);
  search_hashes_[0] = SquishHash(search_names_[0]);
  search_hashes_[1] = SquishHash(search_names_[1]);
  NextForUser();
}

void SquishBase::NextForUser() {
  while (++position_ <= index_.size()) {
    std::uint32_t h = index_[position_ - 1].hash;
    // The hashes in memory rule out most records without touching the file. Different names can
    // share a hash, so the name itself is compared below, and messages already received are passed
    // over.
    if (h != search_hashes_[0] && h != search_hashes_[1]) continue;
    if (!ProbeMessage(position_)) continue;
    ReadHeader();
    std::string to = UpperName(GetTo());
    if (!IsReceived() && (to == search_names_[0] || to == search_names_[1])) return;
  }
  // One past the end makes ForUserFound return false.
  position_ = static_cast<std::uint32_t>(index_.size()) + 1;
}

// ---- Last-read pointers ----

std::uint32_t SquishBase::GetLastRead(std::uint32_t user_index) {
  std::string name = SquishLastReadPath(path_);
  // Each user has 4 bytes: user 3 owns bytes 12 to 15, so the file must hold at least 16. A
  // missing or shorter file means nothing has been read yet, and gives 0.
  std::uint64_t offset = std::uint64_t{user_index} * 4;
  std::int64_t size = files_.FileSizeOf(name);
  if (size < 0 || static_cast<std::uint64_t>(size) < offset + 4) return 0;
  std::uint8_t v[4] = {};
  if (files_.ReadFileAt(name, v, 4, offset) != 0) return 0;
  return LoadU32(v);
}

void SquishBase::SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) {
  std::string name = SquishLastReadPath(path_);
  std::uint64_t offset = std::uint64_t{user_index} * 4;
  std::int64_t size = files_.FileSizeOf(name);
  if (size < 0 || static_cast<std::uint64_t>(size) < offset + 4) {
    // The file grows just far enough for this user's entry; for user 5 that is 24 bytes.
    std::uint16_t rc = files_.ExtendFileTo(name, offset + 4);
    if (rc != 0) {
      Fail(rc);
      return;
    }
    if (size < 0) files_.MatchPermissions(name, SquishDataPath(path_));  // as private as the base
  }
  std::uint8_t v[4];
  StoreU32(v, msg_num);
  std::uint16_t rc = files_.WriteFileAt(name, v, 4, offset);
  if (rc != 0) Fail(rc);
}

}  // namespace plim
