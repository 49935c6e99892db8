// SeenReplies: the door's short record, per caller, of the replies it posted from uploaded
// packets, so that a packet uploaded again (callers resend a packet when the transfer
// looked failed) posts nothing twice. One file, "plimseen.dat" in the start directory,
// shared by every node:
//
//   0   8  "PLIMSEEN"
//   8  ..  16-byte records: u32 caller key (CRC-32 of the upper-cased, trimmed caller name),
//          u32 upload time (seconds since 1970), u64 digest of one reply (its header and
//          text as the packet held them)
//
// Every posted reply appends its record at once, so a packet cut short by a hang-up is
// known as far as it was posted; a reply stored the moment before the door is killed may
// be posted again, never lost. When an upload begins, each caller keeps the records of
// his last kKeptUploads uploads not older than kKeptDays days; the rest is dropped (the
// file is rewritten in place). Reads and writes hold the lock on byte 0, as the bases do.
// A file that cannot be read or written leaves the import without duplicate detection,
// logged once; a damaged file (no header, a cut record) is read as far as it is whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/log_sink.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace plim {

inline constexpr char kSeenRepliesFileName[] = "plimseen.dat";

// The digest SeenReplies keeps of a reply: FNV-1a, 64 bits, over the given bytes.
class ReplyDigest {
 public:
  ReplyDigest& Add(std::string_view bytes);
  // A field and a separator, so that "ab"+"c" and "a"+"bc" differ.
  ReplyDigest& Field(std::string_view bytes);
  ReplyDigest& Number(std::uint64_t v);
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

class SeenReplies {
 public:
  static constexpr int kKeptUploads = 8;
  static constexpr int kKeptDays = 30;

  // Loads the record at `path` for `caller_name` and prunes it. `clock` (its sleeps wait
  // for the lock) and `log` must outlive the object.
  SeenReplies(std::string path, std::string_view caller_name, Clock& clock, LogSink& log);

  // Whether this caller's earlier uploads (or this one) posted a reply of that digest.
  bool Contains(std::uint64_t digest) const { return digests_.count(digest) != 0; }
  // Records a posted reply.
  void Add(std::uint64_t digest);

  const std::string& path() const { return path_; }

 private:
  void Load();
  void Fail(const std::string& what);

  std::string path_;
  std::uint32_t caller_ = 0;
  std::uint32_t upload_time_ = 0;
  Clock& clock_;
  LogSink& log_;
  std::unordered_set<std::uint64_t> digests_;
  File file_;  // open from Load on
  bool failed_ = false;
};

}  // namespace plim
