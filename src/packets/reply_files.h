// The files of an upload: the node's private upload directory under the work directory
// (received archive in "received", its unpacked files in "unpacked"), the reply file names
// (the packet name cut to 8 characters, any case), the "bad" folder where a packet that
// was not wholly posted is kept for the sysop, and the checks that confine what an
// uploaded archive holds to the upload directory.
//
//   <work>/upload<node>/received/   the transfer puts the caller's archive here
//   <work>/upload<node>/unpacked/   the unarchiver runs here; only plain files are used
//   <work>/bad/<name>.<n>           kept packets, n makes the name unique
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_sink.h"
#include "platform/status.h"

namespace plim {

struct UploadDirectory {
  std::string root;      // <work>/upload<node>
  std::string received;  // root/received
  std::string unpacked;  // root/unpacked
};

// Removes whatever an earlier upload of this node left and makes the three directories
// afresh, empty. Fails when the work directory cannot hold them.
Result<UploadDirectory> PrepareUploadDirectory(const std::string& work_directory, std::uint8_t node);
// Removes the upload directory and everything in it.
void RemoveUploadDirectory(const UploadDirectory& dir);

// The reply file of `extension` ("rep", "msg", "upl", ...) for the packet name: the name
// cut to 8 characters; the file is looked up case-insensitively in `directory` (also
// under the uncut name when it is longer). Nothing when no such plain file exists.
std::optional<std::string> FindReplyFile(const std::string& directory, std::string_view packet_name,
                                         std::string_view extension);
// "<root8>.<ext>" as the door names it (upper case, as readers write it).
std::string ReplyFileName(std::string_view packet_name, std::string_view extension);

// Whether `name` is a plain file name: not empty, no '/', '\', ':' (drive), no "." or "..",
// no control characters.
bool IsPlainReplyFileName(std::string_view name);

// A plain file `name` inside `directory`, found case-insensitively; nothing when the name
// is not plain or no regular file (a symbolic link is not one) of that name is there.
std::optional<std::string> ConfinedFile(const std::string& directory, std::string_view name);

// After unpacking: everything in `directory` that is not a regular file (symbolic links,
// subdirectories, devices) is removed without following it, and logged. Returns the
// number of entries removed.
int RemoveAllButPlainFiles(const std::string& directory, LogSink& log);

// Moves `file` into <work>/bad under its own name with a unique numeric suffix and logs
// where it went ("Reply packet kept as ..."). Returns the new path; on failure logs why.
Result<std::string> KeepInBadFolder(const std::string& work_directory, const std::string& file, LogSink& log);

}  // namespace plim
