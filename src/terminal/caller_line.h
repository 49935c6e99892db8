// CallerLine: the port operations on the caller's connection, as the door's serial-driver
// calls were: open and close (the line is released while a child program has it),
// carrier detect, receive, the purges and the flush, DTR, the driver's identification and
// the descriptors a child program takes as its standard input and output.
//
// A local session (DoorUser.com_port 0) reaches no connection: carrier is always there
// and nothing is received. A hang-up signal counts as carrier loss on every kind of line.
// It holds references to the session's DoorUser (com_port, comm_open, online, baud) and to
// the connection; it owns neither.
#pragma once

#include <string>
#include <string_view>

#include "platform/connection.h"
#include "terminal/door_user.h"

namespace plim {

class CallerLine {
 public:
  CallerLine(DoorUser& user, Connection& connection);
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  Connection& connection() { return connection_; }
  const Connection& connection() const { return connection_; }

  // The driver's identification (at most 62 characters); remembers whether it holds "BNU"
  // in any case.
  std::string IdentifyDriver();
  bool driver_is_bnu() const { return driver_is_bnu_; }

  enum class OpenResult {
    kOnline,      // opened (or a local session) and carrier is present; both buffers purged
    kOffline,     // already open, or opened without carrier (DoorUser.online false)
    kInitFailed,  // a remote port that cannot be initialised: nothing else was done
  };
  // Opens the port: the connection is initialised again at the session's speed.
  OpenResult Open();
  void CloseComm();
  // Carrier detect; always true with com_port 0 - unless a hang-up signal arrived.
  bool CarrierPresent();
  bool RemoteCharWaiting();
  // One received byte, '\0' when none is waiting.
  char ReadRemoteChar();
  void FlushOutput();
  void PurgeOutput();
  void PurgeInput();
  void SetDtr(bool on) { connection_.SetDtr(on); }
  // Bytes to the connection as they are: no carrier test, no character-set translation.
  void Send(std::string_view bytes) { connection_.Send(bytes); }
  // The descriptors a child program takes as its standard input and output.
  ChildStreams ChildConnection() const { return connection_.ForChild(); }

 private:
  bool Remote() const { return user_.com_port > 0; }

  DoorUser& user_;
  Connection& connection_;
  bool driver_is_bnu_ = false;
};

}  // namespace plim
