// Fuzzes what the door reads of a BBS that keeps its configuration as TOML: the four TOML
// files (the first byte picks which one gets the body) and the consistency check of the
// ng_marea.idx/.dat pair it reads at every start (the body split after 48 bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "bbsdata/host_area_files.h"
#include "bbsdata/host_toml_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  if (pick & 0x80) {
    const std::size_t split = body.size() < 48 ? body.size() : 48;
    plim::Bytes index(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(split));
    plim::Bytes records(body.begin() + static_cast<std::ptrdiff_t>(split), body.end());
    (void)plim::AreaFilesInconsistency(index, records);
    return 0;
  }
  plim::HostTomlTexts texts;
  texts.maximus = "sysop = \"S\"\n";
  switch (pick % 4) {
    case 0:
      texts.maximus = body;
      break;
    case 1:
      texts.matrix = body;
      break;
    case 2:
      texts.reader = body;
      break;
    default:
      texts.session = body;
      break;
  }
  std::string failed;
  auto s = plim::ParseHostTomlTexts(texts, "/srv/bbs/config", &failed);
  if (s.ok()) (void)s->sys_path.size();
  return 0;
}
