/*
 * Reads "key = value" lines into a ConnectionConfig, taking one line at a time off the front of
 * the text. Keys and keyword values are matched in lower case, while device names keep their case.
 * Lines without '=' and unknown keys are skipped, and a repeated key overwrites the earlier value.
 */
#include "config/connection_config.h"

#include <cctype>

#include "common/strings.h"

namespace plim {
namespace {

// Blanks, and a CR left by a CR LF line end, removed; the view stays in the line.
std::string_view TrimLineBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Three-way result: 1 for yes, 0 for no, and -1 for any other text, including an empty one.
int ParseYesNo(std::string_view v) {
  const std::string l = LowerCase(v);
  if (l == "yes" || l == "y" || l == "true" || l == "1" || l == "on") return 1;
  if (l == "no" || l == "n" || l == "false" || l == "0" || l == "off") return 0;
  return -1;
}

}  // namespace

// An empty or unrecognised value gives kAuto rather than an error.
ConnectionChoice ParseConnectionChoice(std::string_view value) {
  const std::string l = LowerCase(TrimLineBlanks(value));
  if (l == "stdio") return ConnectionChoice::kStdio;
  if (l == "socket") return ConnectionChoice::kSocket;
  if (l == "serial") return ConnectionChoice::kSerial;
  if (l == "none" || l == "local") return ConnectionChoice::kNone;
  return ConnectionChoice::kAuto;
}

std::string ConnectionConfig::DeviceForPort(int port) const {
  // Ports 1 to 9 use slots 0 to 8; the range test must come first to keep the index valid. A port
  // outside it, or one with an empty slot, falls back to com_device.
  if (port >= 1 && port <= 9 && !com_devices[port - 1].empty()) return com_devices[port - 1];
  return com_device;
}

ConnectionConfig ParseConnectionConfig(std::string_view text) {
  ConnectionConfig c;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // Without a '\n' end is npos, so this takes the whole rest and the next line empties text,
    // ending the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    line = TrimLineBlanks(line);
    // Section headings are skipped like comments, so a key counts the same under any heading.
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The split is at the first '=', so a value may itself contain '='.
    const std::string key = LowerCase(TrimLineBlanks(line.substr(0, eq)));
    const std::string_view value = TrimLineBlanks(line.substr(eq + 1));
    if (key == "connection") {
      c.choice = ParseConnectionChoice(value);
    } else if (key == "telnet") {
      c.telnet = ParseYesNo(value);
    } else if (key == "comdevice") {
      c.com_device = std::string(value);
    } else if (key.size() == 10 && key.rfind("comdevice", 0) == 0 && key[9] >= '1' && key[9] <= '9') {
      c.com_devices[key[9] - '1'] = std::string(value);
    } else if (key == "charset") {
      const std::string l = LowerCase(value);
      if (l == "cp437")
        c.charset = CharsetChoice::kCp437;
      else if (l == "utf8" || l == "utf-8")
        c.charset = CharsetChoice::kUtf8;
      else
        c.charset = CharsetChoice::kAuto;
    } else if (key == "localconsole") {
      const std::string l = LowerCase(value);
      c.local_console = (l == "none") ? std::string() : std::string(value);
    }
  }
  return c;
}

}  // namespace plim
