// Benchmark of the *.MSG base: builds an area of 5,000 messages of about 1 KB, then
// measures reading every message (opening the area, each header, the text through
// GetString) against a plain read of the same files (one directory read, then each file
// opened and read with one read loop), and storing 10,000 new messages. The target: the
// door within 1.7x of the plain read (the reference message-base library of the FidoNet
// tools on Linux reads such an area in 1.7x the plain read).
// Usage: plim-bench-msgbase_fido [messages-to-read] [messages-to-store]
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/shared_file.h"
#include "msgbase/fido_msg_base.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace {

using plim::FidoMsgBase;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string MessageText(int i) {
  std::string text;
  int line = 0;
  while (text.size() < 1000) {
    text += "Line " + std::to_string(line++) + " of message " + std::to_string(i) +
            ": the quick brown fox jumps over the lazy dog\r";
  }
  return text;
}

bool Store(FidoMsgBase& base, int i) {
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetFrom("Bench Writer");
  base.SetTo("All");
  base.SetSubj("Benchmark message " + std::to_string(i));
  base.SetDate("07-05-97");
  base.SetTime("14:30");
  base.WriteString(MessageText(i));
  return base.WriteMsg() == 0;
}

// Stores `count` messages into `dir`; messages per second, or -1 on failure.
double StoreMany(plim::SharedFiles& files, const std::string& dir, int count) {
  FidoMsgBase base(files);
  base.SetMsgPath(dir);
  if (base.OpenMsgBase() != 0) return -1;
  auto t0 = Clock::now();
  for (int i = 0; i < count; ++i)
    if (!Store(base, i)) return -1;
  return count / Seconds(t0);
}

struct ReadResult {
  double seconds = 0;
  long messages = 0;
  long text_bytes = 0;
};

ReadResult ReadAll(plim::SharedFiles& files, const std::string& dir) {
  FidoMsgBase base(files);
  base.SetMsgPath(dir);
  ReadResult r;
  auto t0 = Clock::now();
  (void)base.OpenMsgBase();
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    r.text_bytes += static_cast<long>(base.GetFrom().size() + base.GetTo().size() + base.GetSubj().size());
    plim::NetAddress orig;
    base.GetOrig(orig);
    (void)base.GetDate();
    base.RewindText();
    while (!base.EndOfText()) r.text_bytes += static_cast<long>(base.GetString(79).size());
    ++r.messages;
  }
  r.seconds = Seconds(t0);
  return r;
}

// The same files' bytes: the directory read once, each *.msg file opened and read with one
// read loop.
ReadResult ReadRaw(const std::string& dir) {
  ReadResult r;
  std::vector<char> buf(65536);
  auto t0 = Clock::now();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return r;
  while (struct dirent* e = ::readdir(d)) {
    const std::size_t len = std::strlen(e->d_name);
    if (len < 5 || strcasecmp(e->d_name + len - 4, ".msg") != 0) continue;
    int fd = ::open((dir + "/" + e->d_name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) r.text_bytes += n;
    ::close(fd);
    ++r.messages;
  }
  ::closedir(d);
  r.seconds = Seconds(t0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int area_size = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int store_count = argc > 2 ? std::atoi(argv[2]) : 10000;
  char templ[] = "/tmp/plim-bench-fido-XXXXXX";
  if (::mkdtemp(templ) == nullptr) return 1;
  const std::string root = templ;
  const std::string area = root + "/area", fresh = root + "/fresh";
  (void)plim::MakeDirectories(area);
  (void)plim::MakeDirectories(fresh);

  plim::PathMap paths;
  auto clock = plim::MakeSystemClock();
  plim::SharedFiles files(paths, *clock);

  double build_rate = StoreMany(files, area, area_size);
  ReadResult best{1e9, 0, 0}, raw_best{1e9, 0, 0};
  for (int round = 0; round < 5; ++round) {
    ReadResult r = ReadAll(files, area);
    if (r.seconds < best.seconds) best = r;
    ReadResult raw = ReadRaw(area);
    if (raw.seconds < raw_best.seconds) raw_best = raw;
  }
  double store_rate = StoreMany(files, fresh, store_count);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);

  std::printf("*.MSG area: %d messages of about 1 KB\n", area_size);
  std::printf("  building the area:      %9.0f messages/s\n", build_rate);
  std::printf("  read all (header+text): %9.0f messages/s  (%.3f s, %ld messages)\n",
              best.messages / best.seconds, best.seconds, best.messages);
  std::printf("  plain read of the files: %8.0f files/s     (%.3f s, %ld bytes)\n",
              raw_best.messages / raw_best.seconds, raw_best.seconds, raw_best.text_bytes);
  std::printf("  ratio read-all / plain: %9.2f x  (target: within 1.7x)\n", best.seconds / raw_best.seconds);
  std::printf("  storing %d messages:  %9.0f messages/s\n", store_count, store_rate);
  std::printf("  peak RSS:               %9ld KB\n", usage.ru_maxrss);
  (void)plim::RemoveTree(root);
  return best.messages == area_size && store_rate > 0 ? 0 : 1;
}
