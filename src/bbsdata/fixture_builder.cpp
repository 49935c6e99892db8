/*
 * Writes a complete small BBS to disk from a description, together with a fixture.ini that lets
 * the door find it. The system directory and drive map are settled first, because the door paths
 * that follow are turned into host paths through them. Then come max.prm, the class file, the area
 * data and index, the last-user files, the barricade files and the message bases. An area's path
 * is filled in before its record is encoded, so the record and the base created later agree. A
 * failed step ends the build and leaves the files written so far in place.
 */
#include "bbsdata/fixture_builder.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "bbsdata/area_index.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/bbs_paths.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/fixture_host_toml.h"
#include "bbsdata/message_base_factory.h"
#include "common/crc32.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "common/strings.h"
#include "common/text_convert.h"
#include "platform/file.h"

namespace plim {

namespace {

// Trailing slashes are dropped because Inside expects a root without one. "." and an empty name
// both give the current directory; with /work current, "out/" gives /work/out.
std::string Absolute(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == ".") dir.clear();
  if (!dir.empty() && dir[0] == '/') return dir;
  return dir.empty() ? CurrentDirectory() : JoinPath(CurrentDirectory(), dir);
}

// Whether `host` lies under `root` (the builder writes nowhere else).
bool Inside(const std::string& root, const std::string& host) {
  // The comparison is on text alone and would not notice a path climbing out through "/../", so
  // such a path is refused outright.
  if (host.find("/../") != std::string::npos || host.size() < root.size()) return false;
  // The character after the root must be a slash, or a sibling would pass: with root /tmp/bbs,
  // /tmp/bbs/x is inside but /tmp/bbs2/x is not.
  return host.compare(0, root.size(), root) == 0 && (host.size() == root.size() || host[root.size()] == '/');
}

// The check comes before MakeDirectories, so a refused path leaves no directories behind.
Status WriteFileMakingDirs(const std::string& root, const std::string& host_path, const Bytes& bytes) {
  if (!Inside(root, host_path)) return Status::Invalid("outside the output directory: " + host_path);
  Status s = MakeDirectories(DirName(host_path));
  if (!s.ok()) return s;
  return WriteWholeFile(host_path, bytes);
}

// Builds the fixed part and the heap side by side, then joins them. Field constants are DOS
// offsets, so the Linux layout subtracts the difference in fixed size: 829 - 826 = 3 puts
// SysopName, 0x223, at 0x220.
Bytes EncodePrm(const FixtureDescription& d, const std::string& sysdir) {
  const std::size_t heap_offset = d.layout == BbsLayout::kLinux ? kPrmLinuxHeapOffset : kPrmFixedSize;
  const std::size_t shift = kPrmFixedSize - heap_offset;
  Bytes fixed(heap_offset, 0);
  StoreU16(&fixed[2], static_cast<std::uint16_t>(heap_offset));
  // The heap starts with a lone NUL, so fields left at offset 0 read as empty text. The first
  // value therefore lands at offset 1; if it is "Al", the next one starts at 4.
  std::string heap(1, '\0');
  auto put = [&](std::uint16_t field, const std::string& v) {
    StoreU16(&fixed[field - shift], static_cast<std::uint16_t>(heap.size()));
    heap += v;
    heap += '\0';
  };
  const bool linux_layout = d.layout == BbsLayout::kLinux;
  put(prm::kSysopName, d.sysop);
  put(prm::kSystemName, d.system);
  put(prm::kSystemDirectory, sysdir);
  put(prm::kClassFileBase, d.class_file);
  put(prm::kEchoTossLog, d.echotoss);
  put(prm::kPacketName, d.packet);
  put(prm::kAttachDirectory, d.attach ? *d.attach : (linux_layout ? "attach/" : "Attach\\"));
  put(prm::kAreaFileBase, d.area_file);
  Bytes out = fixed;
  out.insert(out.end(), heap.begin(), heap.end());
  return out;
}

// Characters other than letters and digits become '_', so the name forms one path component.
// "Local.Chat" gives Msg\Local_Chat in the DOS layout and msg/local_chat in the Linux one, with a
// trailing separator added when IsMsgBase holds.
std::string DefaultAreaPath(const FixtureArea& a, BbsLayout layout) {
  std::string name;
  for (char c : a.info.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (layout == BbsLayout::kLinux) {
    std::string p = "msg/" + LowerCase(name);
    return a.info.IsMsgBase() ? p + "/" : p;
  }
  std::string p = "Msg\\" + name;
  return a.info.IsMsgBase() ? p + "\\" : p;
}

// The calls follow the base's order: StartNewMsg, then the header fields, then the text line by
// line, and WriteMsg last to store the message. `serial` goes into the MSGID line of echo and net
// messages, so it must differ from message to message.
void WriteMessage(MessageBase& base, const FixtureMessage& m, const FixtureArea& area,
                  const FixtureDescription& d, Clock& clock, std::uint32_t serial) {
  WallTime now = clock.Now();
  char date[16], time[8];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", now.month, now.day, now.year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetFrom(m.from);
  base.SetTo(m.to);
  base.SetSubj(m.subject);
  base.SetDate(date);
  base.SetTime(time);
  base.SetOrig(area.info.address);
  const std::string orig = AddrToText(area.info.address);
  // Kludges go at the top of the text in both kinds of base, as older tools stored them
  // (the door's readers look there and in Squish control information).
  switch (m.kind) {
    case FixtureMessageKind::kPublic:
      base.SetMailType(MailType::kLocal);
      break;
    case FixtureMessageKind::kPrivate:
      base.SetMailType(MailType::kLocal);
      base.SetPrivate(true);
      break;
    case FixtureMessageKind::kAttach:
      // An attach takes its mail type from the area, so the same kind of message fits both netmail
      // and local areas.
      base.SetMailType(area.info.IsNetMail() ? MailType::kNetmail : MailType::kLocal);
      base.SetFileAttach(true);
      break;
    case FixtureMessageKind::kEcho:
      base.SetMailType(MailType::kEchomail);
      base.WriteLine("\x01MSGID: " + orig + " " + HexLong(serial).substr(0, 8));
      base.WriteLine("\x01PID: plim-fixture");
      break;
    case FixtureMessageKind::kNet:
      base.SetMailType(MailType::kNetmail);
      base.SetPrivate(true);
      base.SetDest(m.dest);
      // INTL names the destination first, then the origin, both without their points. Nonzero
      // points follow in FMPT and TOPT lines.
      base.WriteLine("\x01INTL " + AddrToTextNoPoint(m.dest) + " " + AddrToTextNoPoint(area.info.address));
      // The literal is split because F is a hex digit: written as one string, the escape would run
      // on and swallow it.
      if (area.info.address.point) base.WriteLine("\x01" "FMPT " + std::to_string(area.info.address.point));
      if (m.dest.point) base.WriteLine("\x01TOPT " + std::to_string(m.dest.point));
      base.WriteLine("\x01MSGID: " + orig + " " + HexLong(serial).substr(0, 8));
      break;
  }
  // Lines in the description's text are separated by CR: "a\rb" writes two lines. An empty text
  // still writes one empty line, and a CR at the end adds an empty last line.
  std::size_t start = 0;
  for (;;) {
    std::size_t cr = m.text.find('\r', start);
    base.WriteLine(m.text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  // The tear line and the origin line close an echo message, so they are written after the text.
  if (m.kind == FixtureMessageKind::kEcho) {
    base.WriteLine("");
    base.WriteLine("--- plim-fixture");
    base.WriteLine(" * Origin: " + d.system + " (" + orig + ")");
  }
  (void)base.WriteMsg();
}

}  // namespace

Result<BuiltFixture> BuildFixtureBbs(const FixtureDescription& d, const std::string& output_dir,
                                     Clock& clock) {
  if (d.form == FixtureForm::kHostToml) return BuildHostTomlFixtureBbs(d, output_dir, clock);
  BuiltFixture out;
  out.output_dir = Absolute(output_dir);
  out.layout = d.layout;
  Status s = MakeDirectories(out.output_dir);
  if (!s.ok()) return s;

  std::string sysdir;
  const bool linux_layout = d.layout == BbsLayout::kLinux;
  if (linux_layout) {
    sysdir = d.sysdir ? *d.sysdir : out.output_dir + "/";
  } else {
    // The drive letter of the system directory is mapped to the output directory, so door paths on
    // that drive resolve to places under it. Without a letter there would be nothing to map, hence
    // the refusal.
    sysdir = d.sysdir ? *d.sysdir : "C:\\MAX\\";
    if (sysdir.size() < 2 || sysdir[1] != ':') return Status::Invalid("a DOS sysdir needs a drive letter: " + sysdir);
    out.drives.SetDrive(sysdir[0], out.output_dir);
  }
  const char sep = linux_layout ? '/' : '\\';
  if (sysdir.back() != sep) sysdir += sep;
  BbsPaths paths(out.drives, sysdir);
  out.system_dir_host = paths.ToHost(sysdir);
  out.prm_door_path = sysdir + "max.prm";
  out.last_user_door_path = sysdir.substr(0, sysdir.size() - 1);

  // Configuration, classes.
  s = WriteFileMakingDirs(out.output_dir, paths.ToHost(out.prm_door_path), EncodePrm(d, sysdir));
  if (!s.ok()) return s;
  // Just the two bases are set, since the file name helpers read nothing else. Using the door's
  // own helpers gives the written files the same 80-character cut as the names looked up later.
  BbsParameters params;
  params.class_file_base = d.class_file;
  params.area_file_base = d.area_file;
  s = WriteFileMakingDirs(out.output_dir, paths.ToHost(ClassFileName(params)),
                          EncodeClassFile(d.classes, linux_layout ? kClassLinuxRecordSize : kClassDosRecordSize));
  if (!s.ok()) return s;

  // Areas: the data file (identifier, then the records) and the index.
  std::vector<FixtureArea> areas = d.areas;
  Bytes data;
  data.resize(4);
  StoreU32(data.data(), kAreaDataIdentifier);
  std::vector<std::uint32_t> offsets;
  std::vector<std::string> names;
  for (FixtureArea& a : areas) {
    // A default path is given just to areas that will get a base and named no path themselves. The
    // change is made in the local copy, which the message base loop reads again.
    if (!a.path_given && a.write_base && !a.info.IsDivision()) a.info.path = DefaultAreaPath(a, d.layout);
    // The offset is taken before the record is appended, so the first area gets 4, right after the
    // identifier.
    offsets.push_back(static_cast<std::uint32_t>(data.size()));
    names.push_back(a.info.name);
    Bytes rec = EncodeAreaRecord(a.info, d.layout);
    data.insert(data.end(), rec.begin(), rec.end());
  }
  s = WriteFileMakingDirs(out.output_dir, paths.ToHost(AreaDataFileName(params)), data);
  if (!s.ok()) return s;
  s = WriteFileMakingDirs(out.output_dir, paths.ToHost(AreaIndexFileName(params)), EncodeAreaIndex(offsets, names));
  if (!s.ok()) return s;

  // Last-user files, named as the BBS names them (the node in two hex digits).
  for (const FixtureLastUser& u : d.last_users) {
    // The name uses hex digits, so node 16 is written as lastus10.bbs.
    s = WriteFileMakingDirs(out.output_dir, JoinPath(out.drives.ToHost(out.last_user_door_path), LastUserHexName(u.node)),
                            EncodeLastUser(u.record, d.layout));
    if (!s.ok()) return s;
  }

  for (const FixtureBarricade& b : d.barricades) {
    std::string text;
    for (const std::string& l : b.lines) text += l + "\r\n";
    s = WriteFileMakingDirs(out.output_dir, paths.ToHost(b.door_path), Bytes(text.begin(), text.end()));
    if (!s.ok()) return s;
  }

  // Message bases, written through the door's own base code.
  RecordingLogSink notices;
  SharedFiles files(out.drives, clock, &notices);
  StandardBaseFactory factory(files);
  // The counter runs on across all areas and is raised before use, so the first message gets
  // 0x5F000001 and no number repeats between bases.
  std::uint32_t serial = 0x5F000000;
  for (const FixtureArea& a : areas) {
    if (!a.write_base || a.info.IsDivision() || a.info.path.empty()) continue;
    std::string host = paths.ToHost(a.info.path);
    // Checked here as well, because the base code creates its own files without going through
    // WriteFileMakingDirs.
    if (!Inside(out.output_dir, host)) return Status::Invalid("outside the output directory: " + host);
    // A base for which IsMsgBase holds is itself a directory; for the others the parent directory
    // is enough.
    s = MakeDirectories(a.info.IsMsgBase() ? host : DirName(host));
    if (!s.ok()) return s;
    auto base = factory.Make(a.info);
    base->SetMsgPath(host);
    if (base->CreateMsgBase(0, 0) != 0) return Status::Io("cannot create the message base " + host);
    (void)base->OpenMsgBase();
    for (const FixtureMessage& m : a.messages) WriteMessage(*base, m, a, d, clock, ++serial);
    (void)base->CloseMsgBase();
  }

  // The door settings that find this BBS.
  std::string ini = "[general]\nPrmPath=" + out.prm_door_path + "\nLastUserPath=" + out.last_user_door_path + "\n";
  // Unmapped letters get no line. The Linux layout sets no drive above, so its file holds just the
  // two paths.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (!out.drives.Drive(c).empty()) ini += std::string("Drive") + c + "=" + out.drives.Drive(c) + "\n";
  s = WriteWholeFile(JoinPath(out.output_dir, "fixture.ini"), Bytes(ini.begin(), ini.end()));
  if (!s.ok()) return s;
  return out;
}

// A description that does not parse is returned as a failure before anything is written.
Result<BuiltFixture> BuildFixtureBbsFromText(const std::string& description,
                                             const std::string& output_dir, Clock& clock) {
  auto d = ParseFixtureDescription(description);
  if (!d.ok()) return d.status();
  return BuildFixtureBbs(*d, output_dir, clock);
}

}  // namespace plim
