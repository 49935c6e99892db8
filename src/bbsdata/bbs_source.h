// BbsSource: where the door learns the BBS's parameters and finds its area, class and
// last-user files. The readers of those files (AreaIndex, ParseClassFile, ParseLastUser)
// take host paths from a source and never ask where they came from, so a BBS that keeps
// its configuration elsewhere than max.prm adds a source and nothing else.
//
// PrmSource is the BBS's compiled configuration file (max.prm, DOS or Linux layout);
// HostTomlSource (host_toml_source.h) the TOML configuration of the BBS's current Linux
// release; bbs_source_select.h chooses between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/area_index.h"
#include "bbsdata/bbs_layout.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/bbs_paths.h"
#include "common/log_sink.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

class BbsSource {
 public:
  // The BBS's files are read through `fs`, which must outlive the source.
  explicit BbsSource(FileSystem& fs) : fs_(fs) {}
  virtual ~BbsSource() = default;
  FileSystem& file_system() const { return fs_; }

  // What the check tool prints as the source ("max.prm /srv/bbs/max.prm").
  virtual std::string Describe() const = 0;
  // The configuration's name as the failure message gives it (the door path).
  virtual std::string ParametersName() const = 0;
  // Reads the parameters; fails when the configuration cannot be opened.
  virtual Result<BbsParameters> LoadParameters() = 0;

  // The door-path resolver for names found in the BBS's files.
  virtual BbsPaths Paths(const BbsParameters& p) const = 0;
  // Host paths of the area index and data files, and their names for messages.
  virtual std::string AreaIndexPath(const BbsParameters& p) const = 0;
  virtual std::string AreaDataPath(const BbsParameters& p) const = 0;
  virtual std::string AreaIndexName(const BbsParameters& p) const = 0;
  virtual std::string AreaDataName(const BbsParameters& p) const = 0;
  // The layout of the area records (override stride).
  virtual BbsLayout AreaLayout(const BbsParameters& p) const = 0;
  // Opens the area index and data files. The default opens AreaIndexPath/AreaDataPath
  // with AreaIndex::Open; a source whose files the BBS rewrites while doors run reads them
  // whole, once. On failure `*failure` says which step failed.
  virtual Result<AreaIndex> OpenAreaIndex(const BbsParameters& p, LogSink& log,
                                          AreaIndex::Failure* failure) const;
  // Host paths to try for the class file, in order.
  virtual std::vector<std::string> ClassFileCandidates(const BbsParameters& p) const = 0;
  // Host paths to try for the node's last-user file, in order.
  virtual std::vector<std::string> LastUserCandidates(const BbsParameters& p, std::uint8_t node) const = 0;

 private:
  FileSystem& fs_;
};

// max.prm named by the door's PrmPath setting; last-user files in LastUserPath.
class PrmSource : public BbsSource {
 public:
  // Door paths, as plim.ini gives them; `drives` from its DriveX keys.
  PrmSource(FileSystem& fs, std::string prm_path, std::string last_user_path, PathMap drives);

  std::string Describe() const override;
  std::string ParametersName() const override { return prm_path_; }
  Result<BbsParameters> LoadParameters() override;
  BbsPaths Paths(const BbsParameters& p) const override;
  std::string AreaIndexPath(const BbsParameters& p) const override;
  std::string AreaDataPath(const BbsParameters& p) const override;
  std::string AreaIndexName(const BbsParameters& p) const override;
  std::string AreaDataName(const BbsParameters& p) const override;
  BbsLayout AreaLayout(const BbsParameters& p) const override { return p.layout; }
  std::vector<std::string> ClassFileCandidates(const BbsParameters& p) const override;
  std::vector<std::string> LastUserCandidates(const BbsParameters& p, std::uint8_t node) const override;

 private:
  std::string prm_path_;
  std::string last_user_path_;
  PathMap drives_;
};

// Names built from the configuration's bases, cut to 80 characters as the BBS's are.
std::string AreaIndexFileName(const BbsParameters& p);
std::string AreaDataFileName(const BbsParameters& p);
std::string ClassFileName(const BbsParameters& p);

}  // namespace plim
