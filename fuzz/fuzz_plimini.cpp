// plim.ini is written by hand: any bytes must read by the rules without a crash, and the
// in-memory lookups must equal the per-key reading of the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/date_time.h"
#include "common/net_address.h"
#include "common/text_convert.h"
#include "config/door_config.h"
#include "platform/host_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  plim::ProfileText profile = plim::ProfileText::FromBytes(bytes);
  std::size_t line_bytes = 0;
  for (const auto& line : profile.lines()) line_bytes += line.size();
  if (line_bytes > size) __builtin_trap();
  plim::DoorConfig config = plim::LoadDoorConfig(profile, "C:\\DOOR");
  // Short texts stay within their fields; names of files and programs are kept whole.
  if (config.bbs_city.size() > 20 || config.uucp_base.size() > 40 || config.welcome.size() > size ||
      config.zip_compress.size() > size + 9)
    __builtin_trap();
  (void)config.drives.ToHost("C:\\MAX\\MAX.PRM");

  // The same bytes through the fixed-form conversions that read header and kludge texts.
  plim::NetAddress address;
  (void)plim::ParseNetAddress(bytes, &address);
  (void)plim::NthWord(2, bytes);
  (void)plim::TextToInt(bytes);
  (void)plim::FormatDate(plim::UnixToDateTime(static_cast<std::int32_t>(size * 2654435761u)), bytes);
  (void)plim::FieldToString(data, size);
  return 0;
}
