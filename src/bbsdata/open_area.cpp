/*
 * Switches the door's current message area and keeps its base, number and message counts in step.
 * OpenArea replaces that shared state, and the caller's last-read methods then work on it, so they
 * depend on the area opened last. OpenAreaBase stands apart: it opens a second base from a local
 * AreaInfo, leaves the current base and counts as they were, and hands ownership to the caller.
 */
#include "bbsdata/open_area.h"

#include "msgbase/fido_lastread.h"
#include "msgbase/squish_format.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

void CurrentArea::OpenArea(std::int16_t n) {
  // A number past the last area changes nothing; a negative one loads area 0 but is kept as it
  // stands in area_number_.
  if (n > static_cast<std::int32_t>(bbs_.areas.AreaCount())) return;
  const std::uint16_t area = n < 0 ? 0 : static_cast<std::uint16_t>(n);
  base_.reset();  // its destructor closes its files

  bbs_.areas.LoadArea(area);
  base_ = factory_.Make(bbs_.areas.current());
  if (base_->CloseMsgBase() != 0 && diag_.debug) diag_.log.LogLine("Close error on " + std::to_string(n));

  area_number_ = n;
  // Cleared before the early returns below, so a division or a missing base reads as closed with
  // no messages.
  msg_count_ = 0;
  hi_num_ = 0;
  base_open_ = false;
  if (!bbs_.areas.LoadArea(area)) {
    diag_.DebugFile("Attempted change to a MsgDivision (" + std::to_string(n) + ")");
    return;
  }
  base_->SetMsgPath(bbs_.paths.ToHost(bbs_.areas.current().path));
  if (!base_->MsgBaseExists()) {
    diag_.LogIfDebug(bbs_.areas.current_tag() + " does not exist");
    return;
  }
  base_open_ = base_->OpenMsgBase() == 0;  // a base that fails to open reads as empty
  msg_count_ = base_->GetMsgCount();
  hi_num_ = base_->GetHighMsgNum();
}

std::unique_ptr<MessageBase> CurrentArea::OpenAreaBase(std::uint16_t n) {
  AreaInfo info;
  if (n == 0 || !bbs_.areas.ReadArea(n, &info)) return nullptr;
  std::unique_ptr<MessageBase> base = factory_.Make(info);
  base->SetMsgPath(bbs_.paths.ToHost(info.path));
  if (!base->MsgBaseExists()) {
    diag_.LogIfDebug((info.tag.empty() ? info.name : info.tag) + " does not exist");
    return nullptr;
  }
  (void)base->OpenMsgBase();  // a base that fails to open refuses its stores
  return base;
}

std::uint32_t CurrentArea::GetCallerLastRead() {
  return base_ ? base_->GetLastRead(bbs_.LastReadSlot()) : 0;
}

bool CurrentArea::SetCallerLastRead(std::uint32_t msg_num, bool set_last_read) {
  // With set_last_read false nothing is written and the call still counts as a success.
  if (!set_last_read) return true;
  if (!base_ || !base_open_) return false;
  const std::uint32_t slot = bbs_.LastReadSlot();
  base_->SetLastRead(slot, msg_num);
  // The bases report no failed write of their own: the value read back tells. A *.MSG
  // last-read file holds 16 bits.
  const std::uint32_t stored = bbs_.areas.current().IsMsgBase() ? (msg_num & 0xFFFF) : msg_num;
  // For a *.MSG area 70000 is expected back as 4464; comparing with the full number would report a
  // failure.
  return base_->GetLastRead(slot) == stored;
}

std::string CurrentArea::CallerLastReadFile() const {
  if (area_number_ <= 0) return "";
  const AreaInfo& a = bbs_.areas.current();
  FileSystem& fs = bbs_.file_system;
  const std::string host = fs.ResolveCase(bbs_.paths.ToHost(a.path));
  // The file name is built on the resolved path and then resolved itself, as its own case on disk
  // may differ.
  return a.IsMsgBase() ? fs.ResolveCase(FidoLastReadFile(host, bbs_.LastReadSlot()))
                       : fs.ResolveCase(SquishLastReadPath(host));
}

void CurrentArea::LogEchoTag() {
  LogEchoTag(bbs_.areas.current().tag);
}

void CurrentArea::LogEchoTag(const std::string& tag) {
  (void)EchoTossLog(bbs_.file_system, EchoTossLogPath(bbs_.file_system, bbs_.params, bbs_.paths)).Add(tag);
}

}  // namespace plim
