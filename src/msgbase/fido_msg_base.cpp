/*
 * Moves through the messages of one area and reads, changes and deletes them. SetMsgPath resolves
 * the directory, OpenMsgBase scans it into map_, and the Seek methods pick current_ from that map,
 * with 0 meaning no message. ReadHeader then opens the file of current_ and fills header_, the
 * addresses and the date texts, which the getters return. Setters change these copies and pass the
 * bytes to PutHeaderBytes, which picks the way to the disk. CloseMessage ends both reading and
 * composing, so it runs before another message is opened.
 */
#include "msgbase/fido_msg_base.h"

#include <algorithm>
#include <cctype>

#include "common/strings.h"
#include "msgbase/fido_date_text.h"
#include "msgbase/fido_lastread.h"
#include "platform/dos_path.h"

namespace plim {
namespace {

// Names are compared at the length the header can hold, so a user name of 40 characters still
// matches its stored first 35.
std::string UpperCut(const std::string& s, std::size_t n) {
  return UpperCase(s.substr(0, n));
}

// Read from a message file at a time: an ordinary message is one block.
constexpr std::size_t kTextBlockSize = 8192;

}  // namespace

FidoMsgBase::FidoMsgBase(SharedFiles& files, FidoAreaOptions options)
    : files_(files), options_(options), file_(files, 4000), block_(kTextBlockSize) {}

// A message still being composed is dropped here together with its temporary file.
FidoMsgBase::~FidoMsgBase() {
  CloseMessage();
}

void FidoMsgBase::SetMsgPath(const std::string& path) {
  // The whole path is kept (a long host path must not be cut to another directory).
  dir_ = path;
  // Trailing slashes go before the lookup on disk, but a lone "/" stays, as it is the root.
  std::string host = files_.HostPath(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  host_dir_ = files_.OnDisk(host);
}

bool FidoMsgBase::MsgBaseExists() {
  return !dir_.empty() && files_.PathExists(dir_);
}

// The path is resolved again because the directory may have appeared since SetMsgPath was called.
std::uint16_t FidoMsgBase::OpenMsgBase() {
  if (!MsgBaseExists()) return fido_error::kNoArea;
  SetMsgPath(dir_);
  ScanDirectory();
  return 0;
}

// A directory that cannot be listed is scanned as an empty one.
void FidoMsgBase::ScanDirectory() {
  map_.Scan(files_.file_system(), host_dir_,
            files_.ListDirectory(host_dir_).value_or(std::vector<ListedEntry>{}));
}

// Both limits are ignored. The map is not filled here; that takes OpenMsgBase.
std::uint16_t FidoMsgBase::CreateMsgBase(std::uint16_t, std::uint16_t) {
  if (dir_.empty() || !files_.MakePath(dir_)) return 1;
  SetMsgPath(dir_);
  return 0;
}

// In an echomail area the lowest number is 2, so a directory holding just 1.msg has no messages.
std::uint32_t FidoMsgBase::GetHighMsgNum() {
  return map_.High(LowestNumber());
}
std::uint32_t FidoMsgBase::GetMsgCount() {
  return map_.Count(LowestNumber());
}

void FidoMsgBase::SeekFirst(std::uint32_t msg_num) {
  current_ = map_.NextAtOrAbove(msg_num, LowestNumber());
}

void FidoMsgBase::SeekNext() {
  // From position 0 this finds the first message; at the highest possible number it ends the walk.
  current_ = current_ >= FidoNumberMap::kMaxNumber ? 0 : map_.NextAtOrAbove(current_ + 1, LowestNumber());
}

void FidoMsgBase::SeekPrior() {
  // The test also keeps 0 - 1 from wrapping to a huge unsigned number.
  current_ = current_ <= 1 ? 0 : map_.PriorAtOrBelow(current_ - 1, LowestNumber());
}

std::string FidoMsgBase::MessagePath(std::uint32_t n) const {
  return JoinPath(host_dir_, map_.FileName(n));
}

// Asks the disk rather than the map, so a message that another program removed since the scan
// counts as deleted.
bool FidoMsgBase::IsDeleted() {
  return current_ == 0 || host_dir_.empty() || !files_.BaseFileExists(MessagePath(current_));
}

// current_ keeps the number of the deleted message, so SeekNext and SeekPrior go on from there.
void FidoMsgBase::DeleteMsg() {
  CloseMessage();
  if (current_ == 0 || host_dir_.empty()) return;
  (void)files_.file_system().RemoveFile(MessagePath(current_));
  map_.Unmark(current_);
}

void FidoMsgBase::CloseMessage() {
  if (file_.is_open()) (void)file_.Close();
  // Relies on composing_, so it must run before the flag is cleared. FinishStore clears the flag
  // itself once the message is stored.
  if (composing_ && !temp_path_.empty()) (void)files_.file_system().RemoveFile(temp_path_);
  composing_ = false;
  temp_path_.clear();
  open_ = false;
  header_writable_ = false;
  // Without this, TextByte could serve bytes of the previous file.
  block_len_ = 0;
}

// Everything from the last message is reset before the open, so a failure leaves empty values and
// not the old ones.
void FidoMsgBase::ReadHeader() {
  CloseMessage();
  was_wrap_ = false;
  eot_ = false;
  header_ = FidoHeader{};
  date_text_.clear();
  time_text_.clear();
  orig_ = dest_ = NetAddress{};
  text_pos_ = text_end_ = fido::kTextOffset;
  // The scan named the file as it is on disk. Reading needs no write access (the header
  // setters write through a descriptor of their own), so a message the door may only
  // read is read all the same.
  const std::string path = MessagePath(current_);
  if (current_ == 0 || host_dir_.empty() || !file_.OpenFound(path, OpenMode::kRead)) {
    // A file that exists but cannot be opened gives 1000; a missing one, or position 0, gives 200.
    error_ =
        current_ != 0 && files_.BaseFileExists(path) ? fido_error::kCannotOpen : fido_error::kNoMessageFile;
    eot_ = true;
    return;
  }
  error_ = 0;
  open_ = true;
  open_path_ = path;
  const std::uint64_t size = file_.KnownSize();
  std::uint8_t raw[fido::kHeaderSize] = {};
  std::size_t got = 0;
  if (!file_.Seek(0) || !file_.Read(raw, sizeof raw, &got)) got = 0;
  header_ = DecodeFidoHeader(raw, got);
  // A file shorter than 190 bytes can be read, but the setters then leave it alone.
  header_writable_ = got == fido::kHeaderSize;
  // The area's zone and point 0 are starting values. They must be in place before ScanText, which
  // overrides them from the kludge lines.
  orig_ = NetAddress{options_.default_zone, header_.orig_net, header_.orig_node, 0};
  dest_ = NetAddress{options_.default_zone, header_.dest_net, header_.dest_node, 0};
  if (auto texts = ParseFidoDateText(header_.date_text)) {
    date_text_ = texts->date;
    time_text_ = texts->time;
  } else {
    date_text_ = std::string(kFidoBadDate);
    time_text_ = std::string(kFidoBadTime);
  }
  ScanText(size);
  text_pos_ = fido::kTextOffset;
  eot_ = false;
  was_wrap_ = false;
}

std::string FidoMsgBase::GetFrom() {
  return open_ ? header_.from : std::string();
}
std::string FidoMsgBase::GetTo() {
  return open_ ? header_.to : std::string();
}
std::string FidoMsgBase::GetSubj() {
  return open_ ? header_.subject : std::string();
}

// Does nothing without an open message that has a whole header, so callers need not check first.
void FidoMsgBase::PutHeaderBytes(std::size_t offset, const void* data, std::size_t n) {
  if (!open_ || !header_writable_) return;
  if (composing_) {
    // The text block shares file_ with this write, so its content is no longer relied on.
    block_len_ = 0;
    if (file_.Seek(offset)) (void)file_.Write(data, n);
    return;
  }
  // A stored message gets exactly these bytes at once, through a descriptor of its own:
  // writing the read window back would also rewrite text another program may have
  // changed meanwhile, and a file deleted meanwhile is not created again.
  File patch;
  if (files_.OpenWithRetry(open_path_, OpenMode::kReadWrite, &patch))
    (void)files_.WriteWithRetry(patch, offset, data, n);
}

void FidoMsgBase::PutHeaderWord(std::size_t offset, std::uint16_t v) {
  std::uint8_t raw[2];
  StoreU16(raw, v);
  PutHeaderBytes(offset, raw, 2);
}

// Writes up to max_len + 1 bytes: a name of 35 characters plus its NUL fills the 36-byte field
// exactly. After a shorter text, the old bytes behind the NUL stay.
void FidoMsgBase::PutHeaderText(std::size_t offset, const std::string& s, std::size_t max_len) {
  std::string field = s.substr(0, max_len);
  field.push_back('\0');
  PutHeaderBytes(offset, field.data(), field.size());
}

// Expects a single bit: a mask with bits in both halves would store just the high byte.
void FidoMsgBase::SetAttr(std::uint32_t bit, bool on) {
  if (!open_ || !header_writable_) return;
  const std::uint16_t b = static_cast<std::uint16_t>(bit);
  header_.attribute = on ? static_cast<std::uint16_t>(header_.attribute | b)
                         : static_cast<std::uint16_t>(header_.attribute & ~b);
  // Only the byte that holds the bit is written back.
  const bool high = (b & 0xFF00) != 0;
  // The word is little-endian, so bit 0x0100 goes to offset 187 and bit 0x0004 to offset 186.
  const std::uint8_t byte =
      static_cast<std::uint8_t>(high ? header_.attribute >> 8 : header_.attribute & 0xFF);
  PutHeaderBytes(fido::kAttributeOffset + (high ? 1 : 0), &byte, 1);
}

void FidoMsgBase::SetFrom(const std::string& s) {
  if (!open_ || !header_writable_) return;
  header_.from = s.substr(0, fido::kMaxNameLength);
  PutHeaderText(fido::kFromOffset, s, fido::kMaxNameLength);
}

void FidoMsgBase::SetTo(const std::string& s) {
  if (!open_ || !header_writable_) return;
  header_.to = s.substr(0, fido::kMaxNameLength);
  PutHeaderText(fido::kToOffset, s, fido::kMaxNameLength);
}

void FidoMsgBase::SetSubj(const std::string& s) {
  if (!open_ || !header_writable_) return;
  header_.subject = s.substr(0, fido::kMaxSubjectLength);
  PutHeaderText(fido::kSubjectOffset, s, fido::kMaxSubjectLength);
}

void FidoMsgBase::SetCost(std::uint16_t c) {
  if (!open_ || !header_writable_) return;
  header_.cost = c;
  PutHeaderWord(fido::kCostOffset, c);
}

void FidoMsgBase::SetReplyTo(std::uint32_t n) {
  if (!open_ || !header_writable_) return;
  // The header field has 16 bits, which is enough for message numbers up to 31999.
  header_.reply_to = static_cast<std::uint16_t>(n);
  PutHeaderWord(fido::kReplyToOffset, header_.reply_to);
}

void FidoMsgBase::SetNextReply(std::uint32_t n) {
  if (!open_ || !header_writable_) return;
  header_.next_reply = static_cast<std::uint16_t>(n);
  PutHeaderWord(fido::kNextReplyOffset, header_.next_reply);
}

void FidoMsgBase::SetDate(const std::string& mm_dd_yy) {
  // WriteMsg builds the binary date written from this text and the one of SetTime, so both must be
  // set before it.
  date_text_ = mm_dd_yy.substr(0, 8);
  std::string field = FidoDateField(mm_dd_yy);
  PutHeaderBytes(fido::kDateTextOffset, field.data(), field.size());
}

void FidoMsgBase::SetTime(const std::string& hh_mm) {
  time_text_ = hh_mm.substr(0, 5);
  std::string field = FidoTimeField(hh_mm);
  // Eight characters from offset 155 put this NUL at 163, the last byte of the date text field.
  field.push_back('\0');
  PutHeaderBytes(fido::kTimeTextOffset, field.data(), field.size());
}

void FidoMsgBase::SetOrig(const NetAddress& a) {
  orig_ = a;
  // Marks the origin as known, so WritePendingKludges may emit INTL and FMPT for netmail. The zone
  // and point reach the file through those lines alone.
  orig_set_ = true;
  header_.orig_net = a.net;
  header_.orig_node = a.node;
  PutHeaderWord(fido::kOrigNetOffset, a.net);
  PutHeaderWord(fido::kOrigNodeOffset, a.node);
}

void FidoMsgBase::SetDest(const NetAddress& a) {
  dest_ = a;
  // Does the same for the destination, with TOPT carrying its point. INTL waits until both ends
  // are set.
  dest_set_ = true;
  header_.dest_net = a.net;
  header_.dest_node = a.node;
  PutHeaderWord(fido::kDestNetOffset, a.net);
  PutHeaderWord(fido::kDestNodeOffset, a.node);
}

std::uint32_t FidoMsgBase::GetLastRead(std::uint32_t user_index) {
  if (host_dir_.empty()) return 0;
  return FidoLastRead(files_, host_dir_).Get(user_index);
}

void FidoMsgBase::SetLastRead(std::uint32_t user_index, std::uint32_t msg_num) {
  if (host_dir_.empty()) return;  // no area: never a "lastread" in the current directory
  // Counts from 1 even in echomail, because 1.msg serves as well as a model for the permissions of
  // a new file.
  const std::uint32_t newest = map_.High(1);
  (void)FidoLastRead(files_, host_dir_)
      .Set(user_index, static_cast<std::uint16_t>(msg_num),
           newest == 0 ? std::string() : MessagePath(newest));
}

void FidoMsgBase::FirstForUser(const std::string& name, const std::string& alias) {
  search_name_ = UpperCut(name, fido::kMaxNameLength);
  search_alias_ = UpperCut(alias, fido::kMaxNameLength);
  // Restarts the search below the first message, whatever the position was.
  current_ = 0;
  NextForUser();
}

void FidoMsgBase::NextForUser() {
  // Starts behind the current message, so repeated calls step through the matches.
  SeekFirst(current_ + 1);
  while (current_ != 0) {
    ReadHeader();
    // Messages already marked received are passed over, as are files that could not be opened. A
    // match returns with its header read and its file open.
    if (open_ && !IsReceived()) {
      const std::string to = UpperCut(header_.to, fido::kMaxNameLength);
      // An empty name (no alias) matches nothing, not every message without a To.
      if ((!search_name_.empty() && to == search_name_) || (!search_alias_.empty() && to == search_alias_))
        return;
    }
    SeekNext();
  }
}

}  // namespace plim
