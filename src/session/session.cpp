#include "session/session.h"

#include <utility>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

Session::Session(SessionServices services, std::vector<std::string> args, std::string start_dir)
    : io(user, connection, services.console, services.keyboard, services.clock),
      files(config.drives, services.clock, &io),
      base_factory(files),
      start_directory(std::move(start_dir)),
      clock_(services.clock),
      console_(services.console),
      keyboard_(services.keyboard),
      plain_runner_(services.runner),
      args_(std::move(args)),
      session_runner_(io, services.runner),
      transfer_io_(io) {}

std::string Session::WorkBaseHost() const {
  return ResolveCase(config.drives.ToHost(work_directory));
}

std::string Session::WorkDirectoryHost() const {
  return node_work_host_.empty() ? WorkBaseHost() : node_work_host_;
}

bool Session::UseNodeWorkDirectory() {
  const std::string base = WorkBaseHost();
  if (!IsDirectory(base)) return false;
  const std::string dir = ResolveCase(JoinPath(base, "node" + std::to_string(user.node)));
  if (!IsDirectory(dir) && !MakeDirectory(dir).ok()) return false;
  node_work_host_ = dir;
  if (transfer_) transfer_->set_node_directory(dir.front() == '/' ? dir : JoinPath(CurrentDirectory(), dir));
  return true;
}

std::string Session::StartPath(const std::string& name) const {
  return ResolveCase(JoinPath(start_directory, name));
}

CallerAccess Session::Caller() const {
  CallerAccess caller;
  caller.name = caller_settings.name;
  caller.alias = caller_settings.alias;
  caller.keys = bbs.CallerKeys();
  caller.privileged = IsPrivilegedCaller(caller_settings.level, node_control.sysop_level);
  return caller;
}

bool Session::CallerHasAccess(std::uint16_t area_number) {
  return HasAccess(caller_settings.level, area_number, Caller(), bbs, Diagnostics());
}

BbsDiagnostics Session::Diagnostics() {
  BbsDiagnostics diag{io, config.debug, nullptr};
  diag.debug_file = [this](const std::string& line) { debug_trace.Line(line); };
  return diag;
}

void Session::MakeAreaAndTransfer() {
  area_ = std::make_unique<CurrentArea>(bbs, base_factory, Diagnostics());
  transfer_ = std::make_unique<FileTransfer>(transfer_io_, io, session_runner_, user,
                                             NodeDriverOptionsFrom(node_control),
                                             TransferSettingsFrom(config));
}

}  // namespace plim
