/*
 * Loads unpacked mail packets from a directory and reports what their records hold. The packet
 * readers first pull the directory's regular files into a map keyed by lower-case name, then walk
 * fixed-size records by byte offset. The two checks gather defects as text in `problems` and
 * return early when a required file is missing, since the later steps index into those files. The
 * listing and counting functions report no errors: a missing file reads as empty and gives an
 * empty list or zero.
 */
#include "e2e/e2e_packets.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "common/strings.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// The files of `dir` by lower-case name.
std::map<std::string, Bytes> LowerFiles(const std::string& dir) {
  // Names that differ only in case share one key, so the file found last replaces the earlier one.
  std::map<std::string, Bytes> out;
  for (const DirEntry& e : FindFiles(dir, "*", EntryKind::kRegularFile)) {
    std::string lower = e.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto b = ReadWholeFile(JoinPath(dir, e.name));
    // An unreadable file stays in the map as empty bytes, so a presence test still finds it and
    // only the size and content tests can object.
    out[lower] = b.ok() ? *b : Bytes{};
  }
  return out;
}

// Reads a decimal field and skips whatever is not a digit, so "12    " gives 12 and a blank field
// gives 0. Reading stops at the end of the buffer. Nothing guards against overflow, so fields must
// be short; the callers pass six characters.
int AsciiNumber(const Bytes& b, std::size_t off, std::size_t len) {
  int n = 0;
  for (std::size_t i = off; i < off + len && i < b.size(); ++i) {
    if (b[i] >= '0' && b[i] <= '9') n = n * 10 + (b[i] - '0');
  }
  return n;
}

}  // namespace

bool UnpackZip(const std::string& archive, const std::string& dir) {
  if (!MakeDirectories(dir).ok()) return false;
  // The paths stand between single quotes and so must not contain one themselves. The -o switch
  // overwrites without asking, so unzip does not stop at a prompt.
  const std::string cmd = "unzip -o -qq '" + archive + "' -d '" + dir + "' >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  // 1: warnings only (an Xmodem transfer pads the archive with ^Z bytes).
  return rc == 0 || (WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
}

QwkPacketCheck CheckQwkPacket(const std::string& dir) {
  QwkPacketCheck c;
  auto files = LowerFiles(dir);
  for (const char* need : {"messages.dat", "control.dat", "door.id"})
    if (!files.count(need)) c.problems += std::string("missing ") + need + "; ";
  if (!c.problems.empty()) return c;
  const Bytes& m = files["messages.dat"];
  if (m.size() < 128 || m.size() % 128 != 0) c.problems += "messages.dat is not whole 128-byte blocks; ";
  std::map<int, int> per_conference;
  // The first 128-byte block is not a message, so the walk starts at the second.
  for (std::size_t pos = 128; pos + 128 <= m.size();) {
    const int blocks = AsciiNumber(m, pos + 116, 6);
    // The count includes the header block, so a message needs at least 2. Without a usable count
    // the next header cannot be found, and a count of 0 would keep the loop in place forever.
    if (blocks < 2 || pos + static_cast<std::size_t>(blocks) * 128 > m.size()) {
      c.problems += "bad block count at " + std::to_string(pos) + "; ";
      break;
    }
    // The number is stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
    const int conference = m[pos + 123] | (m[pos + 124] << 8);
    ++per_conference[conference];
    c.conferences.insert(conference);
    ++c.messages;
    pos += static_cast<std::size_t>(blocks) * 128;
  }
  // One index of 5-byte records per conference with mail, as many records as messages.
  for (auto [conference, count] : per_conference) {
    // Conference 7 becomes "007.ndx", while a number of four or more digits keeps its full length.
    std::string ndx = std::to_string(conference);
    while (ndx.size() < 3) ndx = "0" + ndx;
    ndx += ".ndx";
    if (!files.count(ndx)) {
      c.problems += "missing " + ndx + "; ";
    } else if (files[ndx].size() != static_cast<std::size_t>(count) * 5) {
      c.problems += ndx + " holds " + std::to_string(files[ndx].size() / 5) + " records for " +
                    std::to_string(count) + " messages; ";
    }
  }
  const Bytes& control = files["control.dat"];
  const std::string text(control.begin(), control.end());
  if (text.find("Muffin Test BBS") == std::string::npos) c.problems += "control.dat lacks the BBS name; ";
  const Bytes& id = files["door.id"];
  if (std::string(id.begin(), id.end()).find("DOOR = ") == std::string::npos)
    c.problems += "door.id lacks DOOR; ";
  return c;
}

BlueWavePacketCheck CheckBlueWavePacket(const std::string& dir, const std::string& root) {
  BlueWavePacketCheck c;
  auto files = LowerFiles(dir);
  std::string lower_root = root;
  for (char& ch : lower_root) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* ext : {".inf", ".mix", ".fti", ".dat"})
    if (!files.count(lower_root + ext)) c.problems += "missing " + lower_root + ext + "; ";
  if (!c.problems.empty()) return c;
  const Bytes& fti = files[lower_root + ".fti"];
  const Bytes& mix = files[lower_root + ".mix"];
  const Bytes& dat = files[lower_root + ".dat"];
  const Bytes& inf = files[lower_root + ".inf"];
  if (fti.size() % 186 != 0) c.problems += ".fti is not whole records; ";
  if (mix.size() % 14 != 0) c.problems += ".mix is not whole records; ";
  // The size is a 1230-byte header plus 80 bytes per area, so eight areas make 1870 bytes.
  if (inf.size() < 1230 || (inf.size() - 1230) % 80 != 0) c.problems += ".inf has a bad size; ";
  c.messages = static_cast<int>(fti.size() / 186);
  c.areas_with_mail = static_cast<int>(mix.size() / 14);
  for (std::size_t r = 0; r + 186 <= fti.size(); r += 186) {
    const std::uint32_t ptr = LoadU32(fti.data() + r + 170);
    const std::uint32_t len = LoadU32(fti.data() + r + 174);
    // The sum is taken in 64 bits, because two large 32-bit values could wrap around and seem to
    // lie inside the file.
    if (static_cast<std::uint64_t>(ptr) + len > dat.size() || len == 0)
      c.problems += "fti record " + std::to_string(r / 186) + " points outside .dat; ";
  }
  return c;
}

namespace {

// Cuts spaces and NULs from the end only; a NUL in the middle stays in the result.
std::string Trimmed(const Bytes& b, std::size_t off, std::size_t len) {
  std::string s;
  for (std::size_t i = off; i < off + len && i < b.size(); ++i) s += static_cast<char>(b[i]);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Also ends the text at its first NUL, dropping leftover bytes behind it. Without a NUL, find
// gives npos and substr keeps the whole text.
std::string CText(const Bytes& b, std::size_t off, std::size_t len) {
  std::string s = Trimmed(b, off, len);
  return s.substr(0, s.find('\0'));
}

}  // namespace

std::vector<PacketMessage> QwkMessages(const std::string& dir) {
  std::vector<PacketMessage> out;
  auto files = LowerFiles(dir);
  const Bytes& m = files["messages.dat"];
  for (std::size_t pos = 128; pos + 128 <= m.size();) {
    const int blocks = AsciiNumber(m, pos + 116, 6);
    // A smaller count would not move past the header, so the list ends here. A count reaching past
    // the end of the file needs no test, as the loop condition then fails.
    if (blocks < 2) break;
    PacketMessage msg;
    msg.area = m[pos + 123] | (m[pos + 124] << 8);
    msg.to = Trimmed(m, pos + 21, 25);
    msg.from = Trimmed(m, pos + 46, 25);
    msg.subject = Trimmed(m, pos + 71, 25);
    out.push_back(msg);
    pos += static_cast<std::size_t>(blocks) * 128;
  }
  return out;
}

int QwkPersonalCount(const std::string& dir) {
  return static_cast<int>(LowerFiles(dir)["personal.ndx"].size() / 5);
}

int BlueWavePersonalCount(const std::string& dir, const std::string& root) {
  std::string lower_root = root;
  for (char& ch : lower_root) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // This is a copy because the map is a temporary: a reference into it would dangle after this
  // statement.
  const Bytes mix = LowerFiles(dir)[lower_root + ".mix"];
  int n = 0;
  for (std::size_t a = 0; a + 14 <= mix.size(); a += 14) n += LoadU16(mix.data() + a + 8);
  return n;
}

std::vector<PacketMessage> BlueWaveMessages(const std::string& dir, const std::string& root) {
  std::vector<PacketMessage> out;
  auto files = LowerFiles(dir);
  std::string lower_root = root;
  for (char& ch : lower_root) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const Bytes& fti = files[lower_root + ".fti"];
  const Bytes& mix = files[lower_root + ".mix"];
  for (std::size_t a = 0; a + 14 <= mix.size(); a += 14) {
    const int area = std::atoi(CText(mix, a, 6).c_str());
    const std::uint16_t count = LoadU16(mix.data() + a + 6);
    const std::uint32_t first = LoadU32(mix.data() + a + 10);
    for (std::uint32_t k = 0; k < count; ++k) {
      // `first` is a byte offset into .fti, not a record index, and an area's records follow one
      // another. With first 372 and k 1, r is 558, the fourth record.
      const std::size_t r = first + k * 186;
      if (r + 186 > fti.size()) break;
      PacketMessage msg;
      msg.area = area;
      msg.from = CText(fti, r, 36);
      msg.to = CText(fti, r + 36, 36);
      msg.subject = CText(fti, r + 72, 72);
      out.push_back(msg);
    }
  }
  return out;
}

std::vector<std::string> LowerEntries(const std::string& dir) {
  std::vector<std::string> out;
  for (const DirEntry& e : FindFiles(dir, "*", EntryKind::kAny)) {
    std::string lower = e.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The slash lets an expected list tell a directory from a file of the same name.
    out.push_back(lower + (e.is_dir ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace plim::test
