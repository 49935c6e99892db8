// The address kludge lines of *.MSG netmail, which carry what the header has no room for:
//   ^AINTL <dest zone:net/node> <orig zone:net/node>   the zones of both ends
//   ^AFMPT <point>                                     the origin point
//   ^ATOPT <point>                                     the destination point
// (^A is byte 1). Only lines that begin with byte 1 (after an optional LF) are kludges; the
// nets and nodes always come from the header words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/net_address.h"

namespace plim {

// Applies one text line (without its CR) to the addresses when it is an INTL, FMPT or TOPT
// kludge; any other line, and a field that is not a number, change nothing.
void ApplyFidoKludgeLine(std::string_view line, NetAddress& orig, NetAddress& dest);

// The kludge lines as written, each ending with its CR.
std::string FidoIntlLine(const NetAddress& dest, const NetAddress& orig);
std::string FidoPointLine(std::string_view keyword, std::uint16_t point);  // "FMPT"/"TOPT"

}  // namespace plim
