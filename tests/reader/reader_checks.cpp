/*
 * Works out which letters a reader should show for one viewer and packet format, and describes in
 * text how real results differ. ExpectedLetters filters and shortens the messages of a base;
 * LetterDifferences pairs its result with what the reader listed, and leaves the bodies to
 * TextDifference. PostDifferences goes the other way and holds a message read back from a base
 * against the reply that was written. The checks append to one string, so a single run can report
 * several differences and an empty string means agreement.
 */
#include "reader/reader_checks.h"

#include <algorithm>

#include "common/strings.h"
#include "e2e/e2e_text.h"

namespace plim::test {

namespace {

std::string Quoted(const std::string& s) {
  return "\"" + Printable(s, 200) + "\"";
}

// An empty `b` matches nothing; otherwise a viewer without an alias would own each private message
// whose From or To is blank. Only `a` is right-trimmed, so `b` must come without trailing blanks.
bool SameName(const std::string& a, const std::string& b) {
  return !b.empty() && UpperCase(TrimRight(a)) == UpperCase(b);
}

// Trimming comes after the cut, so a blank that lands on the last kept column goes too: "AB CD"
// cut to 3 gives "AB".
std::string Cut(const std::string& s, std::size_t width) {
  return TrimRight(s.substr(0, width));
}

// Only empty lines go. A line made of blanks stays, which lets PostDifferences still find block
// padding at the end of a text.
void DropTrailingBlankLines(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// Accepts a bare "---" or "--- " with text after it; "----" or "---x" is ordinary text.
bool IsTearLine(const std::string& l) {
  return l == "---" || l.rfind("--- ", 0) == 0;
}

void Differs(std::string& out, const std::string& what, const std::string& got, const std::string& expected) {
  if (got != expected) out += what + " is " + Quoted(got) + ", expected " + Quoted(expected) + "\n";
}

}  // namespace

std::vector<ReaderLetter> ExpectedLetters(const BaseArea& area, const Viewer& viewer, PacketFormat format) {
  const bool qwk = format == PacketFormat::kQwk;
  const bool qwke = format == PacketFormat::kQwke;
  // With npos, substr in Cut takes the whole string, so QWKE fields lose only trailing blanks.
  const std::size_t name_width = qwk ? 25 : qwke ? std::string::npos : 35;
  const std::size_t subject_width = qwk ? 25 : qwke ? std::string::npos : 71;
  std::vector<ReaderLetter> out;
  for (const BaseMessage& m : area.messages) {
    // Compares the uncut names, so a viewer whose name is longer than the packet's field still
    // gets his private mail.
    const bool theirs = SameName(m.from, viewer.name) || SameName(m.from, viewer.alias) ||
                        SameName(m.to, viewer.name) || SameName(m.to, viewer.alias);
    if (m.is_private && !viewer.privileged && !theirs) continue;
    ReaderLetter l;
    l.from = Cut(m.from, name_width);
    // MultiMail shows a BlueWave netmail sender with the address of the packet's record.
    if (format == PacketFormat::kBlueWave && area.info.IsNetMail())
      l.from += " @ " + AddrToTextNoPoint(m.orig);
    // The address is added after the cut and does not count towards the name's width. Here the
    // point is kept, while the BlueWave form above leaves it out.
    if (qwke && area.info.IsNetMail()) l.from += " @ " + AddrToText(m.orig);
    l.to = Cut(m.to, name_width);
    l.subject = Cut(m.subject, subject_width);
    l.is_private = m.is_private;
    if (qwk && area.info.IsNetMail()) l.lines = {"From: " + AddrToText(m.orig), ""};
    for (const std::string& line : m.lines) {
      if (!line.empty() && line[0] == '\x01') continue;
      if (line.rfind("SEEN-BY:", 0) == 0) continue;
      l.lines.push_back(line);
    }
    // For a plain QWK netmail without a body this also removes the blank line after "From: ",
    // leaving one line.
    DropTrailingBlankLines(l.lines);
    out.push_back(std::move(l));
  }
  return out;
}

std::string TextDifference(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
  const std::size_t common = std::min(expected.size(), got.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (expected[i] != got[i]) {
      return "line " + std::to_string(i + 1) + " is " + Quoted(got[i]) + ", expected " + Quoted(expected[i]) +
             " (" + std::to_string(got.size()) + " lines, expected " + std::to_string(expected.size()) + ")";
    }
  }
  if (expected.size() == got.size()) return "";
  const bool more = got.size() > expected.size();
  // The shared lines are equal and the sizes differ, so index `common` is valid in the longer
  // list.
  return std::to_string(got.size()) + " lines, expected " + std::to_string(expected.size()) + "; the first " +
         (more ? "extra" : "missing") + " line is " + Quoted(more ? got[common] : expected[common]);
}

std::string LetterDifferences(const std::vector<ReaderLetter>& expected,
                              const std::vector<ReaderLetter>& got) {
  std::string out;
  // Marks letters already paired, so that duplicates of a subject are counted: two expected and
  // one got leave one missing.
  std::vector<bool> used(got.size(), false);
  for (const ReaderLetter& e : expected) {
    // Takes the first unpaired letter with this subject. Letters of one subject pair in list
    // order; the order of different subjects is not compared.
    std::size_t j = 0;
    while (j < got.size() && (used[j] || got[j].subject != e.subject)) ++j;
    // A letter with an altered subject therefore shows up twice, as missing here and as unexpected
    // below.
    if (j == got.size()) {
      out += "missing: " + Quoted(e.subject) + " from " + Quoted(e.from) + " to " + Quoted(e.to) + "\n";
      continue;
    }
    used[j] = true;
    const ReaderLetter& g = got[j];
    std::string d;
    Differs(d, "  From", g.from, e.from);
    Differs(d, "  To", g.to, e.to);
    if (g.is_private != e.is_private)
      d += std::string("  the private flag is ") + (g.is_private ? "set" : "not set") + "\n";
    const std::string text = TextDifference(e.lines, g.lines);
    if (!text.empty()) d += "  text: " + text + "\n";
    if (!d.empty()) out += "letter " + Quoted(e.subject) + ":\n" + d;
  }
  for (std::size_t j = 0; j < got.size(); ++j) {
    if (!used[j])
      out += "unexpected: " + Quoted(got[j].subject) + " from " + Quoted(got[j].from) + " to " +
             Quoted(got[j].to) + "\n";
  }
  return out;
}

std::string PostDifferences(const ExpectedPost& post, const BaseMessage& got) {
  std::string out;
  Differs(out, "From", got.from, post.from);
  Differs(out, "To", got.to, post.to);
  Differs(out, "Subject", got.subject, post.subject);
  if (got.is_private != post.is_private)
    out += std::string("the private bit is ") + (got.is_private ? "set" : "not set") + "\n";

  std::vector<std::string> text = got.TextLines();
  DropTrailingBlankLines(text);
  // Only as many lines as the caller wrote are compared, since a tear line and origin line may
  // follow. A shorter text is taken whole and reported as lacking lines.
  const std::vector<std::string> head(
      text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), post.body.size())));
  const std::string body = TextDifference(post.body, head);
  if (!body.empty()) out += "the text's first lines: " + body + "\n";
  for (const std::string& l : text) {
    // A single blank is tolerated; the first longer run is enough for the report.
    if (l.size() >= 2 && l.find_first_not_of(' ') == std::string::npos) {
      out += "a line of " + std::to_string(l.size()) + " blanks (QWK block padding) was posted\n";
      break;
    }
  }
  // Counts over the whole text, so a tear line inside the caller's own body would count as well.
  const auto tears = std::count_if(text.begin(), text.end(), IsTearLine);
  if (!post.origin_line.empty()) {
    if (text.empty() || text.back() != post.origin_line) {
      out += "the last line is " + Quoted(text.empty() ? "" : text.back()) + ", expected the origin line " +
             Quoted(post.origin_line) + "\n";
    } else if (text.size() < 2 || !IsTearLine(text[text.size() - 2])) {
      out += "no tear line right before the origin line\n";
    }
    if (tears != 1) out += std::to_string(tears) + " tear lines, expected one\n";
  } else {
    for (const std::string& l : text)
      if (l.rfind(" * Origin:", 0) == 0)
        out += "an origin line " + Quoted(l) + " in a message that is not echomail\n";
  }

  if (!post.msgid_address.empty()) {
    const std::string msgid = got.Kludge("MSGID");
    // The blank after the address keeps "1:234/56" from matching "1:234/567" or "1:234/56.7".
    if (msgid.rfind(post.msgid_address + " ", 0) != 0)
      out += "MSGID is " + Quoted(msgid) + ", expected the address " + post.msgid_address + " and a serial\n";
    Differs(out, "the header's origin address", AddrToText(got.orig), post.msgid_address);
    if (got.Kludge("PID").empty()) out += "no PID kludge\n";
  }
  // A zone of 0 means that the post has no netmail destination. For 2:345/678.9 sent from
  // 1:234/56, INTL must be "2:345/678 1:234/56" and TOPT "9".
  if (post.dest.zone != 0) {
    Differs(out, "the destination", AddrToText(got.dest), AddrToText(post.dest));
    Differs(out, "INTL", got.Kludge("INTL"), AddrToTextNoPoint(post.dest) + " " + post.msgid_address);
    if (post.dest.point != 0) Differs(out, "TOPT", got.Kludge("TOPT"), std::to_string(post.dest.point));
    for (const std::string& l : text)
      if (l.rfind("To: ", 0) == 0) out += "the address line " + Quoted(l) + " was left in the text\n";
  }
  if (post.reply_to != 0 && got.reply_to != post.reply_to)
    out += "the reply link is " + std::to_string(got.reply_to) + ", expected " +
           std::to_string(post.reply_to) + "\n";
  if (!post.reply_msgid.empty()) Differs(out, "REPLY", got.Kludge("REPLY"), post.reply_msgid);

  // Where the kludges are: Squish keeps them in the control information, *.MSG atop the text.
  bool kludge_in_text = false, kludge_after_text = false, text_seen = false;
  // Walks the stored lines rather than `text`. An empty line counts as text, so a kludge below it
  // is already too late for *.MSG.
  for (const std::string& l : got.lines) {
    const bool kludge = !l.empty() && l[0] == '\x01';
    kludge_in_text = kludge_in_text || kludge;
    kludge_after_text = kludge_after_text || (kludge && text_seen);
    text_seen = text_seen || !kludge;
  }
  if (post.squish && kludge_in_text) out += "kludges in the text, not in the Squish control information\n";
  if (!post.squish && kludge_after_text) out += "a kludge line after the text began\n";
  return out;
}

}  // namespace plim::test
