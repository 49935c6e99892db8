// The fixture BBS in the form of the current Linux release of the BBS, which keeps its
// configuration as TOML and writes its binary files in the Linux layout:
//
//   <sysdir>/config/maximus.toml          sysop, system_name, sys_path, file_access,
//                                         temp_path = "run/tmp/", node_path = "run/node/"
//   <sysdir>/config/matrix.toml           echotoss_name, log_echomail
//   <sysdir>/config/general/reader.toml   packet_name
//   <sysdir>/config/general/session.toml  attach_path
//   <sysdir>/run/tmp/ng_marea.idx/.dat    the area files: absolute area paths, area names
//                                         inside a division as "Division.Name", division
//                                         heads without the public bit
//   <sysdir>/<file_access>.dat            the class file (48-byte records)
//   <sysdir>/run/node/NN/lastus.bbs       one per lastuser (NN: node in lower-case hex)
//   <sysdir>/run/tmp/nodeNN/              the drop files of that node: Door.Sys (31 lines,
//                                         LF, a raw 16-byte password digest holding a LF
//                                         byte on line 14), door32.sys, Dorinfo1.Def
// and no max.prm. <output>/fixture.ini names MaxConfig.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bbsdata/bbs_source.h"
#include "bbsdata/fixture_builder.h"
#include "bbsdata/last_user.h"
#include "common/log_sink.h"

namespace plim {

// The password digest the fixture writes on Door.Sys line 14: 16 bytes, one of them LF.
std::string FixturePasswordDigest();

// Door.Sys as the BBS writes it for a caller on descriptor `com_fd` (0: local).
std::string HostDoorSysText(const LastUserRecord& r, std::uint8_t node, int com_fd, const std::string& digest);
// door32.sys as the BBS writes it: comm type 2 on socket `socket_fd`, or 0 (local) when
// `socket_fd` is below 0.
std::string HostDoor32SysText(const LastUserRecord& r, std::uint8_t node, int socket_fd, bool ansi);

// The plim.ini lines ([general] keys, each ended by LF) that find a built fixture of either
// form: PrmPath, LastUserPath and DriveX, or MaxConfig.
std::string FixtureDoorSettings(const BuiltFixture& built);

// The source the door would choose for a built fixture of either form (PrmSource or
// HostTomlSource; `clock` and `log` must outlive it).
std::unique_ptr<BbsSource> MakeFixtureSource(FileSystem& fs, const BuiltFixture& built, Clock& clock, LogSink& log);

// Writes the BBS of `d` (whatever its layout and form) in the TOML form.
Result<BuiltFixture> BuildHostTomlFixtureBbs(const FixtureDescription& d, const std::string& output_dir,
                                             Clock& clock);

}  // namespace plim
