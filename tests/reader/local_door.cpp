/*
 * Works the door through a tmux terminal, one session for each download or upload. Both follow the
 * same path: Start launches the program and waits for the main menu, keys choose the command and
 * answer its questions, BackToMenu presses through the pauses until the outcome shows, and Quit
 * checks the exit code. Start has to come first, because it creates the terminal that the other
 * steps use.
 */
#include "reader/local_door.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {

namespace {

using namespace std::chrono_literals;

constexpr auto kStep = std::chrono::seconds(90);  // the door packs 70 KB under the sanitizers

// An unreadable file reads as empty text, which Quit takes as an exit code not written yet.
std::string ReadText(const std::string& path) {
  auto b = ReadWholeFile(path);
  return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

}  // namespace

LocalDoor::~LocalDoor() = default;

// Returns false in every case, so callers can end with it or put it after ||. Only the first
// failure is kept, with the screen and log of that moment.
bool LocalDoor::Fail(const std::string& what) {
  if (error_.empty()) {
    error_ = what + (tmux_ ? "; the door's screen:\n" + tmux_->Screen() : std::string()) +
             "\nthe door's log:\n" + door_.Log();
  }
  return false;
}

bool LocalDoor::Start() {
  if (!door_.ok()) return Fail("the door was not set up: " + door_.error());
  // A new number for each session gives it an exit file and socket of its own; an exit file left
  // by an earlier session of this object would make Quit believe that the door had already ended.
  const std::string tag = std::to_string(++sessions_);
  const std::string exit_file = JoinPath(door_.start_dir(), "exit-" + tag + ".txt");
  // The terminal stays a while after the door ended, for its last screen; should the test
  // be killed, the door's own inactivity limit ends it, then the terminal.
  const std::string command = "cd " + ShellQuote(door_.start_dir()) + " && " +
                              ShellQuote(BuildProgram("plim")) + " " +
                              ShellQuote("/D=" + JoinPath(door_.start_dir(), "DOOR.SYS")) + "; echo $? > " +
                              ShellQuote(exit_file) + "; sleep 300";
  // Closes the old terminal first: the assignment alone would build the new session before
  // destroying the old one.
  tmux_.reset();
  tmux_ = std::make_unique<TmuxSession>(door_.Path("door-" + tag + ".sock"), command, 80, 25);
  if (!tmux_->started()) return Fail("tmux did not start");
  return tmux_->WaitFor("Command:", kStep) || Fail("waiting for the main menu");
}

bool LocalDoor::BackToMenu(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kStep;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string screen = tmux_->Screen();
    if (screen.find("Press Any Key") != std::string::npos) {
      tmux_->Type(" ");
      // Waiting for the pause to go keeps a second space from being sent for the same pause. The
      // result is not needed: if the text is still there after 10 seconds, the loop presses again
      // until its own deadline.
      tmux_->WaitUntil([](const std::string& s) { return s.find("Press Any Key") == std::string::npos; },
                       10s);
      continue;
    }
    // The prompt alone proves little, as it may still be the one from before the command, so
    // `done` has to confirm the outcome.
    if (screen.find("Command:") != std::string::npos && done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return Fail("waiting for the main menu");
}

bool LocalDoor::Quit() {
  const std::string exit_file = JoinPath(door_.start_dir(), "exit-" + std::to_string(sessions_) + ".txt");
  tmux_->Type("q");
  const auto deadline = std::chrono::steady_clock::now() + kStep;
  // The shell creates the file before echo writes into it, so a file that exists but is empty does
  // not count yet.
  while (!IsRegularFile(exit_file) || ReadText(exit_file).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return Fail("waiting for the door to end");
    std::this_thread::sleep_for(50ms);
  }
  const std::string code = ReadText(exit_file);
  tmux_.reset();
  // echo adds a line feed, so success reads as exactly "0\n".
  return code == "0\n" || Fail("the door ended with exit code " + code);
}

std::string LocalDoor::Download() {
  const std::string downloads = JoinPath(door_.start_dir(), "downloads");
  // The names present before the session are what later tells the new archive from older ones.
  const std::vector<std::string> before = FileNames(downloads);
  if (!Start()) return "";
  const std::size_t log_before = door_.Log().size();
  tmux_->Type("d");
  if (!tmux_->WaitFor(" format ?", kStep)) {
    Fail("waiting for the format question");
    return "";
  }
  tmux_->Type("y");
  if (!tmux_->WaitFor("(y/N) ?", kStep)) {
    Fail("waiting for the logoff question");
    return "";
  }
  tmux_->Type("n");
  std::string archive;
  const bool copied = BackToMenu([&] {
    for (const std::string& name : FileNames(downloads)) {
      if (std::find(before.begin(), before.end(), name) == before.end()) archive = JoinPath(downloads, name);
    }
    // A new file may appear before its copy is finished, so the log must report the transfer as
    // well. The search starts at the length the log had before the command, which leaves out
    // earlier transfers.
    return !archive.empty() && door_.Log().find("Result of transfer:OK", log_before) != std::string::npos;
  });
  if (!copied || !Quit()) return "";
  return archive;
}

bool LocalDoor::Upload(const std::string& reply_file) {
  // The prompt takes 50 characters: the file goes beside the door's directory first.
  const std::string local_file = door_.Path(std::filesystem::path(reply_file).filename().string());
  auto bytes = ReadWholeFile(reply_file);
  if (!bytes.ok() || !WriteWholeFile(local_file, *bytes).ok()) return Fail("cannot copy " + reply_file);
  if (!Start()) return false;
  const std::size_t log_before = door_.Log().size();
  tmux_->Type("u");
  if (!tmux_->WaitFor("Local upload file", kStep)) return Fail("waiting for the upload file prompt");
  tmux_->Type(local_file);
  tmux_->Enter();
  const bool posted =
      BackToMenu([&] { return door_.Log().find("Replies posted:", log_before) != std::string::npos; });
  // Posted replies are not enough: the session must also end with exit code 0.
  return posted && Quit();
}

}  // namespace plim::test
