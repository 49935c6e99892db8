// plim-pdrive (installed as "pdrive"): the door's transfer driver. It takes the driver
// command line the door builds (see transfer/driver_command.h) and runs lrzsz over the
// caller's connection, which it inherits on standard input and output (or opens by name
// with /P= for a serial line). Exit code 0 only when the transfer succeeded; 1 when it
// failed, was aborted or timed out; 2 for a command line it cannot use.
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "line.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/owned_directory.h"
#include "relay.h"
#include "transfer/driver_adapter_args.h"
#include "transfer/driver_adapter_plan.h"

namespace {

using Snapshot = std::map<std::string, std::pair<std::uint64_t, std::int64_t>>;

// The receiving directory is held open from before the transfer to the clean-up, so the
// files looked at and removed are those of the directory the transfer was given, even if
// its path leads elsewhere meanwhile.
Snapshot TakeSnapshot(const plim::OwnedDirectory& dir) {
  Snapshot s;
  for (const auto& e : dir.Entries())
    if (e.kind == plim::OwnedEntryKind::kFile) s[e.name] = {e.size, e.mtime};
  return s;
}

// True when the receive left at least one new or changed file in the directory.
bool SomethingArrived(const Snapshot& before, const Snapshot& after) {
  for (const auto& [name, stamp] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != stamp) return true;
  }
  return false;
}

void RemoveNewFiles(const plim::OwnedDirectory& dir, const Snapshot& before) {
  for (const auto& [name, stamp] : TakeSnapshot(dir)) {
    if (before.find(name) == before.end()) (void)dir.RemoveEntry(name);
  }
}

void OnStopSignal(int) {
  plim::pdrive::RequestStop();
}

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "pdrive: %s\n", message.c_str());
  return code;
}

constexpr const char kHelp[] =
    "usage: pdrive /B<baud> /C<port> /D<kind> <protocol> (/F=FILE /S | /L=LIST /S | /R=DIR)\n"
    "              [/N=NAME] [/W=SECONDS] [/Q=SECONDS] [/T] [/P=DEVICE]\n"
    "The door's transfer driver: runs lrzsz's sz/rz over the caller's line it inherits on\n"
    "standard input/output. Protocols: /Z Zmodem, /Y Ymodem, /G Ymodem-G, /X Xmodem, /K\n"
    "Xmodem-1k. /S sends FILE or every file of LIST; /R= receives into DIR (no paths).\n"
    "/T: the line is raw telnet. /P=: a serial device instead of standard input/output.\n"
    "Exit code 0: the transfer succeeded; 1: it failed, was aborted or timed out; 2: a\n"
    "command line it cannot use. See man plim-pdrive.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  auto request = plim::ParseAdapterArguments(args);
  if (!request.ok()) return Fail(request.status().message(), 2);

  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGHUP, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);

  std::unique_ptr<plim::pdrive::Line> line;
  if (!request->serial_device.empty()) {
    std::string error;
    line = plim::pdrive::OpenSerialLine(request->serial_device, request->baud, error);
    if (!line) return Fail(error, 1);
  } else {
    line = plim::pdrive::OpenInheritedLine();
  }

  auto run = plim::PlanLrzszRun(plim::HostFileSystem(), *request, plim::CurrentDirectory());
  if (!run.ok()) {
    // The caller's program is already waiting to send or receive: tell it to stop.
    plim::pdrive::SendCancel(line->out_fd());
    return Fail(run.status().message(), 1);
  }

  Snapshot before;
  plim::OwnedDirectory receiving;
  if (run->receive) {
    auto opened = plim::OwnedDirectory::OpenConfigured(run->working_dir);
    if (opened.ok()) receiving = std::move(*opened);
    before = TakeSnapshot(receiving);
  }

  plim::pdrive::RelayConfig config;
  config.conn_in = line->in_fd();
  config.conn_out = line->out_fd();
  config.telnet = request->telnet;
  config.overall_seconds = request->seconds_left ? *request->seconds_left : -1;
  config.sending = !run->receive;
  config.quiet_seconds = request->quiet_seconds ? *request->quiet_seconds : plim::kDefaultQuietSeconds;
  plim::pdrive::RelayResult result = plim::pdrive::RunRelayed(*run, config);
  line.reset();

  std::string failure;
  if (!result.started || result.watchdog_fired || !result.exited_ok) failure = result.message;
  if (failure.empty() && run->receive && !SomethingArrived(before, TakeSnapshot(receiving)))
    failure = "no file was received";
  if (failure.empty()) return 0;
  // A failed upload leaves nothing half-received behind for the door to unpack.
  if (run->receive) RemoveNewFiles(receiving, before);
  return Fail(failure, 1);
}
