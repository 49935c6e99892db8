/*
 * Forks all children before waiting for the first, so that they can overlap, and returns the codes
 * in index order.
 */
#include "support/msgbase_fork.h"

#include <sys/wait.h>
#include <unistd.h>

namespace plim::test {

std::vector<int> RunInChildren(int count, const std::function<int(int)>& body) {
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // _exit skips the exit handlers and unflushed stdio buffers inherited from the parent. Only
      // the low 8 bits of the code arrive: 256 is seen as 0.
      int code = body(i);
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t pid : pids) {
    int status = 0;
    // A failed fork keeps its place as -1, so codes[i] belongs to body(i).
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      codes.push_back(-1);
    } else {
      codes.push_back(WEXITSTATUS(status));
    }
  }
  return codes;
}

}  // namespace plim::test
