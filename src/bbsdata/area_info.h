// AreaInfo: one record of the BBS's area data file, and the predicates on its attributes.
//
// Area record bytes (at the position its index entry gives):
//   +0  u16 length of the fixed part (66 today; a value below 66 counts as 66)
//   +2  u16 override count          +4  u16 heap length
//   +8, +10, +12, +14, +16, +18  u16 heap offsets of Name, Access, Path, Tag, Description,
//                                Origin (the origin line's text; empty: the system name)
//   +24 u16 Attributes     +26 +28 +30 +32  u16 zone, net, node, point
//   +44 u16 BaseType (1 = *.MSG, anything else Squish)   +52 u16 heap offset of Barricade
//   fixed length ..  override entries (8 bytes DOS: u16 code at +0, access offset at +4;
//                    12 bytes Linux: u32 code at +0, access offset at +6)
//   after them       the string heap (heap length bytes), NUL-terminated texts
// An override with code 0x194, 0x195 or 0x1A5 replaces Access; the last such one wins.
// A record with AreaDivisionBegin or AreaDivisionEnd set is a MsgDivision heading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/bbs_layout.h"
#include "common/net_address.h"
#include "platform/byte_codec.h"

namespace plim {

namespace areaattr {
constexpr std::uint16_t kPrivate = 0x0001;
constexpr std::uint16_t kPublic = 0x0002;
constexpr std::uint16_t kNet = 0x0008;
constexpr std::uint16_t kEcho = 0x0010;
constexpr std::uint16_t kConference = 0x0020;
constexpr std::uint16_t kAnonymous = 0x0040;
constexpr std::uint16_t kRealName = 0x0100;
constexpr std::uint16_t kAlias = 0x0200;
constexpr std::uint16_t kReadOnly = 0x0800;
constexpr std::uint16_t kAttach = 0x2000;
constexpr std::uint16_t kDivisionBegin = 0x4000;
constexpr std::uint16_t kDivisionEnd = 0x8000;
}  // namespace areaattr

constexpr std::size_t kAreaFixedSize = 66;
constexpr std::uint16_t kBaseTypeMsg = 1;
constexpr std::uint32_t kAreaDataIdentifier = 0x1A49023F;

struct AreaOverride {
  std::uint32_t option = 0;
  std::string access;
};

struct AreaInfo {
  std::uint16_t number = 0;
  std::string name;
  std::string access;  // after the access overrides
  std::string path;
  std::string tag;
  std::string description;
  std::string origin;  // the text of echomail origin lines; empty for the system name
  std::uint16_t attributes = 0;
  NetAddress address;
  std::uint16_t base_type = 0;
  std::string barricade;
  std::vector<AreaOverride> overrides;  // as stored, for the check tool

  bool Has(std::uint16_t bit) const { return (attributes & bit) != 0; }
  // A privileged caller sees these as set whatever the bits say.
  bool AllowsPrivate(bool privileged) const { return privileged || Has(areaattr::kPrivate); }
  bool AllowsPublic(bool privileged) const { return privileged || Has(areaattr::kPublic); }
  bool AllowsAnonymous(bool privileged) const { return privileged || Has(areaattr::kAnonymous); }
  bool UsesRealName(bool privileged) const { return privileged || Has(areaattr::kRealName); }
  bool UsesAlias(bool privileged) const { return privileged || Has(areaattr::kAlias); }
  bool AllowsAttach(bool privileged) const { return privileged || Has(areaattr::kAttach); }
  // These read the bits only.
  bool IsNetMail() const { return Has(areaattr::kNet); }
  bool IsEchoMail() const { return Has(areaattr::kEcho) || Has(areaattr::kConference); }
  bool IsReadOnly() const { return Has(areaattr::kReadOnly); }
  bool IsDivisionBegin() const { return Has(areaattr::kDivisionBegin); }
  bool IsDivisionEnd() const { return Has(areaattr::kDivisionEnd); }
  bool IsDivision() const { return IsDivisionBegin() || IsDivisionEnd(); }
  std::uint16_t BaseTypeOf() const { return base_type; }
  bool IsMsgBase() const { return base_type == kBaseTypeMsg; }
};

// Whether the override's option code replaces the access string.
bool IsAccessOverride(std::uint32_t option);

// Total length of the record whose first bytes are `head` (at least 6 of them), as its
// fixed part says; the caller reads that many bytes (or what the file has).
std::size_t AreaRecordLength(const std::uint8_t* head, std::size_t size, BbsLayout layout);

// Decodes one record; a short record gives empty or zero fields, never a read past `size`.
// Overrides are applied to `access` unless the record is a MsgDivision entry.
AreaInfo ParseAreaRecord(const std::uint8_t* data, std::size_t size, BbsLayout layout, std::uint16_t number);

// Encodes a record (the fixture builder's writer; the inverse of ParseAreaRecord). `access`
// is stored as the area's own access string; overrides follow.
Bytes EncodeAreaRecord(const AreaInfo& area, BbsLayout layout);

}  // namespace plim
