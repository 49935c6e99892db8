// The files of an upload: the node's private upload directory under the work directory
// (received archive in "received", its unpacked files in "unpacked"), the reply file names
// (the packet name cut to 8 characters, any case), the "bad" folder where a packet that
// was not wholly posted is kept for the sysop, and the checks that confine what an
// uploaded archive holds to the upload directory.
//
//   <work>/upload<node>/received/   the transfer puts the caller's archive here
//   <work>/upload<node>/unpacked/   the unarchiver runs here; only plain files are used
//   <work>/bad/<name>.<n>           kept packets, n makes the name unique
//
// None of these directories is ever entered through a symbolic link: each is opened from
// the node's work directory by descriptor (OwnedDirectory), and what goes is removed or
// moved relative to those descriptors, so a link put in place of one is refused, or
// removed as a link, never followed to the files it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_sink.h"
#include "platform/file_system.h"
#include "platform/owned_directory.h"
#include "platform/status.h"

namespace plim {

struct UploadDirectory {
  std::string root;         // <work>/upload<node>
  std::string received;     // root/received
  std::string unpacked;     // root/unpacked
  OwnedDirectory work_dir;  // the node's work directory: holds root and bad/
  OwnedDirectory received_dir;
  OwnedDirectory unpacked_dir;
};

// Removes whatever an earlier upload of this node left and makes the three directories
// afresh, empty, for the door's user alone. Fails when the work directory cannot hold them
// or is a symbolic link itself.
Result<UploadDirectory> PrepareUploadDirectory(FileSystem& fs, const std::string& work_directory,
                                               std::uint8_t node);
// Removes the upload directory and everything in it (a link in its place goes as a link).
Status RemoveUploadDirectory(const UploadDirectory& dir);
// At start-up: the directories the door makes and empties inside the node's work
// directory ("bad", "upload<node>") are not symbolic links. Invalid, naming the link,
// when one is; missing ones are fine.
Status CheckUploadDirectories(const OwnedDirectory& work, std::uint8_t node);

// The reply file of `extension` ("rep", "msg", "upl", ...) for the packet name: the name
// cut to 8 characters; the file is looked up case-insensitively in `directory` (also
// under the uncut name when it is longer). Nothing when no such plain file exists.
std::optional<std::string> FindReplyFile(FileSystem& fs, const std::string& directory,
                                         std::string_view packet_name, std::string_view extension);
// "<root8>.<ext>" as the door names it (upper case, as readers write it).
std::string ReplyFileName(std::string_view packet_name, std::string_view extension);

// Whether `name` is a plain file name: not empty, no '/', '\', ':' (drive), no "." or "..",
// no control characters.
bool IsPlainReplyFileName(std::string_view name);

// A plain file `name` inside `directory`, found case-insensitively; nothing when the name
// is not plain or no regular file (a symbolic link is not one) of that name is there.
std::optional<std::string> ConfinedFile(FileSystem& fs, const std::string& directory, std::string_view name);

// After unpacking: everything in `directory` that is not a regular file (symbolic links,
// subdirectories, devices) is removed without following it, and logged. Returns the
// number of entries removed.
int RemoveAllButPlainFiles(const OwnedDirectory& directory, LogSink& log);

// Moves the file `name` of `from` into "bad" of the work directory `work` (made when
// missing; never a link) under its own name with a unique numeric suffix, never replacing
// a packet kept before, and logs where it went ("Reply packet kept as ..."). Returns the
// new path; on failure logs why.
Result<std::string> KeepInBadFolder(const OwnedDirectory& work, const OwnedDirectory& from,
                                    const std::string& name, LogSink& log);

}  // namespace plim
