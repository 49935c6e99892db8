// Fuzzes the text shown to callers: macro expansion and colour codes over any bytes, and
// the pager over a file of those bytes with pager keys taken from the input's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "doorenv/node_control.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "session/macros.h"
#include "session/text_display.h"
#include "terminal/door_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "plim-fuzz-text-XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    return made ? tmpl : std::filesystem::temp_directory_path().string();
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  plim::DoorUser user;
  user.local_mode = true;
  auto line = plim::MakeNoConnection();
  plim::Console console;
  plim::QueuedKeyboard keyboard;
  plim::FakeClock clock;
  plim::DoorIo io(user, *line, console, keyboard, clock, plim::HostFileSystem());
  io.SetLogLocation(plim::PathMap{}, dir + "/", "plim.log");
  plim::NodeControl node;
  (void)plim::ExpandMacros(text, io, node);
  plim::WriteWithColourCodes(io, text, true);

  static const char kKeys[] = {'M', 'T', 'B', 'P', '\r', 'x'};
  std::string keys;
  for (std::size_t i = 0; i < size && i < 6; ++i) keys += kKeys[data[i] % sizeof kKeys];
  keyboard.Type(keys + std::string(64, 'M') + "Q");
  const std::string path = dir + "/text.txt";
  if (!plim::WriteWholeFile(path, plim::Bytes(data, data + size)).ok()) return 0;
  try {
    plim::DisplayTextFile(io, node, path);
  } catch (const plim::ProcessEnd&) {
    // Keys ran out: the inactivity time-out of the fake clock ended the display.
  }
  return 0;
}
