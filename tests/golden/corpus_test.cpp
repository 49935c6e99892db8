// The corpus of tests/corpus/: for every format the door reads, small good files that its
// reader must accept and bad files that it must refuse (or read in its defined lenient way)
// for the reason that tests/corpus/<format>/bad/reasons.txt names. Each reader is the
// door's own, over the file as it lies on disk; the verdict texts below turn what the
// reader reports into one line. The fuzzers' findings are replayed by the corpus.fuzz.*
// tests (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "bbsdata/access_classes.h"
#include "bbsdata/area_index.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/host_area_files.h"
#include "bbsdata/last_user.h"
#include "common/shared_file.h"
#include "doorenv/caller_settings.h"
#include "doorenv/node_control_reader.h"
#include "msgbase/fido_date_text.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "packets/bluewave_reply_format.h"
#include "packets/offline_config.h"
#include "packets/qwk_reply_format.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

// Every verdict for an acceptable file begins with these two letters. The good-file test compares
// only the first two characters, so a verdict may add details such as a record count after them,
// and a refusal text must not start with "ok".
const char* const kOk = "ok";

// A file that cannot be read comes back as empty bytes, so a missing half of a pair is judged like
// a file of length zero.
Bytes Read(const std::string& path) {
  Result<Bytes> b = ReadWholeFile(path);
  return b.ok() ? *b : Bytes{};
}

// A corpus entry: the path without its extension; a format of two files (a base, an index
// and its data) has one entry per pair.
using Verdict = std::function<std::string(const std::string& stem)>;

// Works on a copy in a temporary folder, so that opening and walking the base cannot change the
// corpus. The walk only has to come to an end, and nothing it reads enters the verdict. What
// decides is the open code and then the structure check.
std::string SquishVerdict(const std::string& stem) {
  test::TempDir dir;
  const std::string base = dir.Sub("area");
  if (!WriteWholeFile(base + ".sqd", Read(stem + ".sqd")).ok() ||
      !WriteWholeFile(base + ".sqi", Read(stem + ".sqi")).ok())
    return "cannot copy";
  PathMap paths;
  FakeClock clock;
  SharedFiles files(HostFileSystem(), paths, clock);
  SquishBase b(files);
  b.SetMsgPath(base);
  if (std::uint16_t rc = b.OpenMsgBase(); rc != 0) return "open refused: " + std::to_string(rc);
  // The packer's walk must stay inside whatever the files say.
  int messages = 0;
  // The cap of 10000 messages ends the walk even if damaged links lead round in a circle. The line
  // loop below has its own cap for the same reason.
  for (b.SeekFirst(0); b.SeekFound() && messages < 10000; b.SeekNext(), ++messages) {
    b.ReadHeader();
    (void)b.GetTo();
    b.RewindText();
    for (int lines = 0; !b.EndOfText() && lines < 10000; ++lines) (void)b.GetString(79);
  }
  b.CloseMsgBase();
  // The check runs on the closed base and reads the copied files afresh by their path, independent
  // of the reader object above.
  Status check = CheckSquishBase(HostFileSystem(), base);
  return check.ok() ? kOk : "damaged: " + check.message();
}

// The reader takes a folder of numbered messages, so the entry is copied as message 1 of an
// otherwise empty folder. The verdict covers opening, reading the header, the date, and what
// marking the message as received does to a file with a short header.
std::string FidoMsgVerdict(const std::string& stem) {
  test::TempDir dir;
  const Bytes original = Read(stem + ".msg");
  if (!WriteWholeFile(dir.Sub("1.msg"), original).ok()) return "cannot copy";
  PathMap paths;
  FakeClock clock;
  SharedFiles files(HostFileSystem(), paths, clock);
  std::string verdict = kOk;
  {
    // The inner block ends the base's lifetime before the file is read back, so the comparison
    // below sees the file as the reader finally left it.
    FidoMsgBase b(files);
    b.SetMsgPath(dir.path());
    if (std::uint16_t rc = b.OpenMsgBase(); rc != 0) return "open refused: " + std::to_string(rc);
    b.SeekFirst(1);
    b.ReadHeader();
    if (b.error_code() != 0) return "read refused: " + std::to_string(b.error_code());
    for (int lines = 0; !b.EndOfText() && lines < 100000; ++lines) (void)b.GetString(79);
    // This does not return early, because the received mark must still be set. For a header cut
    // short, the verdict below replaces this one.
    if (b.GetDate() == kFidoBadDate) verdict = "date not understood";
    // This is the write that the check for a short header looks for: the file must still equal the
    // original bytes afterwards.
    b.SetReceived(true);
  }
  // A header cut short is read as zeros and never patched.
  if (original.size() < fido::kHeaderSize)
    return Read(dir.Sub("1.msg")) == original ? "header cut short, left alone" : "header cut short, patched";
  return verdict;
}

std::string PrmVerdict(const std::string& stem) {
  const BbsParameters p = ParseBbsParameters(Read(stem + ".prm"));
  // The order of the rows is the order in which empty fields are listed in the verdict, so moving
  // a row changes texts that reasons.txt must match exactly.
  const std::pair<const char*, const std::string*> fields[] = {
      {"sysop name", &p.sysop_name},
      {"system name", &p.system_name},
      {"system directory", &p.system_directory},
      {"class file", &p.class_file_base},
      {"echo-toss log", &p.echo_toss_log},
      {"packet name", &p.packet_name},
      {"attach directory", &p.attach_directory},
      {"area file", &p.area_file_base},
  };
  std::string empty;
  int count = 0;
  for (auto [name, value] : fields) {
    if (!value->empty()) continue;
    // The comma goes before every name but the first. With the sysop name and the class file
    // empty, the result is "empty: sysop name, class file".
    empty += (count++ ? ", " : "") + std::string(name);
  }
  // The 8 is the number of rows in the table above and has to change with it.
  if (count == 8) return "every field empty";
  if (count > 0) return "empty: " + empty;
  return std::string(kOk) + " " + LayoutName(p.layout);
}

// The check the door makes on area files the BBS rewrites while doors run, then every area
// read through the index.
std::string AreaVerdict(const std::string& stem) {
  const Bytes index = Read(stem + ".idx"), data = Read(stem + ".dat");
  // The two files are compared with each other first, and a mismatch is returned as the verdict in
  // the checker's own words before any area is read.
  if (std::optional<std::string> why = AreaFilesInconsistency(index, data)) return *why;
  AreaIndex areas = AreaIndex::FromBytes(index, data, BbsLayout::kDos);
  if (!areas.data_identifier_ok()) return "no data file identifier";
  for (std::uint16_t n = 1; n <= areas.AreaCount(); ++n) {
    AreaInfo a;
    // Areas count from 1. A failed read is tolerated when the entry is a division, but a division
    // still needs a name to pass the next check.
    if (!areas.ReadArea(n, &a) && !a.IsDivision()) return "area " + std::to_string(n) + ": no record";
    if (a.name.empty()) return "area " + std::to_string(n) + ": no name";
  }
  return std::string(kOk) + " " + LayoutName(areas.layout()) + ", " + std::to_string(areas.AreaCount()) +
         " areas";
}

std::string ClassVerdict(const std::string& stem) {
  const Bytes f = Read(stem + ".dat");
  ClassFileError error = ClassFileError::kNone;
  const ClassTable t = ParseClassFile(f, &error);
  if (error == ClassFileError::kBadIdentifier) return "bad identifier";
  // The announced number of records is the 16-bit value at offset 6, so the file needs 8 bytes
  // before it can be read; a shorter file counts as announcing none. If 5 are announced and the
  // parser returns 3, the verdict is "3 of 5 records".
  const std::size_t announced = f.size() >= 8 ? LoadU16(f.data() + 6) : 0;
  if (t.classes.size() < announced)
    return std::to_string(t.classes.size()) + " of " + std::to_string(announced) + " records";
  for (std::size_t i = 0; i < t.classes.size(); ++i)
    if (t.classes[i].name.empty()) return "class " + std::to_string(i + 1) + ": no name";
  return std::string(kOk) + " " + std::to_string(t.record_size) + "-byte records";
}

std::string LastUserVerdict(const std::string& stem) {
  std::optional<LastUserRecord> u = ParseLastUser(Read(stem + ".bbs"));
  if (!u) return "shorter than a record";
  if (u->name.empty()) return "no name";
  return std::string(kOk) + " " + LayoutName(u->layout);
}

std::string NodeControlVerdict(const std::string& stem) {
  test::TempDir dir;
  const Bytes bytes = Read(stem + ".ctl");
  if (!WriteWholeFile(dir.Sub("NODE1.CTL"), bytes).ok()) return "cannot copy";
  DoorUser user;
  user.node = 1;
  // The record starts out with defaults, and the size test below reports a short file by its
  // length alone, without looking into the record.
  NodeControl record = DefaultNodeControl(WallTime{});
  if (auto failure = ReadNodeControl(HostFileSystem(), dir.path(), user, record)) return failure->screen_text;
  if (bytes.size() < kNodeControlSize) return "shorter than a record: defaults kept";
  return kOk;
}

// A returning caller (the first record's name) is found with the record's tags, and a new
// caller is appended at the record boundary after the last whole record.
std::string SettingsVerdict(const std::string& stem) {
  test::TempDir dir;
  const Bytes f = Read(stem + ".dat");
  const std::string path = dir.Sub(kCallerSettingsFileName);
  if (!WriteWholeFile(path, f).ok()) return "cannot copy";
  PathMap paths;
  FakeClock clock;
  SharedFiles files(HostFileSystem(), paths, clock);
  // Integer division drops a broken tail: two records and a half give 2, and the new caller must
  // then become the third.
  const std::size_t whole = f.size() / kUserSettingsSize;
  if (whole > 0) {
    const UserSettings first = DecodeUserSettings(f.data());
    UserSettings s = SessionCallerSettings(first.name, first.alias, 10);
    if (Status st = LoadCallerSettings(files, path, 1700000000, s); !st.ok())
      return "load failed: " + st.ToString();
    if (s.tagged != first.tagged || s.archiver != first.archiver) return "returning caller not found";
  }
  UserSettings fresh = SessionCallerSettings("Nobody New", "", 10);
  if (Status st = LoadCallerSettings(files, path, 1700000000, fresh); !st.ok())
    return "load failed: " + st.ToString();
  const Bytes after = Read(path);
  // Exactly one record may have been added by both loads together. This also proves that the
  // returning caller was not appended a second time, and that a broken tail was replaced and not
  // kept in front of the new record.
  if (after.size() != (whole + 1) * kUserSettingsSize) return "new caller not appended at a record boundary";
  if (DecodeUserSettings(after.data() + whole * kUserSettingsSize).name != "Nobody New")
    return "new caller lost";
  // The tail is reported last, so this verdict also means that the append itself worked.
  if (f.size() % kUserSettingsSize != 0) return "broken tail overwritten by the next record";
  return std::string(kOk) + " " + std::to_string(whole) + " records";
}

std::string QwkReplyVerdict(const std::string& stem) {
  const Bytes f = Read(stem + ".msg");
  QwkReplyReader reader(f);
  if (reader.IsEmptyFile()) return "no header block";
  QwkReplyReader::Reply reply;
  std::size_t replies = 0;
  // The loop is left only by the returns below. Each good reply has its text decoded as well, then
  // the loop asks for the next one.
  for (;;) {
    switch (reader.Next(&reply)) {
      case QwkReplyReader::Step::kReply:
        (void)reader.Text(reply);
        ++replies;
        continue;
      case QwkReplyReader::Step::kEnd:
        return std::string(kOk) + " " + std::to_string(replies) + " replies";
      case QwkReplyReader::Step::kBadBlockCount:
        return "reply " + std::to_string(reply.index) + ": block count not usable";
      case QwkReplyReader::Step::kPastEnd:
        return "reply " + std::to_string(reply.index) + ": runs past the end";
    }
  }
}

std::string UplVerdict(const std::string& stem) {
  const BlueWaveUpl upl = ParseBlueWaveUpl(Read(stem + ".upl"));
  if (!upl.header_complete) return "shorter than its header";
  for (std::size_t i = 0; i < upl.records.size(); ++i)
    if (!upl.records[i].complete) return "record " + std::to_string(i + 1) + ": cut short";
  return std::string(kOk) + " " + std::to_string(upl.records.size()) + " replies";
}

std::string PdqVerdict(const std::string& stem) {
  const Bytes f = Read(stem + ".pdq");
  const OfflineConfig c = ParsePdq(f);
  // Tested before the flag, so that a short file gets its own reason and not the general one about
  // area changes.
  if (f.size() < kPdqHeaderSize) return "shorter than its header: no area changes";
  if (!c.area_changes) return "no area changes announced";
  return std::string(kOk) + " " + std::to_string(c.areas.size()) + " areas";
}

std::string OlcVerdict(const std::string& stem) {
  const OfflineConfig c = ParseOlc(Read(stem + ".olc"));
  if (!c.area_changes) return "no area changes announced";
  return std::string(kOk) + " " + std::to_string(c.areas.size()) + " areas";
}

// The extension only selects which files name an entry; the verdict function adds the extensions
// it reads. For squish the .sqd names the pair, so a lone .sqi is not noticed.
struct Format {
  const char* name;
  const char* extension;  // of the file that names an entry
  Verdict verdict;
};

// The name is both the corpus folder and the suffix of the test name, so it may hold only letters,
// digits and underscores. A new row needs a good and a bad folder with at least one entry each, or
// its tests fail.
const Format kFormats[] = {
    {"squish", ".sqd", SquishVerdict},
    {"fidomsg", ".msg", FidoMsgVerdict},
    {"prm", ".prm", PrmVerdict},
    {"area", ".idx", AreaVerdict},
    {"class", ".dat", ClassVerdict},
    {"lastuser", ".bbs", LastUserVerdict},
    {"nodectl", ".ctl", NodeControlVerdict},
    {"plimuser", ".dat", SettingsVerdict},
    {"qwk_reply", ".msg", QwkReplyVerdict},
    {"bluewave_upl", ".upl", UplVerdict},
    {"pdq", ".pdq", PdqVerdict},
    {"olc", ".olc", OlcVerdict},
};

std::string CorpusDir(const char* format, const char* kind) {
  return std::string(PLIM_SOURCE_DIR) + "/tests/corpus/" + format + "/" + kind;
}

// Entry names (without extension) of a corpus folder, sorted.
std::vector<std::string> Entries(const std::string& dir, const char* extension) {
  std::vector<std::string> out;
  // A missing folder gives an empty list, which the tests report as a failure, where the iterator
  // would throw.
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == extension) out.push_back(e.path().stem().string());
  // Directory iteration has no defined order; sorting keeps the failure output stable.
  std::sort(out.begin(), out.end());
  return out;
}

// reasons.txt: one line per bad entry, its name, a blank, the reason.
std::map<std::string, std::string> Reasons(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::ifstream in(dir + "/reasons.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The first blank ends the name, so entry names cannot contain one. "cut 3 of 5 records" gives
    // the entry "cut" and the reason "3 of 5 records". A line without a blank gives an empty
    // reason, and the later of two lines for one name wins.
    const std::size_t blank = line.find(' ');
    out[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return out;
}

class CorpusTest : public ::testing::TestWithParam<Format> {};

TEST_P(CorpusTest, GoodFilesAreAccepted) {
  const Format& f = GetParam();
  const std::string dir = CorpusDir(f.name, "good");
  const std::vector<std::string> entries = Entries(dir, f.extension);
  EXPECT_FALSE(entries.empty()) << "no good files in " << dir;
  for (const std::string& e : entries) {
    const std::string verdict = f.verdict(dir + "/" + e);
    EXPECT_EQ(verdict.substr(0, 2), kOk) << e << ": " << verdict;
  }
}

TEST_P(CorpusTest, BadFilesAreRefusedForTheirReason) {
  const Format& f = GetParam();
  const std::string dir = CorpusDir(f.name, "bad");
  const std::vector<std::string> entries = Entries(dir, f.extension);
  const std::map<std::string, std::string> reasons = Reasons(dir);
  EXPECT_FALSE(entries.empty()) << "no bad files in " << dir;
  for (const std::string& e : entries) {
    auto it = reasons.find(e);
    if (it == reasons.end()) {
      // The message includes the verdict the file gives now, ready to be checked and entered in
      // reasons.txt.
      ADD_FAILURE() << e << " has no line in " << dir
                    << "/reasons.txt (it gives: " << f.verdict(dir + "/" + e) << ")";
      continue;
    }
    // The whole text must match, so rewording a verdict means changing the reasons files too.
    EXPECT_EQ(f.verdict(dir + "/" + e), it->second) << e;
  }
  // The reverse check: a line whose file was removed or renamed fails here and cannot go stale
  // unnoticed.
  for (const auto& [name, reason] : reasons)
    EXPECT_TRUE(std::find(entries.begin(), entries.end(), name) != entries.end())
        << name << " is listed but missing";
}

// Each of the 12 formats runs both tests, with names such as
// Formats/CorpusTest.GoodFilesAreAccepted/squish.
INSTANTIATE_TEST_SUITE_P(Formats, CorpusTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace plim
