// Fuzzes the readers of the BBS's files: area records through the index (both layouts),
// the class file, max.prm and the last-user record. The first byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "bbsdata/access_classes.h"
#include "bbsdata/access_control.h"
#include "bbsdata/area_index.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/last_user.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  plim::Bytes body(data + 1, data + size);
  switch (pick % 4) {
    case 0: {
      // The body is an index of the first 96 bytes (4 entries) followed by the data file.
      std::size_t idx_len = body.size() < 96 ? body.size() : 96;
      plim::Bytes index(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(idx_len));
      plim::Bytes records(body.begin() + static_cast<std::ptrdiff_t>(idx_len), body.end());
      plim::AreaIndex areas = plim::AreaIndex::FromBytes(
          index, records, (pick & 4) ? plim::BbsLayout::kLinux : plim::BbsLayout::kDos);
      for (std::uint16_t n = 0; n <= areas.AreaCount() + 1; ++n) {
        if (areas.LoadArea(n)) {
          const plim::AreaInfo& a = areas.current();
          (void)plim::CheckKeys(a.access, 0x12345678);
          (void)a.IsEchoMail();
        }
      }
      break;
    }
    case 1: {
      plim::ClassFileError err;
      plim::ClassTable t = plim::ParseClassFile(body, &err);
      (void)t.Find("Normal");
      break;
    }
    case 2:
      (void)plim::ParseBbsParameters(body);
      break;
    default:
      (void)plim::ParseLastUser(body);
      break;
  }
  return 0;
}
