// OpenArea: the door's one open message area. It turns an area number into the area's
// MessageBase (made by the factory by base type), opens it, and keeps the message count and
// highest message number for the caller. At most one base object exists at a time; each
// OpenArea that passes its range test destroys the one before.
//
// Also the caller's last-read pointer in the open base (slot from the last-user record)
// and the echo-toss log, the list of echo tags the door posted echomail into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_diagnostics.h"
#include "bbsdata/echo_toss_log.h"
#include "bbsdata/message_base_factory.h"
#include "msgbase/message_base.h"

namespace plim {

class CurrentArea {
 public:
  // `bbs`, `factory` and the diagnostics' sink must outlive the object.
  CurrentArea(BbsData& bbs, MessageBaseFactory& factory, BbsDiagnostics diag)
      : bbs_(bbs), factory_(factory), diag_(std::move(diag)) {}

  // Makes area `n` current. n > AreaCount: nothing changes. Otherwise the previous base is
  // destroyed and a new object is made for the area's base type; for 0, a MsgDivision
  // entry or a base that does not exist it stays unopened with counts of 0.
  void OpenArea(std::int16_t n);

  // The base of the area opened last (null before the first OpenArea).
  MessageBase* base() { return base_.get(); }

  // Makes and opens a separate base object for area `n`, leaving the current area as it
  // is: for a caller that keeps several areas open at once (an upload posts into each
  // area through one object). Null for 0, a number past the end, a MsgDivision entry or a
  // base that does not exist.
  std::unique_ptr<MessageBase> OpenAreaBase(std::uint16_t n);
  std::int32_t current_area_number() const { return area_number_; }
  std::uint32_t current_msg_count() const { return msg_count_; }
  std::uint32_t hi_num() const { return hi_num_; }
  const std::string& current_tag() const { return bbs_.areas.current_tag(); }

  // GetLastRead of the open base for the caller's slot (0 without a base).
  std::uint32_t GetCallerLastRead();
  // SetLastRead for the caller's slot, only when `set_last_read` (the setlastread
  // setting) is on. False when the pointer could not be stored (no open base, or the value
  // read back differs: a read-only or damaged last-read file); true when it was, or when
  // nothing was to be written.
  bool SetCallerLastRead(std::uint32_t msg_num, bool set_last_read);
  // The host path of the file that holds the caller's pointer in the open area (the
  // Squish base's .sql, the *.MSG directory's lastread file); "" without an area.
  std::string CallerLastReadFile() const;

  // Adds the current area's tag (or `tag`) to the echo-toss log (echo_toss_log.h); a log
  // that cannot be written is skipped.
  void LogEchoTag();
  void LogEchoTag(const std::string& tag);

 private:
  BbsData& bbs_;
  MessageBaseFactory& factory_;
  BbsDiagnostics diag_;
  std::unique_ptr<MessageBase> base_;
  std::int32_t area_number_ = 0;
  std::uint32_t msg_count_ = 0;
  std::uint32_t hi_num_ = 0;
  bool base_open_ = false;  // the base exists and was opened
};

}  // namespace plim
