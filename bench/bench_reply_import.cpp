// The reply import at two base sizes: 5,000 QWK and 5,000 BlueWave replies spread over the
// ten areas of a BBS of 10,000 and of 100,000 messages (Squish and *.MSG, echomail and
// local), each reply answering a message of its area, imported through the door's own
// importers from files on disk (the duplicate record and the echo-toss log included);
// against storing the same 5,000 messages through the message-base code directly (every
// area opened once), measured in the same run on a copy of the same BBS. Prints the time
// per reply, the ratio to the direct store (target: at most 2) and the ratio of the time
// per reply at 100,000 messages to that at 10,000 (target: about 1).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "bench_door.h"
#include "bench_messages.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "common/text_convert.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "packets/bluewave_area_tags.h"
#include "packets/bluewave_reply_format.h"
#include "packets/bluewave_reply_import.h"
#include "packets/qwk_reply_format.h"
#include "packets/qwk_reply_import.h"
#include "packets/reply_post.h"
#include "packets/seen_replies.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

namespace fs = std::filesystem;
using plim::bench::Seconds;

constexpr int kAreas = 10;
constexpr int kReplies = 5000;

// Areas 1-4 Squish echomail, 5-8 Squish local, 9 *.MSG echomail, 10 *.MSG local.
std::string Description(int per_area) {
  std::string d = "system Bench BBS\nclass Normal 10\n";
  for (int a = 1; a <= kAreas; ++a) {
    const bool echo = a <= 4 || a == 9;
    d += "area Area" + std::to_string(a) + "\n  access Normal\n  tag AREA_" + std::to_string(a) + "\n";
    d += std::string("  attr public private realname") + (echo ? " echo\n  address 1:234/5\n" : "\n");
    if (a >= 9) d += "  type msg\n";
    for (int left = per_area; left > 0; left -= 10000)
      d += "  messages " + std::to_string(std::min(left, 10000)) + (echo ? " echo\n" : " public\n");
  }
  return d;
}

std::string Line(int i, int l) {
  return "Line " + std::to_string(l) + " of reply " + std::to_string(i) +
         ": the quick brown fox jumps over the dog.";
}

int AreaOf(int i) {
  return 1 + i % kAreas;
}
// A message every area holds (*.MSG echomail areas begin at 2).
std::uint32_t Answered(int i, int per_area) {
  return 2 + static_cast<std::uint32_t>(i % (per_area - 2));
}

void WriteQwkFile(const std::string& path, int per_area) {
  plim::Bytes file(plim::kQwkBlockSize, ' ');
  for (int i = 0; i < kReplies; ++i) {
    std::string text;
    for (int l = 0; l < 12; ++l) text += Line(i, l) + "\xE3";
    const std::size_t blocks = (text.size() + plim::kQwkBlockSize - 1) / plim::kQwkBlockSize;
    text.resize(blocks * plim::kQwkBlockSize, ' ');
    plim::QwkReplyHeader h;
    h.to = "All";
    h.subject = "Re: bench " + std::to_string(i);
    h.date = "12-24-26";
    h.time = "21:30";
    h.reference = Answered(i, per_area);
    plim::Bytes hb = plim::EncodeQwkReplyHeader(h, AreaOf(i), static_cast<std::int32_t>(blocks + 1));
    file.insert(file.end(), hb.begin(), hb.end());
    file.insert(file.end(), text.begin(), text.end());
  }
  (void)plim::WriteWholeFile(path, file);
}

void WriteBlueWaveFiles(const std::string& dir, int per_area) {
  fs::create_directories(dir);
  std::vector<std::string> tags;
  for (int a = 1; a <= kAreas; ++a) tags.push_back("AREA_" + std::to_string(a));
  const std::vector<std::string> shown = plim::BlueWavePresentedTags(tags);
  plim::BlueWaveUplHeader h;
  h.tear_line = "BenchReader";
  plim::Bytes upl = plim::EncodeBlueWaveUplHeader(h);
  for (int i = 0; i < kReplies; ++i) {
    plim::BlueWaveUplRecord r;
    r.to = "All";
    r.subject = "Re: bench " + std::to_string(i);
    r.area_tag = shown[AreaOf(i) - 1];
    r.text_file = std::to_string(i) + ".MSG";
    r.date = 1766435000;
    r.reply_to = Answered(i, per_area);
    plim::Bytes e = plim::EncodeBlueWaveUplRecord(r);
    upl.insert(upl.end(), e.begin(), e.end());
    std::string text;
    for (int l = 0; l < 12; ++l) text += Line(i, l) + "\r\n";
    (void)plim::WriteWholeFile(dir + "/" + r.text_file, plim::Bytes(text.begin(), text.end()));
  }
  (void)plim::WriteWholeFile(dir + "/BENCH.UPL", upl);
}

// Stores the messages the import makes, through the bases directly, every area open once.
int StoreDirectly(plim::bench::BenchDoor& door, int per_area) {
  std::vector<std::unique_ptr<plim::MessageBase>> bases;
  for (int a = 1; a <= kAreas; ++a) bases.push_back(door.area->OpenAreaBase(static_cast<std::uint16_t>(a)));
  int stored = 0;
  for (int i = 0; i < kReplies; ++i) {
    plim::MessageBase& b = *bases[AreaOf(i) - 1];
    const bool echo = AreaOf(i) <= 4 || AreaOf(i) == 9;
    b.StartNewMsg();
    b.SetLocal(true);
    b.SetMailType(echo ? plim::MailType::kEchomail : plim::MailType::kLocal);
    b.SetReplyTo(Answered(i, per_area));
    b.SetFrom("Joe User");
    b.SetTo("All");
    b.SetSubj("Re: bench " + std::to_string(i));
    b.SetDate("12-24-26");
    b.SetTime("21:30");
    if (echo) {
      b.SetOrig(plim::NetAddress{1, 234, 5, 0});
      b.WriteKludgeLine("\x01MSGID: 1:234/5 " + plim::HexLong(static_cast<std::uint32_t>(i)));
      b.WriteKludgeLine("\x01PID: Plim 2.00");
    }
    std::string text;
    for (int l = 0; l < 12; ++l) text += Line(i, l) + "\r";
    if (echo) text += "--- Plim 2.00\r * Origin: Bench BBS (1:234/5)\r";
    b.WriteString(text);
    stored += b.WriteMsg() == 0 ? 1 : 0;
  }
  return stored;
}

struct Figures {
  double direct = 0, qwk = 0, bluewave = 0;
};

bool Run(const fs::path& root, int per_area, Figures* out) {
  const int total = per_area * kAreas;
  std::printf("building a BBS of %d messages in %d areas...\n", total, kAreas);
  std::fflush(stdout);
  auto clock = plim::MakeSystemClock();
  const fs::path tmpl = root / ("bbs-" + std::to_string(total));
  auto built = plim::BuildFixtureBbsFromText(Description(per_area), tmpl.string(), *clock);
  if (!built.ok()) {
    std::printf("fixture: %s\n", built.status().ToString().c_str());
    return false;
  }
  const fs::path packets = root / ("packets-" + std::to_string(total));
  fs::create_directories(packets);
  WriteQwkFile((packets / "BENCH.MSG").string(), per_area);
  WriteBlueWaveFiles((packets / "bw").string(), per_area);

  // Every timing runs on a fresh copy of the BBS (the copy is made before the clock runs).
  const fs::path copy = root / "run";
  plim::BuiltFixture run_fixture = *built;
  auto fresh = [&] {
    fs::remove_all(copy);
    fs::copy(tmpl, copy, fs::copy_options::recursive);
    // The copy's paths: the DOS drive points at the copy.
    run_fixture = *built;
    for (char c = 'A'; c <= 'Z'; ++c)
      if (run_fixture.drives.Drive(c) == tmpl.string()) run_fixture.drives.SetDrive(c, copy.string());
  };
  bool ok = true;
  auto check = [&ok](bool good, const char* what) {
    if (!good) {
      std::printf("  FAILED: %s\n", what);
      ok = false;
    }
  };

  // One timed upload: the door's BBS, the caller's context, and the import.
  auto upload = [&](const std::function<bool(plim::ReplyImportContext&)>& import, const char* what) {
    plim::bench::BenchDoor door(run_fixture);
    check(door.loaded, "load the BBS");
    plim::bench::BenchUpload up(door, (copy / "plimseen.dat").string());
    check(import(*up.ctx) && up.reporter.posted() == kReplies, what);
  };
  out->direct = Seconds(
      [&] {
        plim::bench::BenchDoor door(run_fixture);
        check(door.loaded, "load the BBS");
        check(StoreDirectly(door, per_area) == kReplies, "store every message directly");
      },
      3, fresh);
  out->qwk = Seconds(
      [&] {
        upload(
            [&](plim::ReplyImportContext& ctx) {
              auto source =
                  plim::FileReplySource::Open(plim::HostFileSystem(), (packets / "BENCH.MSG").string());
              if (!source.ok()) return false;
              plim::ImportQwkMessages(*source, ctx);
              return true;
            },
            "post every QWK reply");
      },
      3, fresh);
  const fs::path bw_run = root / "bw-run";
  out->bluewave = Seconds(
      [&] {
        upload(
            [&](plim::ReplyImportContext& ctx) {
              return plim::ImportBlueWaveDirectory(bw_run.string(), "BENCH", ctx);
            },
            "post every BlueWave reply");
      },
      3,
      [&] {
        fresh();
        // Each run gets the packet anew, as each upload unpacks it anew.
        fs::remove_all(bw_run);
        fs::copy(packets / "bw", bw_run, fs::copy_options::recursive);
      });
  const double per = 1e6 / kReplies;
  std::printf("  direct store      %d messages  %7.3f s  %7.1f us/message\n", kReplies, out->direct,
              out->direct * per);
  std::printf("  QWK import        %d replies   %7.3f s  %7.1f us/reply  ratio %.2f (target <= 2)\n",
              kReplies, out->qwk, out->qwk * per, out->qwk / out->direct);
  std::printf("  BlueWave import   %d replies   %7.3f s  %7.1f us/reply  ratio %.2f (target <= 2)\n",
              kReplies, out->bluewave, out->bluewave * per, out->bluewave / out->direct);
  fs::remove_all(copy);
  fs::remove_all(bw_run);
  fs::remove_all(tmpl);
  fs::remove_all(packets);
  return ok;
}

}  // namespace

int main() {
  const fs::path root =
      fs::temp_directory_path() /
      ("plim-bench-replies-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(root);
  Figures small, large;
  const bool ok = Run(root, 1000, &small) && Run(root, 10000, &large);
  if (ok) {
    std::printf(
        "time per reply at 100,000 messages / at 10,000: QWK %.2f, BlueWave %.2f, direct %.2f (target: about "
        "1)\n",
        large.qwk / small.qwk, large.bluewave / small.bluewave, large.direct / small.direct);
  }
  fs::remove_all(root);
  return ok ? 0 : 1;
}
