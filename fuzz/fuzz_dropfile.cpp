// Fuzz target: every drop-file parser, the node control record and the settings record
// over the same bytes. They must accept anything without a crash or a read past the end,
// and leave the caller's texts within their field lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorenv/caller_settings.h"
#include "doorenv/drop_files.h"
#include "doorenv/node_control.h"

namespace {

void CheckLengths(const plim::DoorUser& u) {
  if (u.user_name.size() > 40 || u.alias.size() > 40 || u.city.size() > 40 || u.password.size() > 40 ||
      u.home_phone.size() > 15 || u.data_phone.size() > 15 || u.bbs_name.size() > 30 ||
      u.sysop_name.size() > 30 || u.first_name.size() > 20 || u.last_name.size() > 20)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plim::Bytes bytes(data, data + size);

  plim::DoorUser dorinfo;
  plim::ParseDorinfo(text, "C:\\NODE1\\DORINFOB.DEF", "GRAVYBOT", dorinfo);
  CheckLengths(dorinfo);

  plim::DoorUser door_sys;
  plim::ParseDoorSys(text, door_sys);
  CheckLengths(door_sys);

  plim::DoorUser door32;
  plim::LineChoice line;
  plim::ParseDoor32Sys(text, door32, line);
  CheckLengths(door32);
  if (line.kind == plim::LineKind::kSocket && line.descriptor <= 0) std::abort();

  plim::DoorUser mx;
  plim::ParseMxUser(bytes, mx);
  CheckLengths(mx);

  plim::NodeControl node;
  plim::DecodeNodeControl(bytes, node);
  if (plim::EncodeNodeControl(node).size() != plim::kNodeControlSize) std::abort();

  if (size >= plim::kUserSettingsSize) {
    plim::UserSettings s = plim::DecodeUserSettings(data);
    if (s.name.size() > 40 || s.alias.size() > 40) std::abort();
    if (plim::EncodeUserSettings(s).size() != plim::kUserSettingsSize) std::abort();
  }
  return 0;
}
