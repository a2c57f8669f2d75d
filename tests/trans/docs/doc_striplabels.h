// What a label of the totals strip names, read from the strip's two screen
// rows as drawn: the value right after it on its row, or else the value
// under its last letter on the row below.
#pragma once
#include <cctype>
#include <string>

namespace docstriplabels {

// A blank or the window's frame ends a word.
inline bool Apart(char c) { return c == ' ' || static_cast<unsigned char>(c) > 126; }

// The word of the row that holds column at, "" when a blank is there.
inline std::string WordAt(const std::string& row, size_t at) {
  if (at >= row.size() || Apart(row[at])) return "";
  size_t from = at, to = at;
  while (from > 0 && !Apart(row[from - 1])) --from;
  while (to + 1 < row.size() && !Apart(row[to + 1])) ++to;
  return row.substr(from, to - from + 1);
}

inline bool IsLabelWord(const std::string& word) {
  return !word.empty() && std::isalpha(static_cast<unsigned char>(word[0])) && word != "CHK1";
}

// above and below: the label row and the row under it. "" when the label is
// not shown or names nothing.
inline std::string ValueOf(const std::string& above, const std::string& below, const std::string& label) {
  for (const std::string* row : {&above, &below}) {
    const size_t at = row->find(label);
    if (at == std::string::npos) continue;
    const size_t end = at + label.size();
    const size_t next = row->find_first_not_of(' ', end);
    const std::string after = next == std::string::npos ? "" : WordAt(*row, next);
    if (!after.empty() && !IsLabelWord(after)) return after;
    if (row == &above) return WordAt(below, end - 1);
    return "";
  }
  return "";
}

}  // namespace docstriplabels
