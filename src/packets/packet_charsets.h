// The character set of each message a packet writer packs: the CHRS (or CHARSET) kludge of
// the message's control information (Squish), else the first one among the kludges of its
// text, as charset_kludge.h reads them. The writers convert the text, the header fields
// and the subject of a message in another set to CP437 (charset_converter.h); a message
// without the kludge, or in CP437, is packed byte for byte. A set the door cannot read is
// named in the log once per packet, and its messages are packed as they are.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "common/charset_converter.h"

namespace plim {

class LogSink;
class MessageBase;

// The text a writer packs of a message in `charset`: converted to CP437, its CHRS kludges
// then saying CP437 (a reader honouring a LATIN-1 kludge would draw the CP437 bytes as
// Latin-1); a text that is not converted is returned as it is.
std::string PackedText(const MessageCharset& charset, std::string_view text);

class PacketCharsets {
 public:
  // `log` gets the line about each unknown set; it must outlive this object.
  explicit PacketCharsets(LogSink& log) : log_(log) {}

  // The set of the message the base stands on, whose text (as ReadRemainingText gives it
  // after RewindText) is `text`. The result refers to tables of this object.
  MessageCharset ForMessage(MessageBase& base, std::string_view text);

 private:
  LogSink& log_;
  CharsetConverter converter_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace plim
