// The lrzsz run that carries out an adapter request (lrzsz 0.12):
//   send    Xmodem    sz --xmodem -b FILE        Xmodem-1k  sz --xmodem -k -b FILE
//           Ymodem(G) sz --ymodem -b FILES       Zmodem     sz -b FILES
//   receive Xmodem(-1k) rz --xmodem -c -b NAME   Ymodem(G)  rz --ymodem -b -u -R
//           Zmodem      rz -b -R
// lrzsz has no list-file option: the names of the batch list (one a line) are passed as
// arguments, each as an absolute path of an existing file, so no name can pass for an
// option. lrzsz has no target-directory option either: a receive runs in the /R=
// directory. Receives are restricted (-R: no absolute names, no "..") and never overwrite
// an existing file; -U and -r are never used. An Xmodem upload is stored under the /N=
// name, which must be a plain file name that does not exist yet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "transfer/driver_adapter_args.h"

namespace plim {

struct LrzszRun {
  std::string program;            // "sz" or "rz"
  std::vector<std::string> args;  // without argv[0]
  std::string working_dir;        // where it runs (the receiving directory for rz)
  bool receive = false;
};

// Builds the run for `request`, reading the batch list and resolving names (case-
// insensitively, DOS separators allowed) against `current_dir`. Invalid or NotFound with a
// message for a missing file, an empty list, a second file for Xmodem, a bad receiving
// directory or a bad or existing Xmodem name.
Result<LrzszRun> PlanLrzszRun(FileSystem& fs, const AdapterRequest& request, const std::string& current_dir);

// The names of a batch list file's text: one a line (CR LF or LF), blank lines skipped,
// surrounding blanks trimmed.
std::vector<std::string> BatchListNames(std::string_view text);

}  // namespace plim
