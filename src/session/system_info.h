// The system the door runs under, as the start-up display names it ("■ Linux Detected").
#pragma once

#include <string>

namespace plim {

inline std::string MultitaskerName() {
  return "Linux";
}

}  // namespace plim
