// ReplyReporter: the one place the reply importers tell the caller and the door log what
// became of each reply. Every reply that is not posted gets one line for the caller and a
// log line with the reason; posted replies get the caller's "Posted on TAG" line. The
// counts decide whether the uploaded packet is kept for the sysop (anything not posted).
#pragma once

#include <functional>
#include <string>

#include "common/log_sink.h"

namespace plim {

enum class ReplyRefusal {
  kNoAccess,           // HasAccess refused the area
  kReadOnly,           // the area is read-only
  kDivision,           // the area is a division entry, not a message area
  kUnknownArea,        // no area is presented under the reply's tag
  kUnknownConference,  // the QWK conference number is not an area number
  kMissingText,        // the reply's text file is not in the packet
  kBadTextName,        // the reply names a text file outside the upload directory
  kStoreFailed,        // the message base refused the message
  kDamaged,            // the reply's own record is cut short or unusable
  kNoDestination,      // a netmail reply that names no destination address
  kTooLong,            // the reply's text is longer than a reply may be
};

// The reason as the log and the caller read it ("no access to the area").
std::string RefusalText(ReplyRefusal reason);

class ReplyReporter {
 public:
  // `caller_line` shows one line to the caller (OutLine); `log` is the door log.
  ReplyReporter(std::function<void(const std::string&)> caller_line, LogSink& log)
      : caller_line_(std::move(caller_line)), log_(log) {}

  // A reply was stored: an empty line and "Posted on " + tag for the caller.
  void Posted(const std::string& tag);
  // A reply was not stored. `which` names it for the caller and the log ("reply 3 to
  // FIDO_CHAT"); `detail`, when given, is added to the log line.
  void Refused(const std::string& which, ReplyRefusal reason, const std::string& detail = {});
  // Something of the packet as a whole could not be used (no message file, a damaged
  // index): one caller line and one log line; counts as not posted.
  void PacketProblem(const std::string& caller_text, const std::string& log_text);
  // The import stopped early (the caller is gone): logged only; counts as not posted.
  void Interrupted(const std::string& log_text) {
    ++refused_;
    log_.LogLine(log_text);
  }
  // A reply the caller's record shows as posted before: "Already posted: " + which for
  // the caller and the log; not posted again, and nothing is lost.
  void AlreadyPosted(const std::string& which);
  // A line for the caller only (control messages, area changes).
  void Tell(const std::string& text) { caller_line_(text); }
  LogSink& log() { return log_; }

  int posted() const { return posted_; }
  int refused() const { return refused_; }
  int already_posted() const { return already_posted_; }
  bool AllPosted() const { return refused_ == 0; }

 private:
  std::function<void(const std::string&)> caller_line_;
  LogSink& log_;
  int posted_ = 0;
  int refused_ = 0;
  int already_posted_ = 0;
};

}  // namespace plim
