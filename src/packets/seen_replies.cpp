/*
 * Keeps the digests of posted replies in a file shared by the nodes, and in memory for one caller.
 * Construction runs Load, which reads the file under the lock, prunes the records of all callers
 * and takes this caller's digests into the set that Contains asks. Add puts a digest in that set
 * and appends its record under a fresh lock. After the first failure the file is no longer
 * written, while the set goes on working.
 */
#include "packets/seen_replies.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "common/crc32.h"
#include "common/shared_file.h"
#include "common/strings.h"
#include "platform/byte_codec.h"
#include "platform/file.h"

namespace plim {

namespace {

// The array also holds a closing NUL, so it is compared and written with kHeaderSize, not with its
// own size.
constexpr char kMagic[] = "PLIMSEEN";
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kRecordSize = 16;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

struct Record {
  std::uint32_t caller = 0;
  std::uint32_t time = 0;
  std::uint64_t digest = 0;
};

// Field order and widths must match Decode and add up to kRecordSize: 4 + 4 + 8 bytes, the
// digest's low half first.
void Encode(const Record& r, ByteWriter& w) {
  w.U32(r.caller);
  w.U32(r.time);
  w.U32(static_cast<std::uint32_t>(r.digest));
  w.U32(static_cast<std::uint32_t>(r.digest >> 32));
}

Record Decode(const std::uint8_t* p) {
  return Record{LoadU32(p), LoadU32(p + 4), LoadU32(p + 8) | (std::uint64_t{LoadU32(p + 12)} << 32)};
}

// The lock on byte 0, with the retries of the message bases.
class FileLock {
 public:
  // Makes at most kFileRetries attempts, sleeping between them, and retries only a lock violation;
  // another error ends the loop at once.
  FileLock(File& file, Clock& clock) : file_(file) {
    std::uint16_t code = LockAttemptCode(file.TryLock(0, 1));
    for (int attempt = 1; code == file_error::kLockViolation && attempt < kFileRetries; ++attempt) {
      clock.SleepMs(kLockRetryDelayMs);
      code = LockAttemptCode(file.TryLock(0, 1));
    }
    // A file system without locking counts as held, so the record still works there, without
    // protection between nodes.
    held_ = code == 0 || code == file_error::kNoLocking;
  }
  ~FileLock() {
    if (held_) (void)file_.Unlock(0, 1);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  File& file_;
  bool held_ = false;
};

// Of `all`, the records to keep at `now`: per caller, those of his last kKeptUploads
// upload times, none older than kKeptDays.
std::vector<Record> Pruned(const std::vector<Record>& all, std::uint32_t now) {
  // The replies of one upload share one time, so the distinct times of a caller stand for his
  // uploads.
  std::map<std::uint32_t, std::set<std::uint32_t>> times;
  for (const Record& r : all) times[r.caller].insert(r.time);
  std::map<std::uint32_t, std::uint32_t> oldest_kept;
  for (const auto& [caller, t] : times) {
    auto it = t.rbegin();
    // Walks back from the newest time and stops at the oldest if there are fewer than
    // kKeptUploads. With ten times, seven steps lead to the third oldest, and the two before it
    // are dropped.
    for (int n = 1; n < SeenReplies::kKeptUploads && std::next(it) != t.rend(); ++n) ++it;
    oldest_kept[caller] = *it;
  }
  // Signed 64-bit arithmetic: a small `now` gives a negative cutoff instead of wrapping round.
  const std::int64_t cutoff = std::int64_t{now} - SeenReplies::kKeptDays * kDaySeconds;
  std::vector<Record> kept;
  for (const Record& r : all)
    if (r.time >= oldest_kept[r.caller] && std::int64_t{r.time} >= cutoff) kept.push_back(r);
  return kept;
}

}  // namespace

ReplyDigest& ReplyDigest::Add(std::string_view bytes) {
  for (unsigned char c : bytes) {
    h_ ^= c;
    h_ *= 1099511628211ull;
  }
  return *this;
}

// The length goes in ahead of the bytes: "ab" then "c" hashes 2, ab, 1, c, while "a" then "bc"
// hashes 1, a, 2, bc.
ReplyDigest& ReplyDigest::Field(std::string_view bytes) {
  Number(bytes.size());
  return Add(bytes);
}

// Feeds the bytes lowest first by shifting, so the digest in the file does not depend on the
// machine's byte order.
ReplyDigest& ReplyDigest::Number(std::uint64_t v) {
  std::uint8_t raw[8];
  for (int i = 0; i < 8; ++i) raw[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return Add(std::string_view(reinterpret_cast<const char*>(raw), sizeof raw));
}

// The upload time is taken once, so every reply added through this object belongs to the same
// upload when records are pruned.
SeenReplies::SeenReplies(FileSystem& fs, std::string path, std::string_view caller_name, Clock& clock,
                         LogSink& log)
    : fs_(fs),
      path_(std::move(path)),
      caller_(Crc32(UpperCase(Trim(std::string(caller_name))))),
      upload_time_(static_cast<std::uint32_t>(clock.UnixTime())),
      clock_(clock),
      log_(log) {
  Load();
}

void SeenReplies::Fail(const std::string& what) {
  if (!failed_) log_.LogLine("Replies already posted cannot be recorded (" + path_ + "): " + what);
  failed_ = true;
}

void SeenReplies::Load() {
  Result<File> opened = fs_.OpenOrCreate(path_);
  if (!opened.ok()) return Fail(opened.status().ToString());
  file_ = std::move(*opened);
  File* file = &file_;
  FileLock lock(*file, clock_);
  if (!lock.held()) return Fail("the file stays locked");
  Result<std::uint64_t> size = file->Size();
  if (!size.ok()) return Fail(size.status().ToString());
  Bytes raw(static_cast<std::size_t>(*size));
  Result<std::size_t> got =
      raw.empty() ? Result<std::size_t>(std::size_t{0}) : file->ReadAt(0, raw.data(), raw.size());
  if (!got.ok()) return Fail(got.status().ToString());
  // A read may return less than the size asked for; only the bytes that arrived are decoded.
  raw.resize(*got);

  std::vector<Record> all;
  const bool sound = raw.size() >= kHeaderSize && std::equal(kMagic, kMagic + kHeaderSize, raw.begin());
  if (!sound && !raw.empty())
    log_.LogLine("The record of replies already posted (" + path_ + ") is damaged; it starts anew");
  if (sound) {
    // Stops before a cut record: with 50 bytes, records are read at 8 and 24, and the 10 bytes
    // from 40 on are left out.
    for (std::size_t at = kHeaderSize; at + kRecordSize <= raw.size(); at += kRecordSize)
      all.push_back(Decode(&raw[at]));
  }
  const std::vector<Record> kept = Pruned(all, upload_time_);
  for (const Record& r : kept)
    if (r.caller == caller_) digests_.insert(r.digest);
  // False for a new, empty file too, so the rewrite below gives it its header.
  const bool whole = sound && (raw.size() - kHeaderSize) % kRecordSize == 0;
  if (whole && kept.size() == all.size()) return;
  ByteWriter w;
  w.Raw(std::string_view(kMagic, kHeaderSize));
  for (const Record& r : kept) Encode(r, w);
  Status s = file->WriteAt(0, w.bytes());
  // Cut only after the write, to drop the old tail when fewer records remain. The lock is held
  // until Load returns.
  if (s.ok()) s = file->Truncate(w.size());
  if (!s.ok()) Fail(s.ToString());
}

void SeenReplies::Add(std::uint64_t digest) {
  // Done before any file work, so a reply repeated in this session is recognised even when the
  // file cannot be used.
  digests_.insert(digest);
  if (failed_ || !file_.is_open()) return;
  File* file = &file_;
  FileLock lock(*file, clock_);
  if (!lock.held()) return Fail("the file stays locked");
  // Measured under the lock, since another node may have appended. Of 50 bytes, (50 - 8) % 16 = 10
  // are a cut record, so the new one goes to 40 and covers them.
  Result<std::uint64_t> size = file->Size();
  if (!size.ok()) return Fail(size.status().ToString());
  // A cut record left by a door killed mid-write is overwritten, not continued.
  std::uint64_t end = *size < kHeaderSize ? 0 : *size - (*size - kHeaderSize) % kRecordSize;
  ByteWriter w;
  if (end == 0) w.Raw(std::string_view(kMagic, kHeaderSize));
  Encode(Record{caller_, upload_time_, digest}, w);
  Status s = file->WriteAt(end, w.bytes());
  if (!s.ok()) Fail(s.ToString());
}

}  // namespace plim
