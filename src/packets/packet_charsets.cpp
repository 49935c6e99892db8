/*
 * Finds the character set a message declares, control information before text, and turns the text
 * into CP437 when the converter can.
 */
#include "packets/packet_charsets.h"

#include "common/charset_kludge.h"
#include "common/log_sink.h"
#include "msgbase/message_base.h"

namespace plim {

std::string PackedText(const MessageCharset& charset, std::string_view text) {
  if (charset.outcome() != CharsetOutcome::kConverted) return std::string(text);
  return WithCharsetKludgesAsCp437(charset.ToCp437(text));
}

MessageCharset PacketCharsets::ForMessage(MessageBase& base, std::string_view text) {
  std::optional<CharsetKludge> kludge = FindCharsetKludge(base.ControlInfo());
  if (!kludge) kludge = FindCharsetKludge(text);
  MessageCharset charset = converter_.ForKludge(kludge);
  // insert().second is true just for a name not yet in reported_, so further messages in that set
  // log nothing.
  if (charset.outcome() == CharsetOutcome::kUnknown && reported_.insert(charset.name()).second) {
    log_.LogLine("Messages in the character set " + charset.name() +
                 " are packed as they are: the door cannot convert it to CP437");
  }
  return charset;
}

}  // namespace plim
