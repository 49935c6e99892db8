/*
 * Turns the bytes of an access-class file into a table of levels, names and aliases, and writes
 * such a table back. Decoding takes position, count and size of the records from the header, then
 * fetches each text from the heap behind them. Encoding fills the heap while it writes the
 * records, so the heap can only be appended last.
 */
#include "bbsdata/access_classes.h"

#include <algorithm>

#include "bbsdata/bbs_parameters.h"
#include "bbsdata/text_heap.h"

namespace plim {

namespace {

// Folds only a to z; bytes above 127 must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const ClassRecord* ClassTable::Find(std::string_view name) const {
  // The first match in file order wins. Empty aliases are skipped, or an empty name would match a
  // class that has none.
  for (const ClassRecord& c : classes)
    if (EqualsIgnoreCase(c.name, name) || (!c.alias.empty() && EqualsIgnoreCase(c.alias, name))) return &c;
  return nullptr;
}

ClassTable ParseClassFile(const Bytes& f, ClassFileError* error) {
  ClassTable t;
  *error = ClassFileError::kNone;
  if (f.size() < 4 || LoadU32(f.data()) != kClassFileIdentifier) {
    *error = ClassFileError::kBadIdentifier;
    return t;
  }
  // A read past the end gives 0, so a header cut short after the identifier yields no records.
  auto u16 = [&](std::size_t pos) -> std::uint16_t {
    return pos + 2 <= f.size() ? LoadU16(f.data() + pos) : 0;
  };
  const std::size_t first = u16(4), count = u16(6), size = u16(8);
  t.record_size = static_cast<std::uint16_t>(size);
  // Uses the header's count, not the cut one: 12 + 3 * 46 puts the heap at 150. In a file cut
  // within its records the heap is therefore empty.
  const std::size_t heap_at = first + count * size;
  const std::uint8_t* heap = f.data() + std::min(heap_at, f.size());
  const std::size_t heap_len = heap_at < f.size() ? f.size() - heap_at : 0;
  // Only records the file holds: a count past the end of the file is cut.
  std::size_t whole = size == 0 ? count : (f.size() > first ? (f.size() - first) / size : 0);
  whole = std::min(whole, count);
  t.classes.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const std::size_t at = first + i * size;
    // Bounded by the record size too, so a short record does not pick up bytes of the next one.
    auto field = [&](std::size_t off) -> std::uint16_t { return off + 2 <= size ? u16(at + off) : 0; };
    ClassRecord c;
    c.level = field(0);
    c.name = HeapText(heap, heap_len, field(4));
    // Without the size test a missing field would read as offset 0 and fetch the heap's first text
    // as alias.
    if (size >= 10) c.alias = HeapText(heap, heap_len, field(8));
    t.classes.push_back(std::move(c));
  }
  return t;
}

Bytes EncodeClassFile(const std::vector<ClassRecord>& classes, std::uint16_t record_size) {
  TextHeap heap(/*empty_at_zero=*/false);
  ByteWriter w;
  w.U32(kClassFileIdentifier);
  w.U16(12);
  w.U16(static_cast<std::uint16_t>(classes.size()));
  w.U16(record_size);
  w.U16(0);
  for (const ClassRecord& c : classes) {
    std::size_t start = w.size();
    w.U16(c.level);
    w.U16(0);
    w.U16(heap.Put(c.name));
    w.U16(0);
    w.U16(heap.Put(c.alias));
    // Ten bytes are written by now, so a 46-byte record gets 36 zeros; record_size must not be
    // below 10.
    w.Zeros(record_size - (w.size() - start));
  }
  w.Raw(heap.bytes());
  return w.Take();
}

}  // namespace plim
