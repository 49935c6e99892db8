// DoorIo's set-up and the port operations over the caller's connection.
#include "terminal/door_io.h"

#include "common/strings.h"
#include "platform/signal_hangup.h"

namespace plim {

DoorIo::DoorIo(DoorUser& user, Connection& connection, Console& console, Keyboard& keyboard,
               Clock& clock, FileSystem& fs)
    : user_(user), connection_(connection), console_(console), keyboard_(keyboard), clock_(clock), fs_(fs) {
  last_remote_attr_ = console_.attr();
  StartTimeCheck();
}

void DoorIo::SetProgramIdentity(std::string name, std::string description, std::string notice) {
  program_name_ = std::move(name);
  program_description_ = std::move(description);
  program_notice_ = std::move(notice);
}

void DoorIo::SetLogLocation(const PathMap& paths, std::string log_path, std::string log_file) {
  paths_ = paths;
  log_path_ = std::move(log_path);
  log_file_ = std::move(log_file);
}

void DoorIo::StartTimeCheck() {
  last_check_second_ = clock_.MonotonicMs() / 1000;
  wait_start_second_ = last_check_second_;
}

std::string DoorIo::IdentifyDriver() {
  driver_is_bnu_ = false;
  std::string text = connection_.DriverInfo();
  if (text.size() > 62) text.resize(62);
  if (UpperCase(text).find("BNU") != std::string::npos) driver_is_bnu_ = true;
  return text;
}

bool DoorIo::OpenComm() {
  if (user_.comm_open) return false;
  user_.comm_open = true;
  bool present = true;
  if (Remote()) {
    connection_.Deinitialize();
    present = connection_.Initialize().ok();
    if (present) connection_.SetSpeed(user_.baud, driver_is_bnu_);
  }
  if (!present) {
    exit_code_ = 1;
    ErrorLog("Cannot Initialize Comport!", 1, true);
  }
  const bool result = CarrierPresent();
  if (result) {
    PurgeOutput();
    PurgeInput();
  }
  user_.online = result;
  return result;
}

void DoorIo::CloseComm() {
  if (!user_.comm_open) return;
  if (Remote()) connection_.Deinitialize();
  user_.comm_open = false;
  user_.online = false;
}

bool DoorIo::CarrierPresent() {
  // A hang-up signal counts as carrier loss on every connection kind.
  if (HangupSignalled()) return false;
  if (!Remote()) return true;
  return connection_.Carrier();
}

bool DoorIo::RemoteCharWaiting() {
  return user_.comm_open && Remote() && connection_.DataReady();
}

char DoorIo::ReadRemoteChar() {
  const int b = connection_.Receive();
  return b < 0 ? '\0' : static_cast<char>(b);
}

void DoorIo::FlushOutput() {
  if (user_.comm_open && CarrierPresent()) connection_.FlushOutput();
}

void DoorIo::PurgeOutput() {
  if (user_.comm_open && Remote()) connection_.PurgeOutput();
}

void DoorIo::PurgeInput() {
  if (user_.comm_open && Remote()) connection_.PurgeInput();
}

void DoorIo::HangUp() {
  if (user_.local_mode) return;
  exit_code_ = 3;
  OutLine("");
  OutLine("");
  ColorLine(15, 4, " CLICK! ");
  ColorLine(15, 0, " ");
  OutLine("");
  PurgeInput();
  for (int tries = 0; tries < 3; ++tries) {
    connection_.SetDtr(false);
    WaitSeconds(1);
    connection_.SetDtr(true);
    if (CarrierPresent()) {
      PurgeInput();
      SendRemote("+++");
      WaitSeconds(2);
      while (RemoteCharWaiting()) ReadRemoteChar();
      PurgeInput();
      SendRemote("ATH0\r");
      WaitSeconds(1);
    }
    if (!CarrierPresent()) break;
  }
  console_.ClearWindow();
  console_.Flush();
}

void DoorIo::ChargeExternalTime() {
  user_.idle_seconds = 0;
  wait_start_second_ = clock_.MonotonicMs() / 1000;
  TimeCheck();
}

}  // namespace plim
