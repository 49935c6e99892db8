// The options of the node configuration program (plim-nodectl) that set the fields of a
// NodeControl record, and the printed form of a record. Kept in the library so the rules
// are tested without running the program.
//
//   --sysop-first=NAME  --sysop-last=NAME  --sysop-level=N  --bbs-name=TEXT
//   --home=DIR          --fossil=on|off    --third-driver=on|off
//   --locked-rate=N     --data-bits=5..8   --parity=N|E|O|M|S  --stop-bits=1|2
//   --in-buffer=N       --out-buffer=N     --transfer-option=N --irq=0..15
//   --port-base=HEX (at most 4 digits)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorenv/node_control.h"
#include "platform/status.h"

namespace plim {

// Sets the field of option `name` (without the leading "--") from `value`. Invalid for an
// unknown option, a text longer than its field, or a number out of its range; the record
// is unchanged then and the message says why.
Status ApplyNodeControlOption(std::string_view name, std::string_view value, NodeControl& record);

// The option names ApplyNodeControlOption knows, in the order of the record.
const std::vector<std::string>& NodeControlOptionNames();

// One "Label..........: value" line per field, in the order of the record.
std::vector<std::string> DescribeNodeControl(const NodeControl& record);

}  // namespace plim
