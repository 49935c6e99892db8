// HostTomlSource: the BBS's parameters and the places of its area, class and last-user
// files for the current Linux release of the BBS, which keeps its configuration as TOML
// files (host_toml_settings.h) and no longer writes max.prm.
//
//   BbsParameters field   from
//   SysopName             maximus.toml sysop
//   SystemName            maximus.toml system_name
//   SystemDirectory       maximus.toml sys_path (absolute; ends in '/')
//   ClassFileBase         maximus.toml file_access        class file = base + ".dat"
//   AreaFileBase          maximus.toml temp_path + "ng_marea"   (.idx / .dat)
//   EchoTossLog           matrix.toml echotoss_name
//   PacketName            general/reader.toml packet_name
//   AttachDirectory       general/session.toml attach_path
// Relative paths count from SystemDirectory. The last-user file of node n is
// node_path + "/" + n as two lower-case hex digits + "/lastus.bbs". The area files are read
// whole at start-up and retried while another node is rewriting them (host_area_files.h).
// The layouts of the area, class and last-user files are told by the files themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bbsdata/bbs_source.h"
#include "bbsdata/host_area_files.h"
#include "bbsdata/host_toml_settings.h"
#include "platform/clock.h"

namespace plim {

inline constexpr const char kHostAreaFileBase[] = "ng_marea";
inline constexpr const char kHostLastUserName[] = "lastus.bbs";

class HostTomlSource : public BbsSource {
 public:
  // `config_dir`: host path of the BBS's config/ directory. `log` gets one line when the
  // configuration cannot be read (a syntax error names file, line and column) and when the
  // area files never settle.
  HostTomlSource(FileSystem& fs, std::string config_dir, PathMap drives, Clock& clock, LogSink& log,
                 AreaFilesRetry retry = {});

  // A max.prm found beside the TOML files; Describe says it was passed over.
  void set_stale_prm(std::string host_path) { stale_prm_ = std::move(host_path); }

  std::string Describe() const override;
  std::string ParametersName() const override;
  Result<BbsParameters> LoadParameters() override;
  BbsPaths Paths(const BbsParameters& p) const override;
  std::string AreaIndexPath(const BbsParameters& p) const override;
  std::string AreaDataPath(const BbsParameters& p) const override;
  std::string AreaIndexName(const BbsParameters& p) const override;
  std::string AreaDataName(const BbsParameters& p) const override;
  BbsLayout AreaLayout(const BbsParameters&) const override { return BbsLayout::kLinux; }
  Result<AreaIndex> OpenAreaIndex(const BbsParameters& p, LogSink& log,
                                  AreaIndex::Failure* failure) const override;
  std::vector<std::string> ClassFileCandidates(const BbsParameters& p) const override;
  std::vector<std::string> LastUserCandidates(const BbsParameters& p, std::uint8_t node) const override;

  // The settings of the last successful LoadParameters.
  const std::optional<HostTomlSettings>& settings() const { return settings_; }
  const std::string& config_dir() const { return config_dir_; }

 private:
  std::string config_dir_;
  PathMap drives_;
  Clock& clock_;
  LogSink& log_;
  AreaFilesRetry retry_;
  std::string stale_prm_;
  std::string failed_file_;  // the file that could not be read, for the failure message
  std::optional<HostTomlSettings> settings_;
};

// The node's directory name: two lower-case hex digits ("01", "0a", "ff").
std::string HostNodeDirectoryName(std::uint8_t node);

}  // namespace plim
