// The sysop's chat with the caller (F3). Terminals with cursor control get the split chat,
// one window per side (sysop rows 3-10, caller rows 14-21, text columns 2-78, words wrapped
// to the next row of the same window); ASCII terminals get the line chat (78 characters a
// line, the last word carried to the next line; the sysop in white, the caller in light
// cyan). Only ESC on the local keyboard ends a chat; the time limit and the inactivity
// check are off while it runs.
#pragma once

#include <string>
#include <string_view>

#include "doorenv/node_control.h"
#include "terminal/door_io.h"

namespace plim {

inline constexpr int kLineChatWidth = 78;

// Chat: split or line chat by the caller's emulation; `description` is the door's
// ProgramDescription (the split chat's middle banner).
void Chat(DoorIo& io, const NodeControl& node, std::string_view description);

void LineChat(DoorIo& io, const NodeControl& node);
void SplitChat(DoorIo& io, const NodeControl& node, std::string_view description);

// The frame of a split-chat window drawn from the cursor row: width columns, height text
// rows between the top and bottom lines.
void ChatFrame(DoorIo& io, int width, int height);

}  // namespace plim
