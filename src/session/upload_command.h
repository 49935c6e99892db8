// The upload command of the main menu (U): receives the caller's reply archive and hands it
// to the reply importer of the session's packet kind (QWK <root>.REP, BlueWave
// <root>.NEW). The archive is received and unpacked in the node's own upload directory
// under the work directory, which is emptied before and removed after, so nothing the
// caller sends can reach the door's files in the start directory. A packet with anything
// not posted is kept in the work directory's "bad" folder for the sysop.
#pragma once

#include <string>

#include "packets/reply_upload.h"
#include "session/session.h"

namespace plim {

// Nothing is received when the caller's archiver programs are missing: he is told first.
void UploadCommand(Session& session);

// The body of the command; `receive` replaces the session's transfer when set (tests).
void RunUploadCommand(
    Session& session,
    std::function<bool(const std::string& description, const std::string& directory)> receive = {});

// The packet name the reply files are named after: the session's root name (or the BBS's
// packet name), cut to 8.
std::string ReplyPacketName(const Session& session);

}  // namespace plim
