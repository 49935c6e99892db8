// Time stamps of the door's settings: seconds since 1970-01-01 00:00:00 local time, with
// 86400-second days and a leap year every year divisible by four (right for 1970..2099).
#pragma once

#include <cstdint>

#include "common/date_time.h"
#include "platform/clock.h"

namespace plim {

// The current local date and time as a stamp.
std::uint32_t NowStamp(const Clock& clock);
DateTimeRec StampToDateTime(std::uint32_t stamp);
std::uint32_t DateTimeToStamp(const DateTimeRec& dt);

}  // namespace plim
