// The character-set kludge of a FidoNet message (FTS-5003): ^A "CHRS: <name> <level>", as
// in "CHRS: CP866 2", "CHRS: LATIN-1 2", "CHRS: UTF-8 4"; older software writes the
// keyword "CHARSET:". It stands in a message's control information (kludges separated by
// ^A) or as a ^A line of its text. The door's own replies are CP437, level 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plim {

struct CharsetKludge {
  std::string name;          // upper-cased: "CP866", "LATIN-1", "UTF-8"
  std::optional<int> level;  // the level digit when one is given

  bool operator==(const CharsetKludge&) const = default;
};

// The kludge's value, "CP866 2": the first word is the name (printable, at most 32
// characters), an optional second word of one digit the level; later words are ignored.
// nullopt when there is no usable name.
std::optional<CharsetKludge> ParseCharsetKludgeValue(std::string_view value);

// The first CHRS or CHARSET kludge in `text`: the control information, a message text or
// one kludge line. A kludge runs from its ^A to the next ^A, CR, LF or NUL; the keyword
// may be in any case. nullopt when there is none with a usable value.
std::optional<CharsetKludge> FindCharsetKludge(std::string_view text);

// `text` (a message text or control information) with every CHRS or CHARSET kludge
// saying CP437, level 2, the rest byte for byte: for a text converted to CP437, so a
// reader that honours the kludge draws the bytes it now holds.
std::string WithCharsetKludgesAsCp437(std::string_view text);

// The kludge line the door's replies carry, without its line end: ^A "CHRS: CP437 2".
std::string DoorCharsetKludgeLine();

}  // namespace plim
