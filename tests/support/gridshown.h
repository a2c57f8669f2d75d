// A grid read off a dumped screen as the user sees it: the rows under its
// column headings, and the word each row shows under a heading (an account
// starts under its heading, an amount ends under it).
#pragma once
#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace gridshown {

struct Grid {
  std::string heading;            // the screen row of the column headings, empty when none was found
  std::vector<std::string> rows;  // the rows below it, down to the totals or the frame's end

  // The word of a row that lies under the heading's title, empty when there is
  // none (a blank cell, or a row or title that is not there).
  std::string Under(size_t row, const char* title) const {
    const size_t start = heading.find(title);
    if (row >= rows.size() || start == std::string::npos) return {};
    const std::string& r = rows[row];
    const size_t end = start + std::string(title).size();
    for (size_t at = start; at < end && at < r.size(); ++at) {
      if (r[at] == ' ') continue;
      size_t from = at, to = at;
      while (from > 0 && r[from - 1] != ' ') --from;
      while (to < r.size() && r[to] != ' ') ++to;
      return r.substr(from, to - from);
    }
    return {};
  }
};

// The grid below the first screen row that holds every title, ending before
// the first row that holds `last` (or one that starts the frame's bottom).
inline Grid Read(const std::string& screen, std::initializer_list<const char*> titles, const char* last = "Totals:") {
  Grid g;
  std::istringstream in(screen);
  bool below = false;
  for (std::string line; std::getline(in, line);) {
    if (!below) {
      bool all = true;
      for (const char* t : titles) all = all && line.find(t) != std::string::npos;
      if (all) {
        g.heading = line;
        below = true;
      }
      continue;
    }
    if (line.find(last) != std::string::npos || line.rfind("\u2514", 0) == 0 || line.rfind("\xC0", 0) == 0) break;
    g.rows.push_back(line);
  }
  return g;
}

}  // namespace gridshown
