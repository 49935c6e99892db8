/*
 * Empties the trace file on opening, then appends line by line until closed or until one append
 * fails.
 */
#include "session/debug_trace.h"

namespace plim {

bool DebugTrace::Open(FileSystem& fs, const std::string& path) {
  fs_ = &fs;
  path_ = path;
  open_ = fs.WriteWholeFile(path, Bytes{}).ok();
  return open_;
}

void DebugTrace::Line(const std::string& line) {
  if (!open_) return;
  if (!fs_->AppendToFile(path_, line + "\n").ok()) open_ = false;
}

}  // namespace plim
