// TransferIo: what the file transfer needs from the door's terminal layer - the output and
// prompt calls of the transfer screens, the key input of the protocol menu, releasing the
// caller's connection around the driver and charging the time afterwards. The door's
// terminal object implements it (door_transfer_io.h); tests use a recording fake.
#pragma once

#include <string>
#include <string_view>

namespace plim {

// How the driver reaches the caller while the door has released its connection.
struct ChildConnection {
  int in_fd = -1;             // the driver's standard input; -1: the door's own
  int out_fd = -1;            // the driver's standard output; -1: the door's own
  bool telnet = false;        // a raw telnet stream: the driver must speak telnet framing
  std::string serial_device;  // non-empty: a serial line the driver opens by this name
};

class TransferIo {
 public:
  virtual ~TransferIo() = default;

  // Output to the local screen and the caller.
  virtual void OutText(std::string_view s) = 0;
  virtual void OutLine(std::string_view s) = 0;
  virtual void SetColor(int fg, int bg) = 0;
  virtual void ColorText(int fg, int bg, std::string_view s) = 0;
  virtual void WriteCaseColoured(std::string_view s, bool newline) = 0;
  virtual void HorizontalRule(int fg, int bg, int n) = 0;
  virtual void MenuItem(char key, std::string_view text) = 0;
  virtual void YourSelection() = 0;
  virtual void GotoXY(int x, int y) = 0;
  virtual void ClearScreen() = 0;

  // Input (each may end the process through the time check).
  virtual char GetKey() = 0;
  virtual std::string PromptNormal(int max_length, std::string_view initial) = 0;
  virtual void PressAnyKey() = 0;

  // The connection and the clock around an external program.
  virtual ChildConnection ConnectionForChild() = 0;
  virtual void CloseComm() = 0;
  virtual void OpenComm() = 0;
  virtual void DrawStatusLine() = 0;
  // IdleSeconds := 0, then the time check, so the time the transfer took is charged at once.
  virtual void ChargeExternalTime() = 0;
};

}  // namespace plim
