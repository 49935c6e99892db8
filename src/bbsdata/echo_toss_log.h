// The echo-toss log: the text file in which the door lists the echo tags of the areas it
// posted echomail into, so that the BBS's tosser exports them. It is the file the BBS
// configures (max.prm's EchoTossLog field, matrix.toml's echotoss_name), found in any
// letter case and created under the configured name when missing. One tag a line, LF
// line ends, as the BBS writes it; a tag already listed (in any case) is not added again.
#pragma once

#include <set>
#include <string>

#include "bbsdata/bbs_parameters.h"
#include "bbsdata/bbs_paths.h"
#include "platform/status.h"

namespace plim {

// The host path of the echo-toss log: the configuration's field names the file; only a
// value ending in '\' (or '/') or naming an existing directory gets "echotoss.log" added.
// An empty value names echotoss.log in the system directory.
std::string EchoTossLogPath(const BbsParameters& p, const BbsPaths& paths);

class EchoTossLog {
 public:
  explicit EchoTossLog(std::string path) : path_(std::move(path)) {}

  // Adds `tag` unless the file (or this object, earlier) has it. An empty tag is no echo
  // and is skipped. The failure of a file that cannot be written (once per tag).
  Status Add(const std::string& tag);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::set<std::string> added_;  // upper-cased tags known to be in the file
};

}  // namespace plim
