// What the BBS's message bases hold, read through the door's own message-base code (the
// area files as the door loads them, each area opened as the door opens it), for checks
// that compare a reader's view or a posted reply with the base. Squish keeps a message's
// kludges in its control information, which the door's reading skips: those are read
// from the frame by the Squish codecs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_info.h"
#include "common/net_address.h"
#include "fixture/fixture_builder.h"

namespace plim::test {

struct BaseMessage {
  std::uint32_t number = 0;
  std::string from, to, subject;
  bool is_private = false;
  bool is_crash = false;
  NetAddress orig, dest;
  std::uint32_t reply_to = 0;
  // Squish control information, one kludge per entry without its ^A (empty for *.MSG).
  std::vector<std::string> control;
  // The text, split at its carriage returns (line feeds dropped), kludge lines included.
  std::vector<std::string> lines;

  // Every kludge (control information and ^A lines of the text), without the ^A.
  std::vector<std::string> Kludges() const;
  // The value of the first kludge named `name` ("MSGID" for "MSGID: 1:2/3 abcd"), or "".
  std::string Kludge(const std::string& name) const;
  // The text lines that are not kludges.
  std::vector<std::string> TextLines() const;
};

struct BaseArea {
  AreaInfo info;
  std::vector<BaseMessage> messages;
};

struct BbsContents {
  std::string error;            // empty when every area could be read
  std::string echo_toss_log;    // the host path of the BBS's echo-toss log
  std::vector<BaseArea> areas;  // every entry of the area index, by number (index 0 = area 1)

  const BaseArea& Area(int number) const { return areas.at(static_cast<std::size_t>(number - 1)); }
};

// Loads the BBS written by the fixture builder (either form, found through its fixture.ini
// as the door finds it) and reads every message of every area.
BbsContents ReadBbsContents(const BuiltFixture& built);

}  // namespace plim::test
