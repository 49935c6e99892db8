// Packing speed of the QWK and BlueWave writers: 10,000 messages stored in a Squish area and
// in a *.MSG area are read once the way the packer reads them (headers and text) and then
// packed into each format; prints messages per second and the packing/reading ratio.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench_messages.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/squish_base.h"
#include "packets/bluewave_writer.h"
#include "packets/qwk_writer.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

using plim::bench::Seconds;

using plim::MessageBase;
// Fills a Squish base and then a *.MSG base with the same messages and passes each to Run, which
// times reading and both packet writers on it. The writers are driven directly, with no mail scan
// or area selection, so the figures show the cost of reading plus formatting. Both bases share one
// work directory, which is emptied between packings, and the first base is closed before the
// second opens.
constexpr int kMessages = 10000;

void Fill(plim::MessageBase& base) {
  plim::bench::FillBenchMessages(base, 0, kMessages);
}

// A count of zero prints a note, so an empty base cannot pass as a very fast one.
void ReadAll(MessageBase& base, bool by_lines) {
  if (plim::bench::ReadAllMessages(base, by_lines) == 0) std::printf("(nothing read)\n");
}

// No BBS is loaded here, so the area record is made up by hand, open to both public and private
// mail.
void Pack(plim::PacketWriter& w, MessageBase& base) {
  plim::PacketArea area;
  area.number = 1;
  area.name = "Bench";
  area.allows_public = area.allows_private = true;
  plim::bench::WriteAllMessages(w, base, area);
}

// The base must already be open and filled. Each repetition constructs its own writer inside the
// timed part, so setup and destruction count as packing time.
void Run(const char* label, MessageBase& base, const std::string& work) {
  plim::RecordingLogSink log;
  const double read_lines = Seconds([&] { ReadAll(base, true); });
  const double read_chars = Seconds([&] { ReadAll(base, false); });
  plim::QwkPacketSettings q;
  q.work_directory = work;
  q.caller = {"John Doe", "Jd", false};
  // Each packing starts from an empty work directory, as in the door.
  auto empty_work = [&] {
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
  };
  const double qwk_s = Seconds(
      [&] {
        plim::QwkPacketWriter qwk(plim::HostFileSystem(), q, log);
        Pack(qwk, base);
      },
      3, empty_work);
  plim::BlueWavePacketSettings b;
  b.work_directory = work;
  b.packet_name = "BENCH";
  b.caller = q.caller;
  const double bw_s = Seconds(
      [&] {
        plim::BlueWavePacketWriter bw(plim::HostFileSystem(), b, log);
        Pack(bw, base);
      },
      3, empty_work);
  // QWK is compared with reading by lines and BlueWave with reading byte by byte; the read speed
  // shown is the by-lines one. QWK at 0.30 s against 0.20 s of reading gives x1.50.
  std::printf("%-8s read %8.0f msg/s   QWK %8.0f msg/s (x%.2f of reading)   BlueWave %8.0f msg/s (x%.2f)\n",
              label, kMessages / read_lines, kMessages / qwk_s, qwk_s / read_lines, kMessages / bw_s,
              bw_s / read_chars);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() /
      ("plim-bench-packets-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(root / "work");
  fs::create_directories(root / "msg");
  auto clock = plim::MakeSystemClock();
  plim::PathMap paths;
  plim::SharedFiles files(plim::HostFileSystem(), paths, *clock);
  {
    plim::SquishBase squish(files);
    squish.SetMsgPath((root / "squish").string());
    // The Squish base is created before it is opened, whereas the *.MSG base below only needs its
    // directory, made above.
    squish.CreateMsgBase(0, 0);
    squish.OpenMsgBase();
    Fill(squish);
    Run("Squish", squish, (root / "work").string());
    squish.CloseMsgBase();
  }
  {
    plim::FidoMsgBase fido(files);
    fido.SetMsgPath((root / "msg").string());
    fido.OpenMsgBase();
    Fill(fido);
    Run("*.MSG", fido, (root / "work").string());
    fido.CloseMsgBase();
  }
  // Runs after both bases are closed and out of scope, so none of their files are still in use.
  fs::remove_all(root);
  return 0;
}
