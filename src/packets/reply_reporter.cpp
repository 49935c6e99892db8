/*
 * Counts the outcome of each reply and words it for the caller and the log. Refused and
 * PacketProblem both raise `refused_`, which AllPosted reads; AlreadyPosted has a counter of its
 * own and so leaves AllPosted unaffected.
 */
#include "packets/reply_reporter.h"

namespace plim {

std::string RefusalText(ReplyRefusal reason) {
  switch (reason) {
    case ReplyRefusal::kNoAccess:
      return "no access to the area";
    case ReplyRefusal::kReadOnly:
      return "the area is read-only";
    case ReplyRefusal::kDivision:
      return "not a message area";
    case ReplyRefusal::kUnknownArea:
      return "no such area";
    case ReplyRefusal::kUnknownConference:
      return "no such conference";
    case ReplyRefusal::kMissingText:
      return "its text is missing";
    case ReplyRefusal::kBadTextName:
      return "its text file name is not allowed";
    case ReplyRefusal::kStoreFailed:
      return "the message base could not store it";
    case ReplyRefusal::kDamaged:
      return "the reply is damaged";
    case ReplyRefusal::kNoDestination:
      return "a netmail reply needs a destination address";
    case ReplyRefusal::kTooLong:
      return "the reply is too long";
  }
  // Reached only for a value outside the enumerators. As the switch has no default, compilers can
  // warn when a new reason is added without a text.
  return "refused";
}

void ReplyReporter::Posted(const std::string& tag) {
  // Tells the caller only; PostReply writes the matching log line itself.
  ++posted_;
  caller_line_("");
  caller_line_("Posted on " + tag);
}

void ReplyReporter::Refused(const std::string& which, ReplyRefusal reason, const std::string& detail) {
  ++refused_;
  const std::string why = RefusalText(reason);
  caller_line_("Not posted: " + which + " (" + why + ")");
  // `detail` goes to the log alone, so the caller never sees store error codes.
  log_.LogLine("Reply not posted: " + which + ": " + why + (detail.empty() ? "" : " - " + detail));
}

void ReplyReporter::AlreadyPosted(const std::string& which) {
  ++already_posted_;
  caller_line_("Already posted: " + which);
  log_.LogLine("Reply already posted: " + which);
}

void ReplyReporter::PacketProblem(const std::string& caller_text, const std::string& log_text) {
  ++refused_;
  caller_line_(caller_text);
  log_.LogLine(log_text);
}

}  // namespace plim
