// Reading what MultiMail 0.52 shows and saves: its area list, the position line of its
// letter window, the header form of a new letter, and the file its "save all" writes:
//
//   ========================================================================   (72 '=')
//    System: <BBS name>
//      Area: <area>
//      Date: <date>
//      From: <from>
//        To: <to>
//      Subj: <subject>
//   ------------------------------------------------------------------------   (72 '-')
//   <text lines>
//   <one blank line>
//
// Pure functions over the texts, so the rig's reading is tested without the reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plim::test {

struct ReaderLetter {
  std::string area;                // the "Area:" line of the saved letter
  std::string from, to, subject;   // as shown
  bool is_private = false;         // "Pvt" in the letter window
  std::vector<std::string> lines;  // the text, without the blank lines after its end
};

struct AreaListRow {
  std::string number;  // Area#: a number, or PERS, REPLY ...
  std::string description;
  int total = 0;  // '.' counts 0
  bool subscribed = false;
  // The flag column: '*' subscribed (or holding mail), '+' to be subscribed, '-' to be
  // dropped (the changes the reader sends with its reply packet), ' ' neither.
  char mark = ' ';
  int row = 0;  // the screen row, from 0
};

// The rows of the area list on `screen` (the rows under the "Area#" heading), in order;
// empty when the screen shows no area list.
std::vector<AreaListRow> ParseAreaList(const std::string& screen);

// The letter window's "(k of n)": k and n, or nullopt when the screen shows no letter.
std::optional<std::pair<int, int>> ParseLetterPosition(const std::string& screen);

// The row of header field `field` ("To", "Addr", "Subj") of the letter header form on
// `screen`, -1 when the form shows no such field.
int HeaderFieldRow(const std::string& screen, const std::string& field);

// The letters of a "save all" file, and its system name.
struct SavedLetters {
  std::string system;
  std::vector<ReaderLetter> letters;
  std::string problem;  // empty when the file had the expected shape
};
SavedLetters ParseSavedLetters(const std::string& saved);

}  // namespace plim::test
