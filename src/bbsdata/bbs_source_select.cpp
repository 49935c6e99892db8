/*
 * Picks where the BBS's configuration is read from and builds the matching source. ChooseBbsSource
 * tries the cases in a fixed order and returns at the first that applies, with a text saying why.
 * LoadParameters is not called here, so a source whose configuration cannot be read is still a
 * valid choice. SelectBbsSource supplies the door's settings and the process environment, logs the
 * choice and hands the source to the caller.
 */
#include "bbsdata/bbs_source_select.h"

#include "bbsdata/host_toml_settings.h"
#include "bbsdata/host_toml_source.h"
#include "platform/file_system.h"

namespace plim {

namespace {

// An empty path stays empty, and "." gives the directory itself rather than a path ending in "/.".
// An empty `cwd` falls back to the file system's current directory.
std::string Absolute(FileSystem& fs, const std::string& path, const std::string& cwd) {
  if (path.empty() || path[0] == '/') return path;
  if (path == ".") return cwd.empty() ? fs.CurrentDirectory() : cwd;
  return JoinPath(cwd.empty() ? fs.CurrentDirectory() : cwd, path);
}

// A config/maximus.toml beside the max.prm at `prm_host`.
std::string TomlBesidePrm(FileSystem& fs, const std::string& prm_host) {
  const std::string dir = DirName(prm_host);
  std::string found = FindHostConfigDir(fs, dir.empty() ? "." : dir);
  return found;
}

}  // namespace

HostEnvironment HostEnvironment::FromProcess(FileSystem& fs) {
  return HostEnvironment{fs.EnvironmentValue("MAX_INSTALL_PATH").value_or(""),
                         fs.EnvironmentValue("MAXIMUS").value_or(""), fs.CurrentDirectory()};
}

BbsSourceChoice ChooseBbsSource(FileSystem& fs, const DoorConfig& door, const HostConfig& host,
                                const HostEnvironment& env, Clock& clock, LogSink& log,
                                AreaFilesRetry retry) {
  auto toml = [&](const std::string& dir, std::string reason) {
    BbsSourceChoice c;
    c.source = std::make_unique<HostTomlSource>(fs, Absolute(fs, dir, env.current_directory), door.drives,
                                                clock, log, retry);
    c.reason = std::move(reason);
    c.host_toml = true;
    return c;
  };
  auto prm = [&](std::string reason) {
    BbsSourceChoice c;
    c.source = std::make_unique<PrmSource>(fs, door.prm_path, door.last_user_path, door.drives);
    c.reason = std::move(reason);
    return c;
  };

  if (!host.max_config.empty()) {
    const std::string named = Absolute(fs, door.drives.ToHost(host.max_config), env.current_directory);
    // When nothing is found, a name ending in .toml counts as a file and its directory is used:
    // /srv/x.toml gives /srv, while /srv/x is kept as it is. The length test keeps size() - 5 from
    // wrapping on short names.
    std::string dir = FindHostConfigDir(fs, named);
    // Named but not found: read it anyway, so the failure names what plim.ini gave.
    if (dir.empty())
      dir = fs.IsDirectory(named) || named.size() < 5 || named.substr(named.size() - 5) != ".toml"
                ? named
                : DirName(named);
    return toml(dir, std::string(kHostConfigKey) + " in plim.ini");
  }

  const std::string prm_host = Absolute(fs, door.drives.ToHost(door.prm_path), env.current_directory);
  if (fs.IsRegularFile(prm_host)) {
    const std::string beside = TomlBesidePrm(fs, prm_host);
    if (beside.empty()) return prm("max.prm at PrmPath");
    BbsSourceChoice c = toml(beside, "maximus.toml beside the max.prm at PrmPath");
    // The cast holds because the toml lambda makes no other type of source.
    static_cast<HostTomlSource&>(*c.source).set_stale_prm(prm_host);
    return c;
  }

  const std::pair<const char*, std::string> searched[] = {
      {"$MAX_INSTALL_PATH", env.max_install_path}, {"$MAXIMUS", env.maximus}, {"the current directory", "."}};
  // An unset variable arrives as an empty base and is skipped; "." becomes the start directory
  // through Absolute.
  for (const auto& [what, base] : searched) {
    if (base.empty()) continue;
    const std::string config = JoinPath(Absolute(fs, base, env.current_directory), "config");
    if (fs.IsRegularFile(JoinPath(config, "maximus.toml")))
      return toml(config, std::string("no max.prm at PrmPath; config/maximus.toml under ") + what);
  }
  return prm("no max.prm at PrmPath and no config/maximus.toml found");
}

std::unique_ptr<BbsSource> SelectBbsSource(FileSystem& fs, const DoorConfig& door, Clock& clock,
                                           LogSink& log) {
  BbsSourceChoice c = ChooseBbsSource(fs, door, LoadHostConfig(fs, kDoorConfigFile),
                                      HostEnvironment::FromProcess(fs), clock, log);
  // Describe needs the source, so the line is logged before the move below empties `c.source`. The
  // move is spelled out because a returned member is not moved implicitly.
  log.DebugLine("BBS configuration: " + c.source->Describe() + " (" + c.reason + ")");
  return std::move(c.source);
}

}  // namespace plim
