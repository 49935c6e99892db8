/*
 * Wires the session's parts together and answers the questions its commands share: which directory
 * to work in, who the caller is and where diagnostics go. The area and transfer objects start out
 * null and are built once the configuration is loaded. The node's work directory is chosen after
 * that, since it is handed to the transfer object only if that already exists.
 */
#include "session/session.h"

#include <utility>

#include "packets/reply_files.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/owned_directory.h"

namespace plim {

// Members are built in declaration order, not list order. The public ones take their services from
// the parameter because clock_, fs_ and the other private references are bound later.
Session::Session(SessionServices services, std::vector<std::string> args, std::string start_dir)
    : io(user, connection, services.console, services.keyboard, services.clock, services.file_system),
      bbs(services.file_system),
      files(services.file_system, config.drives, services.clock, &io),
      base_factory(files),
      start_directory(std::move(start_dir)),
      clock_(services.clock),
      fs_(services.file_system),
      console_(services.console),
      keyboard_(services.keyboard),
      plain_runner_(services.runner),
      args_(std::move(args)),
      session_runner_(io, services.runner),
      transfer_io_(io) {}

std::string Session::WorkBaseHost() const {
  return fs_.ResolveCase(config.drives.ToHost(work_directory));
}

std::string Session::WorkDirectoryHost() const {
  return node_work_host_.empty() ? WorkBaseHost() : node_work_host_;
}

bool Session::UseNodeWorkDirectory() {
  // WorkDirectory is the sysop's own setting and may lead through links; the node's
  // directory inside it is the door's, which it empties, so it is never entered through one.
  Result<OwnedDirectory> base = fs_.OpenConfiguredDirectory(WorkBaseHost());
  if (!base.ok()) return false;
  Result<OwnedDirectory> node = base->Sub("node" + std::to_string(user.node), true);
  Status usable = node.ok() ? CheckUploadDirectories(*node, user.node) : node.status();
  if (!usable.ok()) {
    io.LogLine("Work directory refused: " + usable.ToString());
    return false;
  }
  const std::string dir = node->path();
  // Set only after the checks pass, so a refused directory leaves WorkDirectoryHost() on its
  // earlier answer.
  node_work_host_ = dir;
  if (transfer_)
    transfer_->set_node_directory(dir.front() == '/' ? dir : JoinPath(fs_.CurrentDirectory(), dir));
  return true;
}

std::string Session::StartPath(const std::string& name) const {
  return fs_.ResolveCase(JoinPath(start_directory, name));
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

// The callback captures this session, so the result must not outlive it.
BbsDiagnostics Session::Diagnostics() {
  BbsDiagnostics diag{io, config.debug, nullptr};
  diag.debug_file = [this](const std::string& line) { debug_trace.Line(line); };
  return diag;
}

void Session::MakeAreaAndTransfer() {
  area_ = std::make_unique<CurrentArea>(bbs, base_factory, Diagnostics());
  transfer_ =
      std::make_unique<FileTransfer>(transfer_io_, io, session_runner_, fs_, user,
                                     NodeDriverOptionsFrom(node_control), TransferSettingsFrom(fs_, config));
}

}  // namespace plim
