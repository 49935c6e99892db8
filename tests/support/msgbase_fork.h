// Runs a body in several forked child processes at once, for tests of files shared between
// processes. Each child runs body(i) and ends with its result as exit code; the parent waits
// for all and gets their exit codes (-1 for a child that did not exit normally).
#pragma once

#include <functional>
#include <vector>

namespace plim::test {

std::vector<int> RunInChildren(int count, const std::function<int(int)>& body);

}  // namespace plim::test
