// Message texts in other character sets turned into code page 437 for the packets. A
// message marked by its CHRS kludge as UTF-8, LATIN-1, CP866, ... gets its text, header
// fields and subject converted (charset_names.h says which sets the door reads, and
// cp437_encoder.h what each character becomes); a message without the kludge, or marked
// CP437, passes byte for byte. Inside a converted text, CR, LF and the other control bytes
// stay as they are, and so does every ^A kludge (from its ^A to the next CR, LF, NUL or ^A).
// Conversion is one pass over the text; damaged UTF-8 gives '?' and never stops it.
//
//   CharsetConverter charsets;                          // one per download
//   MessageCharset cs = charsets.ForKludge(FindCharsetKludge(control_information));
//   if (cs.outcome() == CharsetOutcome::kUnknown) log "unknown character set " + cs.name()
//   subject = cs.ToCp437(subject); text = cs.ToCp437(text);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/charset_kludge.h"
#include "common/charset_names.h"
#include "common/single_byte_charset.h"

namespace plim {

enum class CharsetOutcome {
  kUnchanged,  // no kludge, or CP437 or one of its subsets: texts pass as they are
  kConverted,  // a set the door reads: texts are converted
  kUnknown,    // a set the door cannot read (or the system lacks its table): texts pass
               // as they are, and the caller says so in the log
};

// The conversion of one message's texts. Refers to a table of the CharsetConverter that
// made it, which must outlive it.
class MessageCharset {
 public:
  CharsetOutcome outcome() const { return outcome_; }
  // The set's name as the kludge gave it, upper-cased; empty without a kludge.
  const std::string& name() const { return name_; }
  // `text` in CP437.
  std::string ToCp437(std::string_view text) const;

 private:
  friend class CharsetConverter;
  MessageCharset(CharsetOutcome outcome, std::string name, CharsetFamily family, const SingleByteTable* table)
      : outcome_(outcome), name_(std::move(name)), family_(family), table_(table) {}

  CharsetOutcome outcome_;
  std::string name_;
  CharsetFamily family_;
  const SingleByteTable* table_;
};

// Finds the conversion of each message and keeps the single-byte tables it has loaded, so
// a packet of many messages in one set reads the system's converter once.
class CharsetConverter {
 public:
  MessageCharset ForKludge(const std::optional<CharsetKludge>& kludge);
  // `name`: a kludge's set name in any case; empty for a message without the kludge.
  MessageCharset ForName(std::string_view name);

 private:
  // By converter name; nullopt remembers a set the system does not have.
  std::map<std::string, std::optional<SingleByteTable>, std::less<>> tables_;
};

}  // namespace plim
