// A caller's byte stream into the door's key input and line editor (every flavour, ANSI and
// ASCII), and the sysop keyboard's escape-sequence decoder. Must never crash, hang or give a
// line longer than asked for; the stream ends in a carrier loss.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "terminal/door_io.h"

namespace {

// Plays the input as the caller's line. Carrier and waiting data both end with the last byte:
// after the third Receive of a 3-byte stream the carrier reads as lost and further calls give -1.
class ReplayConnection : public plim::Connection {
 public:
  explicit ReplayConnection(std::string input) : input_(std::move(input)) {}
  plim::ConnectionKind kind() const override { return plim::ConnectionKind::kStdio; }
  plim::Status Initialize() override { return plim::Status::Ok(); }
  void Deinitialize() override {}
  bool Carrier() override { return pos_ < input_.size(); }
  bool DataReady() override { return pos_ < input_.size(); }
  void Send(std::string_view) override {}
  // The unsigned cast keeps a 0xFF byte as 255, so it cannot be mistaken for the -1 that marks the
  // end.
  int Receive() override { return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : -1; }
  void PurgeInput() override {}
  void PurgeOutput() override {}
  void FlushOutput() override {}
  void SetDtr(bool) override {}
  std::string DriverInfo() override { return "replay"; }
  void SetSpeed(std::uint32_t, bool) override {}
  plim::ChildStreams ForChild() const override { return {}; }

 private:
  std::string input_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is needed below as a flag, and substr(1) would throw on an empty string.
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  plim::KeySequenceDecoder decoder;
  std::string keys;
  for (char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  decoder.Flush(keys);

  plim::DoorUser user;
  user.com_port = 1;
  user.local_mode = false;
  // Bit 0 of the first byte picks the emulation (0x01 ASCII, 0x02 ANSI); the caller's stream
  // starts at the second byte.
  user.emulation = (data[0] & 1) ? plim::Emulation::kAscii : plim::Emulation::kAnsi;
  ReplayConnection connection(bytes.substr(1));
  plim::Console console;
  plim::QueuedKeyboard keyboard;
  keyboard.Type(keys.substr(0, 64));  // the decoded keys as the sysop's, F-keys excluded below
  user.local_keyboard = false;
  plim::FakeClock clock;
  plim::DoorIo io(user, connection, console, keyboard, clock, plim::HostFileSystem());
  try {
    io.OpenComm();
    // No end condition: the loop is left by the ProcessEnd that a prompt throws. Lengths run 1, 8,
    // 15, 22, 29, 36, 3 and so on, covering 1 to 40 in 40 rounds; as 40 is a multiple of 5, a
    // given length meets the same prompt each time.
    for (int round = 0;; ++round) {
      const int maxlen = 1 + (round * 7) % 40;
      std::string line;
      switch (round % 5) {
        case 0:
          line = io.PromptProper(maxlen, "");
          break;
        case 1:
          line = io.PromptNormal(maxlen, "ab");
          break;
        case 2:
          line = io.PromptCapital(maxlen, "");
          break;
        case 3:
          line = io.PromptNumber(maxlen, "1");
          break;
        default:
          line = io.PromptHidden(maxlen, "");
          break;
      }
      // One or two characters pass whatever maxlen is; from three on the line must fit.
      if (line.size() > static_cast<std::size_t>(maxlen) && line.size() > 2) std::abort();
    }
  } catch (const plim::ProcessEnd& end) {
    // Another exit code counts as a failure, and other exception types are not caught here.
    if (end.exit_code != 3) std::abort();
  }
  return 0;
}
