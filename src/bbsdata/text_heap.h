// The text heap of the BBS's class and area files as the fixture writes them: every
// distinct text once, NUL-terminated, addressed by its 16-bit offset.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace plim {

class TextHeap {
 public:
  // `empty_at_zero`: the heap begins with a NUL that every empty text points at.
  explicit TextHeap(bool empty_at_zero) {
    if (empty_at_zero) {
      heap_.assign(1, '\0');
      at_[""] = 0;
    }
  }
  // The offset of `text`, added at the end when it is new.
  std::uint16_t Put(const std::string& text) {
    auto it = at_.find(text);
    if (it != at_.end()) return it->second;
    auto offset = static_cast<std::uint16_t>(heap_.size());
    heap_ += text;
    heap_ += '\0';
    at_[text] = offset;
    return offset;
  }
  const std::string& bytes() const { return heap_; }

 private:
  std::string heap_;
  std::map<std::string, std::uint16_t> at_;
};

}  // namespace plim
