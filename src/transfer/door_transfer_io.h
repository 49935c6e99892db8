// The file transfer wired to the door: TransferIo over the door's DoorIo, and the transfer
// settings taken from the node control file and plim.ini.
#pragma once

#include "config/door_config.h"
#include "doorenv/node_control.h"
#include "terminal/door_io.h"
#include "transfer/file_transfer.h"
#include "transfer/transfer_io.h"

namespace plim {

class DoorTransferIo : public TransferIo {
 public:
  explicit DoorTransferIo(DoorIo& io) : io_(io) {}

  void OutText(std::string_view s) override { io_.OutText(s); }
  void OutLine(std::string_view s) override { io_.OutLine(s); }
  void SetColor(int fg, int bg) override { io_.SetColor(fg, bg); }
  void ColorText(int fg, int bg, std::string_view s) override { io_.ColorText(fg, bg, s); }
  void WriteCaseColoured(std::string_view s, bool newline) override { io_.WriteCaseColoured(s, newline); }
  void HorizontalRule(int fg, int bg, int n) override { io_.HorizontalRule(fg, bg, n); }
  void MenuItem(char key, std::string_view text) override { io_.MenuItem(key, text); }
  void YourSelection() override { io_.YourSelection(); }
  void GotoXY(int x, int y) override { io_.GotoXY(x, y); }
  void ClearScreen() override { io_.ClearScreen(); }
  char GetKey() override { return io_.GetKey(); }
  std::string PromptNormal(int max_length, std::string_view initial) override {
    return io_.PromptNormal(max_length, initial);
  }
  void PressAnyKey() override { io_.PressAnyKey(); }
  ChildConnection ConnectionForChild() override;
  void CloseComm() override { io_.CloseComm(); }
  void OpenComm() override { (void)io_.OpenComm(); }
  void DrawStatusLine() override { io_.DrawStatusLine(); }
  void ChargeExternalTime() override { io_.ChargeExternalTime(); }

 private:
  DoorIo& io_;
};

// The node control file's transfer-driver option, port base address and IRQ.
NodeDriverOptions NodeDriverOptionsFrom(const NodeControl& node);
// DstPath as the local download directory, the DriveX mapping, and the door's driver search
// (current directory, PATH, the door's own directory).
TransferSettings TransferSettingsFrom(FileSystem& fs, const DoorConfig& config);

}  // namespace plim
