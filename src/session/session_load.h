// LoadSession: everything the session needs before the main menu, in order: plim.ini (and
// the program-start defaults that depend on it), the debug trace, StartDoor, the BBS's
// configuration, area index and class files, the caller's identity (remote: the node's
// last-user record; local: that record too when the BBS wrote it for this caller, else the
// drop file or command line) and the caller's saved settings.
//
// The caller's access level always comes from the BBS for this session: the last-user
// record or the drop file/command line. A level stored in plimuser.dat never overrides it,
// and the next save writes the BBS's level back.
#pragma once

#include "bbsdata/bbs_source.h"
#include "session/session.h"

namespace plim {

// Reads plim.ini of the start directory into session.config and session.connection_config
// and applies the settings the door I/O object and the session take from it.
void LoadDoorSettings(Session& session);

// One problem line (door log, standard error) for each DOS path of plim.ini whose drive has
// no DriveX key, naming the key (PrmPath and LastUserPath only for a max.prm BBS).
void ReportUnmappedDrives(Session& session);

// In a local session: reads the node's last-user record and keeps it (session.bbs.last_user)
// when it names the drop file's caller (name or alias, any case), so his keys and
// last-read slot are used; otherwise no record is kept. Never ends the door.
bool LocalCallerHasLastUserRecord(const BbsSource& source, Session& session);

void LoadSession(Session& session);

}  // namespace plim
