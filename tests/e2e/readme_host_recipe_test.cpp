// The README's recipe for the current Linux release of the BBS, followed line by line: the
// program installed with `make install` into a PREFIX, the set-up commands, plim.ini and the
// wrapper taken from README.md as they stand (only /srv/bbs and /usr/local stand for
// temporary directories), the menu entries' arguments with the host's %# expanded as it
// expands it (the node's drop-file directory, relative to the system directory, no
// trailing slash), and the door started through the wrapper from the BBS's system
// directory: a caller on the PTY (the host's raw telnet stream) downloads a packet by
// Zmodem, and a door32 caller on the socket reaches the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

using std::chrono::seconds;

std::string ReadText(const std::string& path) {
  auto b = ReadWholeFile(path);
  return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The code blocks (lines indented by four blanks, the indentation removed) of the README
// section that begins with `heading`, up to the next heading of that level or higher.
std::vector<std::string> CodeBlocks(const std::string& readme, const std::string& heading) {
  std::vector<std::string> blocks;
  const std::size_t start = readme.find("\n" + heading + "\n");
  if (start == std::string::npos) return blocks;
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  std::istringstream in(readme.substr(start + heading.size() + 2));
  std::string line, block;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0 && line.find(' ') <= level.size() - 1) break;  // same or higher level
    if (line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
      in_block = true;
    } else if (in_block && !line.empty()) {
      blocks.push_back(block);
      block.clear();
      in_block = false;
    }
  }
  if (in_block) blocks.push_back(block);
  return blocks;
}

std::string BlockStartingWith(const std::vector<std::string>& blocks, const std::string& start,
                              const std::string& holding = "") {
  for (const std::string& b : blocks)
    if (b.rfind(start, 0) == 0 && b.find(holding) != std::string::npos) return b;
  return {};
}

// The value of `key = "..."` in a menu entry.
std::string EntryValue(const std::string& entry, const std::string& key) {
  std::istringstream in(entry);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + " ", 0) != 0 && line.rfind(key + "=", 0) != 0) continue;
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) return line.substr(open + 1, close - open - 1);
  }
  return {};
}

TEST(ReadmeHostRecipe, FollowedLineByLineServesCallersOnBothEntries) {
  if (!HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  const std::string readme = ReadText(std::string(PLIM_SOURCE_DIR) + "/README.md");
  const auto blocks = CodeBlocks(readme, "### Running the door under the current Linux release of Maximus");
  const std::string setup_commands = BlockStartingWith(blocks, "mkdir -p");
  const std::string ini_text = BlockStartingWith(blocks, "[general]", "MaxConfig=");
  const std::string wrapper = BlockStartingWith(blocks, "#!/bin/sh", "exec ");
  const std::string native = BlockStartingWith(blocks, "[[option]]", "Xtern_Run");
  const std::string door32 = BlockStartingWith(blocks, "[[option]]", "Door32_Run");
  ASSERT_FALSE(setup_commands.empty() || ini_text.empty() || wrapper.empty() || native.empty() ||
               door32.empty())
      << "the README's host section lost a block (" << blocks.size() << " blocks)";
  // The entries as the host reads them: the access key it knows, a hotkey other than O.
  for (const std::string& entry : {native, door32}) {
    EXPECT_FALSE(EntryValue(entry, "priv_level").empty()) << entry;
    EXPECT_TRUE(EntryValue(entry, "priv").empty()) << entry;
    EXPECT_NE(std::toupper(static_cast<unsigned char>(EntryValue(entry, "description")[0])), 'O') << entry;
  }

  DoorSetup setup;
  std::string bbs = kE2eBbs;
  setup.bbs = "form toml\n" + bbs.substr(bbs.find('\n') + 1);
  E2eDoor door(setup);  // its BBS (in the host's form) and its caller; its own door is not used
  ASSERT_TRUE(door.ok()) << door.error();
  const std::string srv = door.Path("bbs");           // stands for /srv/bbs
  const std::string prefix = door.Path("usr-local");  // stands for /usr/local
  auto local = [&](std::string text) {
    ReplaceAll(text, "/srv/bbs", srv);
    ReplaceAll(text, "/usr/local", prefix);
    return text;
  };

  // make install PREFIX=/usr/local
  const std::string build = DirName(BuildProgram("plim"));
  ASSERT_EQ(std::system(("cmake --install " + build + " --prefix " + prefix + " >/dev/null").c_str()), 0);
  ASSERT_TRUE(IsRegularFile(prefix + "/share/man/man1/plim-check.1"));
  const char* old_path = std::getenv("PATH");
  const std::string saved_path = old_path ? old_path : "";
  setenv("PATH", (prefix + "/bin:" + saved_path).c_str(), 1);
  struct RestorePath {
    std::string path;
    ~RestorePath() { setenv("PATH", path.c_str(), 1); }
  } restore{saved_path};

  // The set-up commands, plim.ini and the wrapper, as the README gives them.
  ASSERT_EQ(std::system(("(set -e\n" + local(setup_commands) + ") >/dev/null").c_str()), 0)
      << local(setup_commands);
  const std::string door_dir = srv + "/doors/plim";
  const std::string ini = local(ini_text), script = local(wrapper);
  ASSERT_TRUE(WriteWholeFile(door_dir + "/plim.ini", Bytes(ini.begin(), ini.end())).ok());
  const std::string wrapper_path = door_dir + "/plim-door";
  ASSERT_TRUE(WriteWholeFile(wrapper_path, Bytes(script.begin(), script.end())).ok());
  ASSERT_EQ(std::system(("chmod +x " + wrapper_path).c_str()), 0);
  const int check = std::system(("plim-check --ini " + door_dir + "/plim.ini --node 1 >/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(check) && WEXITSTATUS(check) == 0) << "plim-check does not pass the README's set-up";

  // The host runs an entry's arguments from its system directory with %# expanded.
  auto command_of = [&](const std::string& entry) {
    std::string args = local(EntryValue(entry, "arguments"));
    ReplaceAll(args, "%#", "run/tmp/node01");
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  };

  // Xtern_Run: the caller on the PTY, a raw telnet stream; a Zmodem download of one area.
  const auto native_command = command_of(native);
  ASSERT_EQ(native_command.size(), 2u);
  CallerOptions pty;
  pty.line = CallerLine::kPty;
  pty.working_dir = srv;
  ASSERT_TRUE(door.caller().Start(native_command[0], {native_command[1]}, pty));
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ScriptedCaller& c = door.caller();
  c.Send("S");
  ASSERT_TRUE(c.Expect("base # ? ")) << Printable(c.Unread());
  c.Send("1\r");
  ASSERT_TRUE(c.Expect(" format ? ", seconds(15))) << Printable(c.Unread());
  c.Send("Y");
  ASSERT_TRUE(c.Expect("(y/N) ?"));
  c.Send("N");
  ASSERT_TRUE(
      c.Expect("**\x18"
               "B",
               seconds(30)))
      << Printable(c.Unread());
  const std::string received = door.Path("caller");
  EXPECT_EQ(door.RunOnTelnetLine({"rz", "-b", "-y"}, received), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(c.Unread());
  c.Send("Q");
  EXPECT_EQ(c.Wait(), 0) << Printable(c.output());
  const std::vector<std::string> got = FileNames(received);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(UnpackZip(JoinPath(received, got[0]), door.Path("unpacked"))) << got[0];
  EXPECT_TRUE(IsRegularFile(ResolveCase(door.Path("unpacked/messages.dat"))));
  const std::string log = ReadText(door_dir + "/plim.log");
  EXPECT_NE(log.find("BEGIN Jim Caller, drop file " + srv + "/run/tmp/node01/Door.Sys"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Result of transfer:OK"), std::string::npos) << log;
  EXPECT_NE(log.find("END normal (exit code 0)"), std::string::npos) << log;

  // Door32_Run: the caller on the socket door32.sys names (descriptor 6 in the fixture).
  const auto door32_command = command_of(door32);
  ASSERT_EQ(door32_command.size(), 2u);
  ScriptedCaller socket_caller;
  CallerOptions socket;
  socket.working_dir = srv;
  socket.socket_fd_in_child = 6;
  socket.socket_only = true;
  ASSERT_TRUE(socket_caller.Start(door32_command[0], {door32_command[1]}, socket));
  for (int probe = 0; probe < 3; ++probe) {
    ASSERT_TRUE(socket_caller.Expect("\x1b[6n", seconds(15))) << Printable(socket_caller.output());
    socket_caller.Send(probe < 2 ? "\x1b[25;80R" : "\x1b[25;3R");
  }
  ASSERT_TRUE(socket_caller.Expect("Command: ", seconds(15))) << Printable(socket_caller.output());
  socket_caller.Send("Q");
  EXPECT_EQ(socket_caller.Wait(), 0);
}

}  // namespace
}  // namespace plim::test
