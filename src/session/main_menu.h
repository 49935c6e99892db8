// The main menu, the spine of the door: the identity texts and the sysop-key seams, the
// session load, the archiver check, the work-directory check, then the menu passes until
// the caller quits with Q, which saves the caller's settings.
//
//   D download all tagged areas   S download one area   C configuration menu
//   U upload a reply packet       T toggle QWK/BlueWave I show qwk.inf   Q quit
// Enter or any other key draws the prompt again; lower-case letters work like upper-case ones.
#pragma once

#include <string>

#include "session/session.h"

namespace plim {

// Makes sure the caller has a valid archiver (else the archiver choice runs) and finds the
// packing and unpacking programs along PATH (a missing one is logged; the session goes on).
void CheckArchivers(Session& session);

// The three information lines of the menu (each cut to 30).
std::string PacketSizeLine(const Session& session);
std::string ArchiverLine(int archiver);
std::string ProtocolLine(int protocol);

void DrawMainMenu(Session& session);
// The menu's command prompt alone ("QWK Command: " / "BlueWave Command: ").
void DrawMainMenuPrompt(Session& session);

// One menu key; returns after the command it names ran: true when a command ran, false
// for Enter or a key that names none.
bool DispatchMainMenuKey(Session& session, char key);

// The menu loop after the session load: the whole menu after a command, the prompt alone
// after a key that ran nothing. At Q the settings are saved and the caller is told goodbye.
void MenuLoop(Session& session);
// The last screen of a session that ends at Q: a goodbye line, the colours reset.
void SayGoodbye(Session& session);

// Wires the identity texts and the sysop's shell/chat and the macro hook into the door
// I/O object, and standard error as the way start-up failures reach the sysop.
void SetUpDoorIo(Session& session);

// The whole session: SetUpDoorIo, LoadSession, CheckArchivers, the work-directory check
// ("No work directory - create one" on the local screen, exit code 6) and clean, MenuLoop.
void MainMenu(Session& session);

}  // namespace plim
