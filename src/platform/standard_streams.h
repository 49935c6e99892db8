// The door's own standard streams: whether one is a terminal, and a line for the sysop on
// standard error. Start-up failures are written there when the caller is not on it.
#pragma once

#include <string_view>

namespace plim {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The descriptor is open and a terminal.
bool IsTerminalDescriptor(int fd);
// Two descriptors are the same open file, device or socket (standard error on the line).
bool SameFile(int fd_a, int fd_b);
// Writes the text to standard error / output as it is (no buffering, errors ignored).
void WriteStandardError(std::string_view text);
void WriteStandardOutput(std::string_view text);
// The directory exists and this process may create files in it.
bool IsWritableDirectory(std::string_view path);

}  // namespace plim
