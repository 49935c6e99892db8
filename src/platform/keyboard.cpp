// Terminal escape sequences to PC key codes. Recognised: CSI A/B/C/D/H/F (arrows, Home,
// End), CSI n~ (1/7 Home, 2 Insert, 3 Delete, 4/8 End, 11-15 and 17-21 F1-F10), SS3 P-S
// (F1-F4), SS3 H/F, the Linux console's CSI [A-E (F1-F5); an xterm modifier of 3 (Alt)
// gives Alt+F1..F10. DEL (0x7F), the usual Backspace key, becomes BS. A sequence that is
// complete but unknown is dropped; an ESC followed by something else is given as ESC and
// the byte is read again.
#include "platform/keyboard.h"

#include <cstdlib>

namespace plim {
namespace {

constexpr std::size_t kMaxSequence = 12;

void Extended(std::uint8_t scan_code, std::string& out) {
  out.push_back('\0');
  out.push_back(static_cast<char>(scan_code));
}

// Function key number (1-10) of a CSI n~ code, 0 if none.
int FunctionKeyOfTilde(int n) {
  if (n >= 11 && n <= 15) return n - 10;
  if (n >= 17 && n <= 21) return n - 11;
  return 0;
}

void EmitFunctionKey(int f, bool alt, std::string& out) {
  Extended(static_cast<std::uint8_t>((alt ? scan::kAltF1 : scan::kF1) + f - 1), out);
}

// The scan code of a cursor key's final byte (A/B/C/D arrows, H Home, F End), the same after
// SS3 and CSI; 0 for any other byte.
std::uint8_t CursorKeyScan(char final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    default:
      return 0;
  }
}

bool IsPfKey(char final_byte) {
  return final_byte >= 'P' && final_byte <= 'S';
}

// Decodes a complete sequence (ESC included).
void EmitSequence(const std::string& seq, std::string& out) {
  const char final_byte = seq.back();
  const std::uint8_t cursor = CursorKeyScan(final_byte);
  if (seq.size() >= 2 && seq[1] == 'O') {
    if (IsPfKey(final_byte))
      EmitFunctionKey(final_byte - 'P' + 1, false, out);
    else if (cursor != 0)
      Extended(cursor, out);
    return;
  }
  // CSI: ESC [ params final.
  std::string params = seq.substr(2, seq.size() - 3);
  if (!params.empty() && params[0] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (final_byte >= 'A' && final_byte <= 'E') EmitFunctionKey(final_byte - 'A' + 1, false, out);
    return;
  }
  int first = std::atoi(params.c_str());
  int modifier = 1;
  if (auto semi = params.find(';'); semi != std::string::npos)
    modifier = std::atoi(params.c_str() + semi + 1);
  const bool alt = modifier == 3;
  if (cursor != 0) {
    Extended(cursor, out);
  } else if (IsPfKey(final_byte)) {
    EmitFunctionKey(final_byte - 'P' + 1, alt, out);
  } else if (final_byte == '~') {
    switch (first) {
      case 1:
      case 7:
        Extended(scan::kHome, out);
        return;
      case 2:
        Extended(scan::kInsert, out);
        return;
      case 3:
        Extended(scan::kDelete, out);
        return;
      case 4:
      case 8:
        Extended(scan::kEnd, out);
        return;
      default:
        if (int f = FunctionKeyOfTilde(first)) EmitFunctionKey(f, alt, out);
        return;
    }
  }
}

}  // namespace

void KeySequenceDecoder::Feed(std::uint8_t b, std::string& out) {
  if (pending_.empty()) {
    if (b == 0x1B)
      pending_.push_back('\x1b');
    else if (b == 0x7F)
      out.push_back('\b');
    else
      out.push_back(static_cast<char>(b));
    return;
  }
  if (pending_.size() == 1) {  // after ESC
    if (b == '[' || b == 'O') {
      pending_.push_back(static_cast<char>(b));
      return;
    }
    pending_.clear();
    out.push_back('\x1b');
    Feed(b, out);
    return;
  }
  const bool ss3 = pending_[1] == 'O';
  const bool linux_fkey = pending_.size() == 3 && pending_[2] == '[';
  pending_.push_back(static_cast<char>(b));
  const bool final_byte =
      ss3 || linux_fkey ? true : (b >= 0x40 && b <= 0x7E && !(pending_.size() == 3 && b == '['));
  if (final_byte) {
    EmitSequence(pending_, out);
    pending_.clear();
  } else if (pending_.size() >= kMaxSequence || b < 0x20) {
    std::string bytes;
    bytes.swap(pending_);
    out += bytes;  // not a sequence after all
  }
}

void KeySequenceDecoder::Flush(std::string& out) {
  out += pending_;
  pending_.clear();
}

}  // namespace plim
