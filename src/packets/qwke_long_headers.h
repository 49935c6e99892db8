// Whole To, From and Subject in QWKE message texts. A QWK header holds 25 characters of
// each; when a value is longer, a QWKE packet's message text begins with lines that carry
// it whole, only for the long ones and in this order, then one empty line:
//   To: <whole To>
//   From: <whole From>
//   Subject: <whole Subject>
//   (empty line)
// The 25-character header fields stay as they are. Readers write the same lines at the
// start of a reply (MultiMail 0.52: only the long ones, ended by 0xE3, then an empty line);
// the reply side reads them in any order and any case of the key, also in the '@' forms
// ("@Subject:") other packages write.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "packets/qwk_header_block.h"

namespace plim {

// The width of the header block's To, From and Subject fields.
inline constexpr std::size_t kQwkHeaderFieldLength = qwk_field::kSubject.width;

// The lines to put at the start of a message text, each followed by `line_end` (the QWK
// writer's 0xE3), then one empty line; empty when no value is longer than 25 characters.
// A value's control characters and line-end bytes are shown as '?', so that a value
// cannot end its line early.
std::string QwkeLongHeaderLines(std::string_view to, std::string_view from, std::string_view subject,
                                std::string_view line_end);

// The longest value the reply side keeps (the door's texts are ShortStrings).
inline constexpr std::size_t kQwkeMaxHeaderValue = 255;

struct QwkeReplyHeaders {
  std::optional<std::string> to, from, subject;  // set when a line gave a value
  std::string text;                              // the text without those lines
};

// Takes the header lines from the start of a reply text. A line ends at CR, LF, CR LF or
// 0xE3; header lines are those whose key (To, From, Subject, any case, an optional '@'
// before it) is followed at once by ':'. The value is the rest of the line without the
// blanks around it and without control characters, cut to kQwkeMaxHeaderValue; an empty
// value sets nothing. Reading stops at the first other line; when header lines were found
// and that line is empty (or blank), it goes too. A later line of the same key wins.
QwkeReplyHeaders TakeQwkeReplyHeaders(std::string_view text);

}  // namespace plim
