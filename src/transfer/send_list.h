// SendList: the files the next download sends, in order. It survives a failed send (so a
// later send repeats those of its files that still exist) and is emptied by every successful one. The limits:
// one file for Xmodem and Xmodem-1k, kMaxBatchFiles for every other protocol, and only files that exist.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace plim {

class SendList {
 public:
  // Adds `name` (as given) unless a limit refuses it: the list already holds one file and
  // `protocol` is an Xmodem kind; the list is full; `file_exists(name)` is false.
  // Returns true when the name was added.
  bool Add(std::string_view name, char protocol, const std::function<bool(std::string_view)>& file_exists);
  void Clear() { names_.clear(); }
  // Drops the names whose files are gone (a packet of a failed send that the work
  // directory's clean-up removed), so a later send neither repeats nor fails on them.
  void RemoveMissing(const std::function<bool(std::string_view)>& file_exists);
  bool empty() const { return names_.empty(); }
  int count() const { return static_cast<int>(names_.size()); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// The bytes of BATCH.LST for `names`: one name a line, each ended by CR LF.
std::string BatchListText(const std::vector<std::string>& names);

// The batch list file's name, in the current directory of the send.
inline constexpr std::string_view kBatchListName = "BATCH.LST";

}  // namespace plim
