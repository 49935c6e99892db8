/*
 * Converts area records between their stored bytes and AreaInfo. The parser finds the overrides
 * and the heap from the lengths in the record's head, then resolves each text through a heap
 * offset; AreaRecordLength adds up the same lengths, so a caller can size its read from the first
 * 6 bytes. The encoder collects the texts first, since the head must carry the heap's length and
 * the offsets into it. The layout passed in must match the bytes, because the override stride
 * decides where the heap starts.
 */
#include "bbsdata/area_info.h"

#include <algorithm>

#include "bbsdata/bbs_parameters.h"
#include "bbsdata/text_heap.h"

namespace plim {

namespace {

std::uint16_t U16At(const std::uint8_t* d, std::size_t size, std::size_t pos) {
  return pos + 2 <= size ? LoadU16(d + pos) : 0;
}
std::uint32_t U32At(const std::uint8_t* d, std::size_t size, std::size_t pos) {
  return pos + 4 <= size ? LoadU32(d + pos) : 0;
}

std::size_t FixedLength(const std::uint8_t* d, std::size_t size) {
  std::uint16_t n = U16At(d, size, 0);
  // The minimum keeps the overrides and the heap clear of the fields read at fixed positions.
  return n >= kAreaFixedSize ? n : kAreaFixedSize;
}

}  // namespace

bool IsAccessOverride(std::uint32_t option) {
  return option == 0x194 || option == 0x195 || option == 0x1A5;
}

std::size_t AreaRecordLength(const std::uint8_t* head, std::size_t size, BbsLayout layout) {
  return FixedLength(head, size) + std::size_t{U16At(head, size, 2)} * OverrideStride(layout) +
         U16At(head, size, 4);
}

AreaInfo ParseAreaRecord(const std::uint8_t* d, std::size_t size, BbsLayout layout, std::uint16_t number) {
  AreaInfo a;
  a.number = number;
  const std::size_t fixed = FixedLength(d, size);
  const std::size_t count = U16At(d, size, 2);
  const std::size_t stride = OverrideStride(layout);
  const std::size_t heap_at = fixed + count * stride;
  // The stored heap length is cut to what is there: with the heap at 82 in a record of 100 bytes,
  // a stored 40 becomes 18.
  const std::size_t heap_len = heap_at < size ? std::min<std::size_t>(U16At(d, size, 4), size - heap_at) : 0;
  const std::uint8_t* heap = d + std::min(heap_at, size);
  auto text = [&](std::size_t field) { return HeapText(heap, heap_len, U16At(d, size, field)); };

  a.name = text(8);
  a.access = text(10);
  a.path = text(12);
  a.tag = text(14);
  a.description = text(16);
  a.origin = text(18);
  a.attributes = U16At(d, size, 24);
  a.address = {U16At(d, size, 26), U16At(d, size, 28), U16At(d, size, 30), U16At(d, size, 32)};
  a.base_type = U16At(d, size, 44);
  a.barricade = text(52);

  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = fixed + i * stride;
    // An entry cut off by the end of the record is dropped, and the loop stops there.
    if (at + stride > size) break;
    AreaOverride o;
    o.option = layout == BbsLayout::kLinux ? U32At(d, size, at) : U16At(d, size, at);
    o.access = HeapText(heap, heap_len, U16At(d, size, at + OverrideAccessAt(layout)));
    a.overrides.push_back(std::move(o));
  }
  // Stored order lets the last matching override win; a division heading keeps its own access
  // string.
  if (!a.IsDivision()) {
    for (const AreaOverride& o : a.overrides)
      if (IsAccessOverride(o.option)) a.access = o.access;
  }
  return a;
}

Bytes EncodeAreaRecord(const AreaInfo& a, BbsLayout layout) {
  // The heap: every distinct text once, offset 0 holding the empty text.
  TextHeap heap(/*empty_at_zero=*/true);
  std::uint16_t name = heap.Put(a.name), access = heap.Put(a.access), path = heap.Put(a.path),
                tag = heap.Put(a.tag), desc = heap.Put(a.description), origin = heap.Put(a.origin),
                barricade = heap.Put(a.barricade);
  // ov runs parallel to a.overrides. Its texts must enter the heap before the heap length is
  // written below.
  std::vector<std::uint16_t> ov;
  for (const AreaOverride& o : a.overrides) ov.push_back(heap.Put(o.access));

  ByteWriter w;
  w.U16(kAreaFixedSize);
  w.U16(static_cast<std::uint16_t>(a.overrides.size()));
  w.U16(static_cast<std::uint16_t>(heap.bytes().size()));
  w.U16(0);
  for (std::uint16_t v : {name, access, path, tag, desc, origin}) w.U16(v);
  // The six offsets end at byte 20, so 4 zeros bring Attributes to +24. The pads count from the
  // bytes already written, so a field added before one must still end by its target.
  w.Zeros(24 - w.size());
  w.U16(a.attributes);
  w.U16(a.address.zone);
  w.U16(a.address.net);
  w.U16(a.address.node);
  w.U16(a.address.point);
  w.Zeros(44 - w.size());
  w.U16(a.base_type);
  w.Zeros(52 - w.size());
  w.U16(barricade);
  w.Zeros(kAreaFixedSize - w.size());
  for (std::size_t i = 0; i < a.overrides.size(); ++i) {
    if (layout == BbsLayout::kLinux) {
      // 4 + 2 puts the access offset at +6, and the 4 zeros fill the entry to 12 bytes.
      w.U32(a.overrides[i].option);
      w.U16(0);
      w.U16(ov[i]);
      w.Zeros(4);
    } else {
      // A DOS entry holds only the low 16 bits of the code; its access offset lands at +4.
      w.U16(static_cast<std::uint16_t>(a.overrides[i].option));
      w.U16(0);
      w.U16(ov[i]);
      w.U16(0);
    }
  }
  w.Raw(heap.bytes());
  return w.Take();
}

}  // namespace plim
