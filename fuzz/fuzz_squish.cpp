// Fuzz target: a Squish base made of the input bytes, opened and walked like the packer
// walks it (every header field, every text line), then stored into, deleted from and
// checked. Input: u16 length n of the index part, n bytes of .sqi, the rest is the .sqd.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "common/shared_file.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("plim-fuzz-squish-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return dir;
}

void Walk(plim::SquishBase& b) {
  int messages = 0;
  for (b.SeekFirst(0); b.SeekFound() && messages < 200; b.SeekNext(), ++messages) {
    b.ReadHeader();
    (void)b.GetMsgNum();
    (void)b.GetFrom();
    (void)b.GetTo();
    (void)b.GetSubj();
    (void)b.GetDate();
    (void)b.GetTime();
    plim::NetAddress a;
    b.GetOrig(a);
    b.GetDest(a);
    (void)b.GetReplyTo();
    (void)b.GetNextReply();
    (void)b.IsPrivate();
    b.RewindText();
    for (int lines = 0; !b.EndOfText() && lines < 10000; ++lines) (void)b.GetString(79);
    b.RewindText();
    for (int chars = 0; !b.EndOfText() && chars < 200000; ++chars) (void)b.GetChar();
  }
  (void)b.GetLastExistingNum();
  (void)b.GetMsgCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t n = static_cast<std::size_t>(data[0] | (data[1] << 8));
  if (n > size - 2) n = size - 2;
  const std::string base = WorkDir() + "/area";
  plim::Bytes sqi(data + 2, data + 2 + n);
  plim::Bytes sqd(data + 2 + n, data + size);
  if (!plim::WriteWholeFile(base + ".sqi", sqi).ok() || !plim::WriteWholeFile(base + ".sqd", sqd).ok())
    return 0;

  plim::PathMap paths;
  plim::FakeClock clock;
  plim::SharedFiles files(plim::HostFileSystem(), paths, clock);
  {
    plim::SquishBase b(files);
    b.SetMsgPath(base);
    (void)b.OpenMsgBase();
    Walk(b);
    // Storing into and deleting from the damaged base must stay inside it too.
    b.StartNewMsg();
    b.SetTo("All");
    b.SetDate("01-02-03");
    b.SetTime("04:05");
    b.WriteString("fuzz");
    (void)b.WriteMsg();
    b.SeekFirst(0);
    if (b.SeekFound()) {
      b.ReadHeader();
      b.DeleteMsg();
    }
    Walk(b);
  }
  (void)plim::CheckSquishBase(plim::HostFileSystem(), base);
  return 0;
}
