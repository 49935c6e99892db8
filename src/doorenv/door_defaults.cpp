/*
 * Replaces all three objects whole, so nothing earlier survives; the name split must follow the
 * reset of `user`, which would wipe its result.
 */
#include "doorenv/door_defaults.h"

#include "doorenv/text_rules.h"

namespace plim {

void InitDoorDefaults(std::string_view default_password, const WallTime& today, DoorUser& user,
                      NodeControl& node_control, LineChoice& line) {
  user = DoorUser{};
  user.password = doorenv::Cut(default_password, 40);
  user.emulation = Emulation::kAnsi;
  user.local_mode = true;
  doorenv::SplitUserName(user);
  node_control = DefaultNodeControl(today);
  line = LineChoice{};
}

}  // namespace plim
