// LrzszLink: runs two programs joined like a caller and the door's driver - each with one
// end of a connection on its standard input and output - and waits for both. The link is
// either a plain socketpair or a relay held by the test, which can speak telnet to one side
// (escaping 0xFF and slipping telnet commands in) and can cut the line part-way by killing
// one program and closing the other's connection.
#pragma once

#include <string>
#include <vector>

namespace plim::test {

struct LinkedProgram {
  std::vector<std::string> argv;  // argv[0] found on PATH or a path
  std::string cwd;
};

struct LinkOptions {
  bool relay = false;            // a relay in the middle (needed for the options below)
  bool telnet_to_first = false;  // the first program's side is a telnet stream
  long cut_after_bytes = -1;     // >= 0: after this many relayed bytes (both ways), kill the second
  bool hang_up_on_cut = true;    // and close the first's connection (else leave it open and unread)
  int safety_seconds = 120;      // both are killed after this long (a hung test, not a timing check)
};

struct LinkResult {
  int first_status = -1;  // exit code, or 128 + signal
  int second_status = -1;
  bool safety_kill = false;
  long relayed_to_first = 0;  // data bytes that reached the first program
  long telnet_commands_injected = 0;
};

// Starts one program with `fd` as its standard input and output; returns its process id.
int StartOnDescriptor(const LinkedProgram& program, int fd);
// Waits for it: the exit code, or 128 + signal.
int WaitForProgram(int pid);

LinkResult RunLinked(const LinkedProgram& first, const LinkedProgram& second, const LinkOptions& options);

}  // namespace plim::test
