// Sending the packed archive to the caller through the transfer layer's send entry.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace plim {

// The transfer layer's send entry: sends one file, true when it arrived.
using SendFileFunction = std::function<bool(const std::string& file_name)>;

// Sends the archive when it exists and the caller is still on line; false otherwise (nothing
// sent counts as a failed transfer).
bool SendPacket(FileSystem& fs, const std::string& archive_path, bool online,
                const SendFileFunction& send_file);

}  // namespace plim
