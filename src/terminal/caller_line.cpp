/*
 * Guards the connection with the session's state: most operations reach it only while comm_open is
 * set and the session is remote. Open and CloseComm flip comm_open and online, which the other
 * methods and the output classes read. IdentifyDriver belongs before Open, because Open passes the
 * BNU flag on with the speed.
 */
#include "terminal/caller_line.h"

#include "common/strings.h"
#include "platform/signal_hangup.h"

namespace plim {

CallerLine::CallerLine(DoorUser& user, Connection& connection) : user_(user), connection_(connection) {}

std::string CallerLine::IdentifyDriver() {
  driver_is_bnu_ = false;
  std::string text = connection_.DriverInfo();
  // Cut before the search, so a "BNU" past the 62nd character does not count.
  if (text.size() > 62) text.resize(62);
  if (UpperCase(text).find("BNU") != std::string::npos) driver_is_bnu_ = true;
  return text;
}

CallerLine::OpenResult CallerLine::Open() {
  if (user_.comm_open) return OpenResult::kOffline;
  // Must be set before the purges below, which do nothing while comm_open is false.
  user_.comm_open = true;
  if (Remote()) {
    connection_.Deinitialize();
    if (!connection_.Initialize().ok()) return OpenResult::kInitFailed;
    connection_.SetSpeed(user_.baud, driver_is_bnu_);
  }
  const bool present = CarrierPresent();
  if (present) {
    PurgeOutput();
    PurgeInput();
  }
  user_.online = present;
  return present ? OpenResult::kOnline : OpenResult::kOffline;
}

void CallerLine::CloseComm() {
  if (!user_.comm_open) return;
  if (Remote()) connection_.Deinitialize();
  user_.comm_open = false;
  user_.online = false;
}

bool CallerLine::CarrierPresent() {
  // A hang-up signal counts as carrier loss on every connection kind.
  if (HangupSignalled()) return false;
  if (!Remote()) return true;
  return connection_.Carrier();
}

bool CallerLine::RemoteCharWaiting() {
  return user_.comm_open && Remote() && connection_.DataReady();
}

// A received zero byte looks the same as no byte, so ask RemoteCharWaiting first where that
// matters.
char CallerLine::ReadRemoteChar() {
  const int b = connection_.Receive();
  return b < 0 ? '\0' : static_cast<char>(b);
}

void CallerLine::FlushOutput() {
  if (user_.comm_open && CarrierPresent()) connection_.FlushOutput();
}

void CallerLine::PurgeOutput() {
  if (user_.comm_open && Remote()) connection_.PurgeOutput();
}

void CallerLine::PurgeInput() {
  if (user_.comm_open && Remote()) connection_.PurgeInput();
}

}  // namespace plim
