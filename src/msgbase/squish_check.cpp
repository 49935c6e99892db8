/*
 * Checks a Squish base for contradictions and returns the first one found as text; the files are
 * only read. LoadBase reads data and index whole and accepts the header, then WalkChain collects
 * the frame offsets of the message chain and of the free chain. The order counts: later steps
 * decode frames at those offsets with no bounds test of their own, and index records are paired
 * with message frames only once the counts agree. The space check runs the full check first, then
 * loads the base again and looks for uncovered bytes.
 */
#include "msgbase/squish_check.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "msgbase/squish_format.h"
#include "platform/file.h"

namespace plim {
namespace {

struct ChainResult {
  std::vector<std::uint32_t> frames;
  Status status;
};

// Gives eight digits, highest nibble first, so 584 becomes 0x00000248.
std::string Hex(std::uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s.push_back(digits[(v >> shift) & 15]);
  return s;
}

// Follows the next links from head until a 0, testing a frame fully before its link is used.
// `what` only words the error text.
ChainResult WalkChain(const Bytes& data, const SquishBaseHeader& h, std::uint32_t header_len,
                      std::uint32_t head, std::uint32_t tail, std::uint16_t type, const char* what) {
  ChainResult r;
  std::set<std::uint32_t> seen;
  std::uint32_t prev = 0;
  std::uint32_t ofs = head;
  // A stored sz_sqhdr of 0 stands for 28 bytes. LoadBase has refused 1 to 27, so the 28 bytes
  // decoded below lie within the length tested first.
  const std::uint32_t fhl = h.sz_sqhdr ? h.sz_sqhdr : kSquishFrameHeaderLength;
  while (ofs != 0) {
    std::string where = std::string(what) + " frame at " + Hex(ofs);
    // An offset is accepted once, so the walk ends even when the links form a ring.
    if (!seen.insert(ofs).second) {
      r.status = Status::Invalid(where + " loops back");
      return r;
    }
    // The sum is 64-bit because an ofs near 0xFFFFFFFF would wrap in 32 bits and pass. This test
    // must precede the decode, which reads straight from memory.
    if (ofs < header_len || std::uint64_t{ofs} + fhl > data.size()) {
      r.status = Status::Invalid(where + " lies outside the data file");
      return r;
    }
    SquishFrameHeader f = DecodeSquishFrameHeader(data.data() + ofs);
    if (f.id != kSquishFrameId) {
      r.status = Status::Invalid(where + " has a bad id");
      return r;
    }
    if (f.frame_type != type) {
      r.status = Status::Invalid(where + " has frame_type " + std::to_string(f.frame_type));
      return r;
    }
    if (f.prev != prev) {
      r.status = Status::Invalid(where + " has prev " + Hex(f.prev) + ", expected " + Hex(prev));
      return r;
    }
    if (std::uint64_t{ofs} + fhl + f.frame_length > h.end_frame) {
      r.status = Status::Invalid(where + " ends past end_frame");
      return r;
    }
    // A free frame's msg_length is not looked at. For a message, only the used part must be in the
    // file; spare room up to frame_length need only end by end_frame.
    if (type == kSquishFrameMessage) {
      if (f.msg_length > f.frame_length || f.msg_length < kSquishMsgHeaderLength) {
        r.status = Status::Invalid(where + " has msg_length " + std::to_string(f.msg_length) +
                                   " for frame_length " + std::to_string(f.frame_length));
        return r;
      }
      if (std::uint64_t{ofs} + fhl + f.msg_length > data.size()) {
        r.status = Status::Invalid(where + " has its message past the end of the file");
        return r;
      }
    }
    r.frames.push_back(ofs);
    prev = ofs;
    ofs = f.next;
  }
  // An empty chain has head 0 and leaves prev at 0, so its tail must be 0 too.
  if (prev != tail) {
    r.status = Status::Invalid(std::string(what) + " chain ends at " + Hex(prev) + " but the header says " +
                               Hex(tail));
  }
  return r;
}

}  // namespace

namespace {

// The base's bytes and header, once read and found usable.
struct LoadedBase {
  Bytes data, index;
  SquishBaseHeader header;
  std::uint32_t header_len = 0;
};

// `out` is filled only after every test has passed; a refusal leaves it untouched.
Status LoadBase(FileSystem& fs, const std::string& base, LoadedBase* out) {
  auto data_r = fs.ReadWholeFile(SquishDataPath(base));
  if (!data_r.ok()) return Status::Invalid("cannot read the data file: " + data_r.status().ToString());
  auto index_r = fs.ReadWholeFile(SquishIndexPath(base));
  if (!index_r.ok()) return Status::Invalid("cannot read the index file: " + index_r.status().ToString());
  const Bytes& data = *data_r;
  if (data.size() < 2) return Status::Invalid("data file shorter than a base header");
  // The length comes from the first two bytes ahead of decoding, since the decoder wants exactly
  // that many bytes. A stored 0 is taken as 256.
  std::uint32_t len = LoadU16(data.data());
  if (len == 0) len = kSquishDefaultHeaderLength;
  if (len > kSquishMaxHeaderLength || len < kSquishMinHeaderLength || data.size() < len) {
    return Status::Invalid("base header length " + std::to_string(len) + " is not usable");
  }
  SquishBaseHeader h = DecodeSquishBaseHeader(Bytes(data.begin(), data.begin() + len));
  if (h.sz_sqhdr != 0 && h.sz_sqhdr < kSquishFrameHeaderLength) return Status::Invalid("sz_sqhdr below 28");
  if (h.end_frame < len) return Status::Invalid("end_frame lies inside the base header");
  // `data` refers to the bytes in data_r, so the moves must follow its last use.
  out->data = std::move(*data_r);
  out->index = std::move(*index_r);
  out->header = std::move(h);
  out->header_len = len;
  return Status::Ok();
}

}  // namespace

Status CheckSquishBase(FileSystem& fs, const std::string& base) {
  LoadedBase b;
  if (Status s = LoadBase(fs, base, &b); !s.ok()) return s;
  const Bytes& data = b.data;
  const Bytes& index = b.index;
  const SquishBaseHeader& h = b.header;
  const std::uint32_t len = b.header_len;

  ChainResult msgs = WalkChain(data, h, len, h.begin_frame, h.last_frame, kSquishFrameMessage, "message");
  if (!msgs.status.ok()) return msgs.status;
  ChainResult frees = WalkChain(data, h, len, h.free_frame, h.last_free_frame, kSquishFrameFree, "free");
  if (!frees.status.ok()) return frees.status;

  const std::uint32_t fhl = h.sz_sqhdr ? h.sz_sqhdr : kSquishFrameHeaderLength;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (auto* chain : {&msgs.frames, &frees.frames}) {
    for (std::uint32_t ofs : *chain) {
      SquishFrameHeader f = DecodeSquishFrameHeader(data.data() + ofs);
      spans.emplace_back(ofs, std::uint64_t{ofs} + fhl + f.frame_length);
    }
  }
  // Once sorted by start, comparing neighbours finds any overlap. The end is exclusive: a frame at
  // 256 with a 28-byte header and frame_length 300 ends at 584, where the next may start.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) {
      return Status::Invalid("frames at " + Hex(static_cast<std::uint32_t>(spans[i - 1].first)) + " and " +
                             Hex(static_cast<std::uint32_t>(spans[i].first)) + " overlap");
    }
  }

  if (msgs.frames.size() != h.num_msg) {
    return Status::Invalid("num_msg is " + std::to_string(h.num_msg) + " but the chain holds " +
                           std::to_string(msgs.frames.size()) + " messages");
  }
  // Only whole records count, so 30 bytes hold 2. Surplus records are allowed and are left out of
  // the decode below.
  if (index.size() / kSquishIndexRecordLength < h.num_msg) {
    return Status::Invalid("the index holds " + std::to_string(index.size() / kSquishIndexRecordLength) +
                           " records for num_msg " + std::to_string(h.num_msg));
  }
  auto records = DecodeSquishIndex(index.data(), std::size_t{h.num_msg} * kSquishIndexRecordLength);
  std::uint32_t last_id = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    std::string where = "index record " + std::to_string(i);
    if (r.ofs != msgs.frames[i]) {
      return Status::Invalid(where + " points at " + Hex(r.ofs) + " but frame " + std::to_string(i) +
                             " of the chain is at " + Hex(msgs.frames[i]));
    }
    // The first record has no predecessor, so only uid bounds it.
    if (r.umsgid <= last_id && i > 0)
      return Status::Invalid(where + " has UMSGID " + std::to_string(r.umsgid) + " out of order");
    if (r.umsgid >= h.uid)
      return Status::Invalid(where + " has UMSGID " + std::to_string(r.umsgid) + " not below uid");
    last_id = r.umsgid;
  }
  return Status::Ok();
}

Status CheckSquishBaseSpace(FileSystem& fs, const std::string& base) {
  if (Status s = CheckSquishBase(fs, base); !s.ok()) return s;
  LoadedBase b;
  if (Status s = LoadBase(fs, base, &b); !s.ok()) return s;
  const SquishBaseHeader& h = b.header;
  const std::uint32_t fhl = h.sz_sqhdr ? h.sz_sqhdr : kSquishFrameHeaderLength;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (auto [head, tail, type, what] :
       {std::tuple{h.begin_frame, h.last_frame, kSquishFrameMessage, "message"},
        std::tuple{h.free_frame, h.last_free_frame, kSquishFrameFree, "free"}}) {
    for (std::uint32_t ofs : WalkChain(b.data, h, b.header_len, head, tail, type, what).frames) {
      const SquishFrameHeader f = DecodeSquishFrameHeader(b.data.data() + ofs);
      spans.emplace_back(ofs, std::uint64_t{ofs} + fhl + f.frame_length);
    }
  }
  std::sort(spans.begin(), spans.end());
  // `at` is the first byte not yet covered. With a 256-byte header and a frame from 256 to 584, a
  // next frame at 700 reports 116 bytes at 0x00000248.
  std::uint64_t at = b.header_len;
  for (const auto& [start, end] : spans) {
    if (start > at) {
      return Status::Invalid(std::to_string(start - at) + " bytes at " + Hex(static_cast<std::uint32_t>(at)) +
                             " belong to no frame of a chain");
    }
    at = std::max(at, end);
  }
  // The loop sees only gaps before a frame; this finds one after the last frame, or in a base
  // without frames.
  if (at < h.end_frame) {
    return Status::Invalid(std::to_string(h.end_frame - at) + " bytes at " +
                           Hex(static_cast<std::uint32_t>(at)) + " belong to no frame of a chain");
  }
  return Status::Ok();
}

}  // namespace plim
