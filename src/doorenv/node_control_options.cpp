/*
 * Sets NodeControl fields from option texts and prints a record for people to read. One table
 * pairs each option name with a function that checks the text and stores it;
 * ApplyNodeControlOption looks names up there and NodeControlOptionNames lists the same rows, so a
 * new row serves both. DescribeNodeControl does not use the table and needs its own line for a new
 * field.
 */
#include "doorenv/node_control_options.h"

#include <cstdio>
#include <functional>

#include "doorenv/text_rules.h"

namespace plim {

namespace {

Status TextField(std::string_view option, std::string_view value, std::size_t capacity, std::string& field) {
  // A text that is too long is refused here, since EncodeNodeControl would cut it without a word.
  // The size counts bytes, not letters, and an empty value passes and clears the field.
  if (value.size() > capacity)
    return Status::Invalid("--" + std::string(option) + ": at most " + std::to_string(capacity) +
                           " characters");
  field = std::string(value);
  return Status::Ok();
}

template <typename T>
Status NumberField(std::string_view option, std::string_view value, std::int64_t min, std::int64_t max,
                   T& field) {
  auto n = doorenv::ReadPlainNumber(value, min, max);
  if (!n)
    return Status::Invalid("--" + std::string(option) + ": a number from " + std::to_string(min) + " to " +
                           std::to_string(max));
  // The cast loses nothing as long as the table row's maximum fits the field's type, such as 65535
  // for a 16-bit field or 255 for an 8-bit one. Keep to that when changing a row.
  field = static_cast<T>(*n);
  return Status::Ok();
}

Status FlagField(std::string_view option, std::string_view value, std::uint8_t& field) {
  std::string v = doorenv::UpperAscii(value);
  if (v == "ON" || v == "YES" || v == "1") {
    field = 1;
  } else if (v == "OFF" || v == "NO" || v == "0") {
    field = 0;
  } else {
    return Status::Invalid("--" + std::string(option) + ": on or off");
  }
  return Status::Ok();
}

Status ParityField(std::string_view value, char& field) {
  std::string v = doorenv::UpperAscii(value);
  // The length test comes first, so v[0] is read only when there is exactly one character. A
  // lower-case "e" has become "E" by now and is accepted.
  if (v.size() != 1 || std::string_view("NEOMS").find(v[0]) == std::string_view::npos)
    return Status::Invalid("--parity: one of N, E, O, M, S");
  field = v[0];
  return Status::Ok();
}

Status PortBaseField(std::string_view value, std::string& field) {
  std::string v = doorenv::UpperAscii(value);
  if (v.empty() || v.size() > 4) return Status::Invalid("--port-base: 1 to 4 hexadecimal digits");
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return Status::Invalid("--port-base: 1 to 4 hexadecimal digits");
  // Zeros on the left fill the text to four digits: "3f8" is stored as "03F8". The length check
  // above keeps the subtraction from wrapping around.
  field = std::string(4 - v.size(), '0') + v;
  return Status::Ok();
}

// One table row. The name has no leading dashes, and the row's function repeats it for its
// messages, so the two must be kept the same.
struct Option {
  const char* name;
  std::function<Status(std::string_view, NodeControl&)> apply;
};

// Built on the first call and then shared, so callers may keep references to it. The row order is
// the order NodeControlOptionNames reports.
const std::vector<Option>& Options() {
  static const std::vector<Option> kOptions = {
      {"sysop-first",
       [](auto v, NodeControl& n) { return TextField("sysop-first", v, 20, n.sysop_first_name); }},
      {"sysop-last",
       [](auto v, NodeControl& n) { return TextField("sysop-last", v, 20, n.sysop_last_name); }},
      {"sysop-level",
       [](auto v, NodeControl& n) { return NumberField("sysop-level", v, 0, 65535, n.sysop_level); }},
      {"bbs-name", [](auto v, NodeControl& n) { return TextField("bbs-name", v, 40, n.bbs_name); }},
      {"home", [](auto v, NodeControl& n) { return TextField("home", v, 12, n.home_directory); }},
      {"fossil", [](auto v, NodeControl& n) { return FlagField("fossil", v, n.use_fossil); }},
      {"locked-rate",
       [](auto v, NodeControl& n) { return NumberField("locked-rate", v, 0, 4294967295LL, n.locked_rate); }},
      {"third-driver", [](auto v, NodeControl& n) { return FlagField("third-driver", v, n.third_driver); }},
      {"data-bits", [](auto v, NodeControl& n) { return NumberField("data-bits", v, 5, 8, n.data_bits); }},
      {"parity", [](auto v, NodeControl& n) { return ParityField(v, n.parity); }},
      {"stop-bits", [](auto v, NodeControl& n) { return NumberField("stop-bits", v, 1, 2, n.stop_bits); }},
      {"in-buffer",
       [](auto v, NodeControl& n) { return NumberField("in-buffer", v, 1, 65535, n.in_buffer_size); }},
      {"out-buffer",
       [](auto v, NodeControl& n) { return NumberField("out-buffer", v, 1, 65535, n.out_buffer_size); }},
      {"transfer-option",
       [](auto v, NodeControl& n) { return NumberField("transfer-option", v, 0, 255, n.transfer_option); }},
      {"irq", [](auto v, NodeControl& n) { return NumberField("irq", v, 0, 15, n.irq); }},
      {"port-base", [](auto v, NodeControl& n) { return PortBaseField(v, n.port_base); }},
  };
  return kOptions;
}

std::string Label(const char* label, const std::string& value) {
  std::string l(label);
  // Dots fill the label to 21 characters so that the colons line up: "IRQ" gets 18. The test keeps
  // a longer label from wrapping the subtraction.
  if (l.size() < 21) l += std::string(21 - l.size(), '.');
  return l + ": " + value;
}

std::string OnOff(std::uint8_t flag) {
  return flag ? "on" : "off";
}

// A parity byte from a damaged file prints as '?' rather than as a control character.
char Printable(char c) {
  // The range starts after the space, so a blank parity also shows as '?' instead of leaving a gap
  // in the line settings.
  return (c >= 0x21 && c <= 0x7E) ? c : '?';
}

}  // namespace

Status ApplyNodeControlOption(std::string_view name, std::string_view value, NodeControl& record) {
  for (const Option& o : Options()) {
    // The match is exact and minds case: "irq" is found, "IRQ" is an unknown option.
    if (name == o.name) {
      // The row's function works on a copy, so the caller's record changes only after success,
      // whatever was touched before a failure.
      NodeControl edited = record;
      Status s = o.apply(value, edited);
      if (s.ok()) record = edited;
      return s;
    }
  }
  return Status::Invalid("unknown option --" + std::string(name));
}

const std::vector<std::string>& NodeControlOptionNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const Option& o : Options()) names.emplace_back(o.name);
    return names;
  }();
  return kNames;
}

// Data bits, parity and stop bits share one line, such as 8N1, and the two fields the door does
// not use are left out.
std::vector<std::string> DescribeNodeControl(const NodeControl& n) {
  char date[32];
  // The date is printed as stored, without a calendar check. Three 16-bit numbers of up to five
  // digits and two dashes take 17 characters at most, so the buffer is large enough.
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", n.year, n.month, n.day);
  return {
      Label("Written", date),
      Label("Sysop first name", n.sysop_first_name),
      Label("Sysop last name", n.sysop_last_name),
      Label("Sysop level", std::to_string(n.sysop_level)),
      Label("BBS name", n.bbs_name),
      Label("Home directory", n.home_directory),
      Label("FOSSIL driver", OnOff(n.use_fossil)),
      Label("Locked rate", std::to_string(n.locked_rate)),
      Label("Third driver", OnOff(n.third_driver)),
      Label("Line settings",
            std::to_string(n.data_bits) + std::string(1, Printable(n.parity)) + std::to_string(n.stop_bits)),
      Label("Input buffer", std::to_string(n.in_buffer_size)),
      Label("Output buffer", std::to_string(n.out_buffer_size)),
      Label("Transfer option", std::to_string(n.transfer_option)),
      Label("IRQ", std::to_string(n.irq)),
      Label("Port base address", n.port_base),
  };
}

}  // namespace plim
