// The whole packing path of a download - the mail scan, PackMail with its per-area frame,
// selection and progress bar, and the QWK or BlueWave writer - over 10,000 new messages of
// a Squish area and of a *.MSG area (packet limit raised), against reading the same
// messages through the message base (headers, then the text line by line and byte by byte).
// Prints messages per second and the packing/reading ratio (target: at most 1.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "bench_messages.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "fixture/fixture_builder.h"
#include "packets/bluewave_writer.h"
#include "packets/mail_scan.h"
#include "packets/pack_mail.h"
#include "packets/qwk_writer.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "terminal/door_io.h"

namespace {

using plim::bench::Seconds;

// Builds a throwaway BBS with two areas, fills both, and then for each area compares plain reading
// with a full scan and pack in both packet formats. One CurrentArea object is shared by the
// filling, the reading and the packing, so the code reopens the wanted area before using its base
// or its record. The tagged areas in the settings limit a scan to the area under test. A third
// timing runs the writer without scan or selection, which separates the cost of the format from
// the cost of the frame around it.
constexpr int kMessages = 10000;
// Must exceed kMessages so the limit does not cut the packet short, and must fit in a signed
// 16-bit integer, whose maximum is 32,767.
constexpr std::int16_t kRaisedLimit = 32000;

void Fill(plim::MessageBase& base) {
  plim::bench::FillBenchMessages(base, 1, kMessages);
}

// The order of the types fixes the area numbers: Squish becomes area 1 and *.MSG area 2. The loops
// in main and the labels array rely on that order. Class Normal has level 10, the level main gives
// the caller.
std::string Description() {
  std::string d = "layout dos\nsysop Sam Sysop\nsystem Bench BBS\npacket BENCH\nclass Normal 10\n";
  for (const char* type : {"squish", "msg"}) {
    d += std::string("area ") + (type[0] == 's' ? "SquishArea" : "MsgArea") +
         "\n  access Normal\n  attr public private\n";
    d += std::string("  type ") + type + "\n  messages 1 public\n";
  }
  return d;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() /
      ("plim-bench-pack-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(root / "work");
  auto clock = plim::MakeSystemClock();

  std::printf("building %d messages in a Squish and a *.MSG area...\n", kMessages);
  auto built = plim::BuildFixtureBbsFromText(Description(), (root / "bbs").string(), *clock);
  if (!built.ok()) {
    std::printf("fixture: %s\n", built.status().ToString().c_str());
    return 1;
  }
  plim::RecordingLogSink log;
  plim::PrmSource source(plim::HostFileSystem(), built->prm_door_path, built->last_user_door_path,
                         built->drives);
  plim::BbsData bbs{plim::HostFileSystem()};
  // These loaders return a true value on failure, so the chain stops at the first one that fails.
  if (plim::TryLoadBbsParameters(source, bbs) || plim::TryLoadAreaIndex(source, bbs, log) ||
      plim::TryLoadAccessClasses(source, bbs)) {
    std::printf("could not load the fixture BBS\n");
    return 1;
  }
  plim::SharedFiles files(plim::HostFileSystem(), built->drives, *clock);
  plim::StandardBaseFactory factory(files);
  plim::CurrentArea area(bbs, factory, plim::BbsDiagnostics{log, false, nullptr});

  // A local session whose screen goes nowhere.
  plim::DoorUser user;
  user.local_mode = true;
  user.com_port = 0;
  auto line = plim::MakeNoConnection();
  plim::Console console;
  plim::NullKeyboard keyboard;
  plim::DoorIo io(user, *line, console, keyboard, *clock, plim::HostFileSystem());

  plim::UserSettings settings;
  settings.name = "John Doe";
  settings.alias = "Jd";
  settings.level = 10;

  // Both areas are filled before anything is timed, so the measurements of the first area already
  // run beside a full second one.
  for (int n = 1; n <= 2; ++n) {
    area.OpenArea(static_cast<std::int16_t>(n));
    Fill(*area.base());
  }

  const char* labels[] = {"Squish", "*.MSG"};
  for (int n = 1; n <= 2; ++n) {
    area.OpenArea(static_cast<std::int16_t>(n));
    plim::MessageBase* base = area.base();
    (void)plim::bench::ReadAllMessages(*base, true);  // warm the file cache
    const double read_lines = Seconds([&] { (void)plim::bench::ReadAllMessages(*base, true); });
    const double read_chars = Seconds([&] { (void)plim::bench::ReadAllMessages(*base, false); });
    // The faster way of reading is the yardstick, which makes the packing ratio the stricter of
    // the two possible ones.
    const double read = std::min(read_lines, read_chars);
    // A download opens the area twice (scan, packing): the *.MSG base lists its directory.
    const double open = Seconds([&] { area.OpenArea(static_cast<std::int16_t>(n)); }, 1);
    std::printf("%-7s OpenArea %.1f ms (a download opens the area twice)\n", labels[n - 1], open * 1000);
    // The timed OpenArea calls come after the earlier pointer was taken, so the base is fetched
    // again rather than reusing that pointer.
    base = area.base();

    // Clearing the tags first leaves area n as the only tagged one; otherwise the second round
    // would also pack the Squish area.
    settings.tagged.fill(0);
    settings.SetTagged(n, true);
    for (plim::PacketFormat f : {plim::PacketFormat::kQwk, plim::PacketFormat::kBlueWave}) {
      plim::MailScope scope{bbs,
                            area,
                            settings,
                            settings.level,
                            plim::CallerAccess{settings.name, settings.alias, 0, false},
                            plim::BbsDiagnostics{log, false, nullptr},
                            true};
      scope.format = f;  // the scan counts what this format's packet holds
      // Builds a new writer for every run, so no packet state carries over from one repetition to
      // the next. Both formats use the same work directory and packet name, which is why the
      // directory is emptied between runs.
      auto make_writer = [&]() -> std::unique_ptr<plim::PacketWriter> {
        if (f == plim::PacketFormat::kQwk) {
          plim::QwkPacketSettings q;
          q.work_directory = (root / "work").string();
          q.packet_name = "BENCH";
          q.caller = plim::PacketCallerFrom(scope);
          q.bbs_areas = plim::AllPacketAreas(scope);
          return std::make_unique<plim::QwkPacketWriter>(plim::HostFileSystem(), q, log);
        }
        plim::BlueWavePacketSettings b;
        b.work_directory = (root / "work").string();
        b.packet_name = "BENCH";
        b.caller = plim::PacketCallerFrom(scope);
        b.bbs_areas = plim::AllPacketAreas(scope);
        return std::make_unique<plim::BlueWavePacketWriter>(plim::HostFileSystem(), b, log);
      };
      // Stays 0 if every PackMail run fails, so the printed "packed" figure shows whether the
      // timing beside it means anything.
      std::uint32_t written = 0;
      // A download starts from an empty work directory: the door empties it first.
      auto empty_work = [&] {
        fs::remove_all(root / "work");
        fs::create_directories(root / "work");
      };
      // The timed part covers the scan, creating the writer, packing, and destroying the writer at
      // the end of the lambda.
      const double pack = Seconds(
          [&] {
            plim::ScanResult scan = plim::ScanMail(io.view(), scope, true, 1, kRaisedLimit);
            auto writer = make_writer();
            auto r = plim::PackMail(io.view(), scope, *writer, f, scan, true, 1, kRaisedLimit);
            if (r.ok()) written = r->written;
          },
          3, empty_work);
      // ScanMail and PackMail worked through the same area object, so area n is opened again
      // before its current record and base are used.
      area.OpenArea(static_cast<std::int16_t>(n));
      const plim::PacketArea packet_area = plim::PacketAreaFrom(bbs.areas.current(), false);
      const double alone = Seconds(
          [&] {
            auto writer = make_writer();
            plim::bench::WriteAllMessages(*writer, *area.base(), packet_area);  // the writer alone
          },
          3, empty_work);
      // Speeds divide the constant 10,000 by the seconds, not the packed count. The ratios divide
      // seconds, so lower is better: packing in 0.30 s against reading in 0.20 s prints x1.50. The
      // frame ratio compares the full path with the writer alone.
      std::printf(
          "%-7s %-8s packed %5u: %7.0f msg/s   read %7.0f msg/s (lines %7.0f, bytes %7.0f)   "
          "x%.2f of reading   writer alone %7.0f msg/s (frame x%.2f)\n",
          labels[n - 1], f == plim::PacketFormat::kQwk ? "QWK" : "BlueWave", written, kMessages / pack,
          kMessages / read, kMessages / read_lines, kMessages / read_chars, pack / read, kMessages / alone,
          pack / alone);
    }
  }
  fs::remove_all(root);
  return 0;
}
