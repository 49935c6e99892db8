/*
 * Decodes the BBS's configuration file into BbsParameters and supplies the heap lookup that area
 * records use too. The heap offset in the file's head decides the layout, which in turn decides
 * where the string fields are read.
 */
#include "bbsdata/bbs_parameters.h"

#include <algorithm>

namespace plim {

std::string HeapText(const std::uint8_t* heap, std::size_t heap_size, std::size_t offset) {
  // An offset at or past the end gives an empty text, and a text without a NUL ends with the heap.
  if (offset >= heap_size) return {};
  std::size_t end = offset;
  while (end < heap_size && heap[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(heap + offset), end - offset);
}

std::string HeapText(const Bytes& heap, std::size_t offset) {
  return HeapText(heap.data(), heap.size(), offset);
}

BbsParameters ParseBbsParameters(const Bytes& file) {
  auto u16_at = [&](std::size_t pos) -> std::uint16_t {
    return pos + 2 <= file.size() ? LoadU16(file.data() + pos) : 0;
  };
  BbsParameters p;
  p.heap_offset = u16_at(2);
  p.layout = p.heap_offset == kPrmLinuxHeapOffset ? BbsLayout::kLinux : BbsLayout::kDos;
  // The shift is 829 - 826 = 3 for Linux, so a field at DOS position 600 would be read at 597.
  const std::size_t shift = p.layout == BbsLayout::kLinux ? kPrmFixedSize - kPrmLinuxHeapOffset : 0;
  // The heap runs from its offset to the end of the file; a heap offset past the end
  // leaves an empty heap.
  const std::uint8_t* heap = file.data() + std::min<std::size_t>(p.heap_offset, file.size());
  const std::size_t heap_size = p.heap_offset < file.size() ? file.size() - p.heap_offset : 0;
  auto field = [&](std::uint16_t dos_offset) {
    return HeapText(heap, heap_size, u16_at(dos_offset - shift));
  };
  p.sysop_name = field(prm::kSysopName);
  p.system_name = field(prm::kSystemName);
  p.system_directory = field(prm::kSystemDirectory);
  p.class_file_base = field(prm::kClassFileBase);
  p.echo_toss_log = field(prm::kEchoTossLog);
  p.packet_name = field(prm::kPacketName);
  p.attach_directory = field(prm::kAttachDirectory);
  p.area_file_base = field(prm::kAreaFileBase);
  return p;
}

}  // namespace plim
