// Fuzzes reading one *.MSG file: the input becomes 1.msg of a scratch area directory,
// which is then opened, walked, and read header, kludges and text, line by line and byte
// by byte, as the packet writers do. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/shared_file.h"
#include "msgbase/fido_msg_base.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

// Made once per process and removed at exit (kept on the heap so it outlives the exit hook).
const std::string& ScratchDir() {
  static const std::string* dir = [] {
    char templ[] = "/tmp/plim-fuzz-fidomsg-XXXXXX";
    const char* made = ::mkdtemp(templ);
    if (made == nullptr) std::abort();
    auto* name = new std::string(made);
    std::atexit([] { (void)plim::RemoveTree(ScratchDir()); });
    return name;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plim;
  const std::string& dir = ScratchDir();
  if (!WriteWholeFile(JoinPath(dir, "1.msg"), Bytes(data, data + size)).ok()) return 0;
  PathMap paths;
  FakeClock clock;
  SharedFiles files(HostFileSystem(), paths, clock);
  const bool echomail = size > 0 && (data[0] & 1) != 0;
  FidoMsgBase base(files, {.default_zone = 2, .echomail = echomail});
  base.SetMsgPath(dir);
  if (base.OpenMsgBase() != 0) return 0;
  base.SetPosition(1);
  for (int pass = 0; pass < 2; ++pass) {
    base.ReadHeader();
    (void)base.GetFrom(), (void)base.GetTo(), (void)base.GetSubj();
    (void)base.GetDate(), (void)base.GetTime(), (void)base.GetReplyTo();
    NetAddress orig, dest;
    base.GetOrig(orig);
    base.GetDest(dest);
    (void)base.IsPrivate(), (void)base.IsFileAttach(), (void)base.IsLocal();
    std::size_t guard = 0;
    while (!base.EndOfText() && guard++ < size + 10) (void)base.GetString(pass == 0 ? 79 : 7);
    if (!base.EndOfText()) std::abort();  // GetString must make progress
    base.RewindText();
    guard = 0;
    while (!base.EndOfText() && guard++ < size + 10) (void)base.GetChar();
    if (!base.EndOfText()) std::abort();
    base.SetReceived(true);  // patches the file in place (or leaves a damaged one alone)
  }
  base.SeekFirst(0);
  base.SeekNext();
  (void)base.GetMsgCount();
  (void)base.GetLastExistingNum();
  return 0;
}
