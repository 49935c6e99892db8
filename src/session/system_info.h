// The multitasker the door runs under, as the start-up display and the exit summary name
// it. The door does not detect one: the text is fixed.
#pragma once

#include <string>

namespace plim {

inline std::string MultitaskerName() { return "DOS / No Multi-Tasker"; }

}  // namespace plim
