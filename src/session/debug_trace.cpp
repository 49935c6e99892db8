#include "session/debug_trace.h"

#include "platform/file.h"

namespace plim {

bool DebugTrace::Open(const std::string& path) {
  path_ = path;
  open_ = WriteWholeFile(path, Bytes{}).ok();
  return open_;
}

void DebugTrace::Line(const std::string& line) {
  if (!open_) return;
  if (!AppendToFile(path_, line + "\n").ok()) open_ = false;
}

}  // namespace plim
