// plim-nodectl: writes and prints the node control file NODE<n>.CTL that the door reads at
// start-up (who the sysop is, the BBS name, how the node's port is driven).
//
//   plim-nodectl --node=N [--dir=DIR] [--fresh] [--date=YYYY-MM-DD] [field options]
//       Starts from DIR/NODE<N>.CTL when it exists (from the defaults with --fresh or
//       without a file), sets the fields given, writes the file and prints it.
//   plim-nodectl --show --node=N [--dir=DIR]     prints that node's file
//   plim-nodectl --show FILE                     prints any node control file
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doorenv/node_control.h"
#include "doorenv/node_control_options.h"
#include "doorenv/text_rules.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

using plim::NodeControl;

// The stream is a parameter because --help prints to standard output and exits with 0, while a bad
// command line prints to standard error and exits with 1.
void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: plim-nodectl --node=N [--dir=DIR] [--fresh] [--date=YYYY-MM-DD] [options]\n"
               "       plim-nodectl --show --node=N [--dir=DIR]\n"
               "       plim-nodectl --show FILE\n"
               "Writes DIR/NODE<N>.CTL (DIR: the current directory), starting from the existing\n"
               "file unless --fresh, and prints it. Field options:\n"
               "  --sysop-first=NAME (20)  --sysop-last=NAME (20)  --sysop-level=0..65535\n"
               "  --bbs-name=TEXT (40)     --home=DIR (12)\n"
               "  --fossil=on|off          --third-driver=on|off   --locked-rate=N\n"
               "  --data-bits=5..8         --parity=N|E|O|M|S      --stop-bits=1|2\n"
               "  --in-buffer=N            --out-buffer=N          --transfer-option=0..255\n"
               "  --irq=0..15              --port-base=HEX (up to 4 digits, e.g. 03F8)\n");
}

void Print(const std::string& path, const NodeControl& n) {
  std::printf("%s\n", path.c_str());
  for (const std::string& line : plim::DescribeNodeControl(n)) std::printf("  %s\n", line.c_str());
}

// Reads a control file over a copy of `defaults`. A path that is not a regular file and a read
// that fails both give nullopt, so the caller can't tell them apart: --show reports an error for
// either, and the write path carries on from the defaults.
std::optional<NodeControl> Load(const std::string& path, const NodeControl& defaults) {
  if (!plim::IsRegularFile(path)) return std::nullopt;
  auto bytes = plim::ReadWholeFile(path);
  if (!bytes.ok()) return std::nullopt;
  // Bytes past the record size are cut off before decoding; a shorter file is passed on at its own
  // length.
  if (bytes->size() > plim::kNodeControlSize) bytes->resize(plim::kNodeControlSize);
  NodeControl n = defaults;
  plim::DecodeNodeControl(*bytes, n);
  return n;
}

// Sets the three date fields only after every check has passed, so a refused date leaves `n` as it
// was.
bool ParseDate(const std::string& text, NodeControl& n) {
  unsigned y = 0, m = 0, d = 0;
  char tail = 0;
  // The extra %c catches trailing text: "2024-05-01" gives 3 conversions and passes, "2024-05-01x"
  // gives 4 and is refused. The widths matter too: in "20240-05-01" the year stops after four
  // digits, the next 0 is not a dash, and only 1 conversion is made.
  if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  n.year = static_cast<std::uint16_t>(y);
  n.month = static_cast<std::uint16_t>(m);
  n.day = static_cast<std::uint16_t>(d);
  return true;
}

}  // namespace

// Reads the whole command line before touching a file, then either shows or updates one. Exit code
// 1 means a bad argument or value, 2 a file that could not be read or written.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool show = false, fresh = false;
  std::optional<int> node;
  std::string dir = ".", file, date;
  // Field options wait here until the starting record is known, since they have to be applied on
  // top of it. They keep their command line order, so a repeated option is applied again after the
  // earlier one.
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--show") {
      show = true;
    } else if (arg == "--fresh") {
      fresh = true;
    } else if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      // The split is at the first equals sign, so a value may hold more of them: "--bbs-name=A=B"
      // gives the name "bbs-name" and the value "A=B".
      std::string name = arg.substr(2, arg.find('=') - 2);
      std::string value = arg.substr(arg.find('=') + 1);
      if (name == "node") {
        auto n = plim::doorenv::ReadPlainNumber(value, 1, 255);
        if (!n) {
          std::fprintf(stderr, "plim-nodectl: --node: a number from 1 to 255\n");
          return 1;
        }
        node = static_cast<int>(*n);
      } else if (name == "dir") {
        dir = value;
      } else if (name == "date") {
        date = value;
      } else {
        fields.emplace_back(name, value);
      }
    } else if (show && file.empty() && arg.rfind("--", 0) != 0) {
      // A bare file name counts only after --show has been seen, and only once; "FILE --show"
      // stops at FILE as an unknown argument.
      file = arg;
    } else {
      std::fprintf(stderr, "plim-nodectl: unknown argument %s\n", arg.c_str());
      Usage(stderr);
      return 1;
    }
  }

  std::unique_ptr<plim::Clock> clock = plim::MakeSystemClock();
  const NodeControl defaults = plim::DefaultNodeControl(clock->Now());
  if (show) {
    if (file.empty() && !node) {
      Usage(stderr);
      return 1;
    }
    // A file named outright wins over --node, and `dir` then plays no part.
    std::string path = !file.empty() ? file : plim::JoinPath(dir, plim::NodeControlFileName(*node));
    path = plim::ResolveCase(path);
    auto n = Load(path, defaults);
    if (!n) {
      std::fprintf(stderr, "plim-nodectl: cannot read %s\n", path.c_str());
      return 2;
    }
    Print(path, *n);
    return 0;
  }

  if (!node) {
    std::fprintf(stderr, "plim-nodectl: --node=N is needed\n");
    Usage(stderr);
    return 1;
  }
  // This one path is read, written and printed, so the changes go back to the file they started
  // from.
  std::string path = plim::ResolveForCreate(plim::JoinPath(dir, plim::NodeControlFileName(*node)), false);
  NodeControl n = defaults;
  if (!fresh) {
    // When nothing could be loaded, `n` keeps the defaults it was given above.
    if (auto existing = Load(path, defaults)) n = *existing;
  }
  // An empty "--date=" counts as not given and leaves the record's date alone.
  if (!date.empty() && !ParseDate(date, n)) {
    std::fprintf(stderr, "plim-nodectl: --date: YYYY-MM-DD\n");
    return 1;
  }
  // The first option that is refused ends the program before the write below, so an existing file
  // is never left with half of the changes.
  for (const auto& [name, value] : fields) {
    plim::Status s = plim::ApplyNodeControlOption(name, value, n);
    if (!s.ok()) {
      std::fprintf(stderr, "plim-nodectl: %s\n", s.message().c_str());
      return 1;
    }
  }
  plim::Status s = plim::WriteWholeFileAtomic(path, plim::EncodeNodeControl(n));
  if (!s.ok()) {
    std::fprintf(stderr, "plim-nodectl: cannot write %s: %s\n", path.c_str(), s.ToString().c_str());
    return 2;
  }
  Print(path, n);
  return 0;
}
