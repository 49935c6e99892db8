// The BlueWave reader's offline configuration: the areas the caller wants in the next
// packets. Two forms:
//
// <root>.OLC (packet version 3 readers), text, one "[Section]" per block:
//   [Global Mail Host Configuration]
//   AreaChanges = ON
//   [TAG]                    one section per wanted area, the tag as the .INF presented it
//   Scan = ALL               ALL, PERSALL or PERSONLY (anything else: not wanted)
// <root>.PDQ (older readers): a 678-byte header whose u16 at 676 holds the flags (0x0004:
//   area changes follow), then 21-byte records, each a NUL-terminated tag.
//
// When area changes are announced, the caller's tagged areas become exactly the listed
// areas that HasAccess grants; every other area is untagged. Listed names are matched,
// upper-cased and trimmed, against each area's presented tag and then its name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packets/reply_context.h"
#include "platform/byte_codec.h"

namespace plim {

constexpr std::size_t kPdqHeaderSize = 678;
constexpr std::size_t kPdqFlagsOffset = 676;
constexpr std::size_t kPdqRecordSize = 21;
constexpr std::uint16_t kPdqAreaChanges = 0x0004;

struct OfflineConfig {
  bool area_changes = false;       // the file announces a new area list
  std::vector<std::string> areas;  // the wanted areas' names as the reader wrote them
};

OfflineConfig ParseOlc(const Bytes& file);
OfflineConfig ParsePdq(const Bytes& file);
// A .PDQ with these flags and tags (tests, the fuzz seeds).
Bytes EncodePdq(std::uint16_t flags, const std::vector<std::string>& tags);

// Applies a parsed configuration to the caller's tags (nothing without area changes).
// Reports the number of tagged areas to the caller.
void ApplyOfflineConfig(const OfflineConfig& config, ReplyImportContext& ctx);

// Looks for <root>.OLC, else <root>.PDQ, in `directory` and applies it. False when
// neither is there.
bool ApplyOfflineConfigFile(const std::string& directory, const std::string& packet_name,
                            ReplyImportContext& ctx);

}  // namespace plim
