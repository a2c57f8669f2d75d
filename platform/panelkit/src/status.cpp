/*
 * Holds the status details, three main texts and one banner in a single static state reached
 * through St(), and shows help read from plain text files. The setters only store values and mark
 * the change, in the bits of changed or in a counter; none of them draws. PkStatusReset puts that
 * state back to its defaults but leaves the installed help routine alone. For help, NumberAndName
 * parses the lines of both the index and the topic file, FindTopic gathers one topic, and
 * PkHelpShow puts it in a box or offers a menu of topics. PkHelpCall goes only through the
 * installed routine.
 */
#include "panelkit/status.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "panelkit/boxes.h"

namespace {

struct Banner {
  bool exists = false;
  int row = 0, column = 0, rows = 0, columns = 0;
  int32_t background = 0, text = 0;
  std::string shown;
  uint32_t shows = 0;
};

struct StatusState {
  PkStatusInfo info{};
  std::string main[3];
  uint32_t mainChanges = 0;
  Banner banner;
};

StatusState& St() {
  static StatusState s;
  return s;
}

// Clears the whole buffer first, so the text ends in a zero even when cut to size - 1 and no bytes
// of a longer old text remain. Null gives an empty text.
void CopyCut(char* to, size_t size, const char* text) {
  std::memset(to, 0, size);
  if (text) std::memcpy(to, text, strnlen(text, size - 1));
}

}  // namespace

// Returns the change bits as they were before the call. An empty or null date clears its bit
// instead of setting it.
int32_t PkStatusInfo::SetDate(const char* text) {
  const int32_t old = changed;
  CopyCut(date, sizeof date, text);
  SetChanged(kPkStatusDate, date[0] != 0);
  return old;
}

int32_t PkStatusInfo::SetChanged(int32_t bit, bool on) {
  const int32_t old = changed;
  changed = on ? (changed | bit) : (changed & ~bit);
  return old;
}

int32_t PkStatusInfo::SetCompany(int i, const char* text) {
  const int32_t old = changed;
  if (i < 0 || i > 2) return old;
  CopyCut(company[i], sizeof company[i], text);
  // Company i owns bit i: index 2 sets or clears 1 << 2 = 4. An index outside 0 to 2 has already
  // returned with nothing changed.
  SetChanged(1 << i, company[i][0] != 0);
  return old;
}

int32_t PkStatusInfo::SetStation(const char* text) {
  const int32_t old = changed;
  CopyCut(station, sizeof station, text);
  SetChanged(kPkStatusStation, station[0] != 0);
  return old;
}

PkStatusInfo* PkStatusInfoGet() { return &St().info; }

void PkMainTextSet(int which, const char* text) {
  if (which < kPkMainCompany || which > kPkMainText2) return;
  std::string t = text ? text : "";
  // resize both pads with blanks and cuts, so this one text has a fixed width; the other two keep
  // their own length.
  if (which == kPkMainText1) t.resize(kPkMainText1Width, ' ');
  St().main[which] = t;
  // Counts calls, not differences: storing the same text again still raises it, while a rejected
  // index does not.
  ++St().mainChanges;
}

std::string PkMainText(int which) {
  if (which < kPkMainCompany || which > kPkMainText2) return {};
  return St().main[which];
}

uint32_t PkMainTextChanges() { return St().mainChanges; }

void PkBannerCreate(int row, int column, int rows, int columns, int32_t background, int32_t text) {
  Banner& b = St().banner;
  // The first call fixes the place and size. Later calls change only the colours until
  // PkStatusReset.
  if (!b.exists) {
    b.exists = true;
    b.row = row;
    b.column = column;
    b.rows = rows;
    b.columns = columns;
  }
  PkBannerColors(background, text);
}

void PkBannerColors(int32_t background, int32_t text) {
  St().banner.background = background;
  St().banner.text = text;
}

bool PkBannerExists() { return St().banner.exists; }

void PkBannerShow(const PkBannerText* text) {
  if (!text) return;
  Banner& b = St().banner;
  // A banner shown before it was created gets a default place of 8 rows by 48 columns at 0, 0. One
  // that exists keeps its background and takes only the new text colour.
  if (!b.exists) PkBannerCreate(0, 0, 8, 48, kPkSysColorInfoBackground, text->textColor);
  b.shown = text->text ? text->text : "";
  ++b.shows;
  b.text = text->textColor;
}

std::string PkBannerTextGet() { return St().banner.shown; }

uint32_t PkBannerShows() { return St().banner.shows; }

void PkBannerPlace(int* row, int* column, int* rows, int* columns) {
  const Banner& b = St().banner;
  if (row) *row = b.row;
  if (column) *column = b.column;
  if (rows) *rows = b.rows;
  if (columns) *columns = b.columns;
}

// Assigns over the same static object, so a pointer from PkStatusInfoGet stays valid and sees the
// cleared values.
void PkStatusReset() { St() = StatusState{}; }

// ---- Help ---------------------------------------------------------------------------

namespace {

struct HelpTopic {
  int number = 0;
  std::string name;
  std::vector<std::string> lines;
};

// "NUMBER NAME" after the given word (or at the start when word is empty).
bool NumberAndName(const std::string& line, const char* word, int* number, std::string* name) {
  size_t at = 0;
  if (*word) {
    const size_t n = std::strlen(word);
    // The word must be followed by a blank: "topic 12 Printing" gives 12 and "Printing", while
    // "topics 12" is refused.
    if (line.compare(0, n, word) != 0 || line.size() <= n || line[n] != ' ') return false;
    at = n + 1;
  }
  char* end = nullptr;
  const long v = std::strtol(line.c_str() + at, &end, 10);
  if (end == line.c_str() + at || v <= 0) return false;
  std::string rest = end;
  // With nothing but blanks left, find_first_not_of returns npos and the erase empties the name.
  rest.erase(0, rest.find_first_not_of(' '));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
  *number = static_cast<int>(v);
  *name = rest;
  return true;
}

bool FindTopic(const char* path, int topic, HelpTopic* out) {
  std::ifstream in(path ? path : "");
  if (!in) return false;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int number;
    std::string name;
    if (NumberAndName(line, "topic", &number, &name)) {
      // The next topic header ends the wanted topic, so of two topics with one number the first is
      // used.
      if (inside) return true;
      inside = number == topic;
      if (inside) {
        out->number = number;
        out->name = name;
      }
      continue;
    }
    // Only lines starting with ">" are help text; the mark and the character after it are dropped,
    // and a bare ">" becomes an empty line.
    if (inside && line.compare(0, 1, ">") == 0) out->lines.push_back(line.size() > 2 ? line.substr(2) : "");
  }
  return inside;
}

}  // namespace

int PkHelpShow(const char* topicFile, const char* indexFile, int topic) {
  if (topic <= 0) {
    std::ifstream in(indexFile ? indexFile : "");
    std::vector<std::pair<std::string, int>> entries;
    for (std::string line; in && std::getline(in, line);) {
      int number;
      std::string name;
      if (NumberAndName(line, "", &number, &name)) entries.push_back({name, number});
    }
    if (entries.empty()) {
      PkMessageBox({"Help contents and index", "The help files are not installed."}, nullptr, 0, kPkBoxPlain,
                   " Help ");
      return -1;
    }
    // More topics than a box holds: a list to pick from, by name.
    std::sort(entries.begin(), entries.end());
    // Built after the sort, so that choice n in the menu is entries[n - 1].
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.first);
    for (int chosen = PkMenu(" Help Topics ", names, 1); chosen > 0; chosen = PkMenu(" Help Topics ", names, chosen))
      PkHelpShow(topicFile, indexFile, entries[chosen - 1].second);
    return 0;
  }
  HelpTopic t;
  // FindTopic returns false for a missing file and for a missing topic alike; this probe tells
  // them apart, giving -1 for the file and 1 for the topic.
  std::ifstream probe(topicFile ? topicFile : "");
  if (!probe) {
    char line[80];
    std::snprintf(line, sizeof line, "Help topic %d", topic);
    PkMessageBox({line, "The help files are not installed."}, nullptr, 0, kPkBoxPlain, " Help ");
    return -1;
  }
  if (!FindTopic(topicFile, topic, &t)) {
    char line[80];
    std::snprintf(line, sizeof line, "There is no help on topic %d.", topic);
    PkMessageBox({line}, nullptr, 0, kPkBoxPlain, " Help ");
    return 1;
  }
  // A topic without text lines shows its name as the body.
  if (t.lines.empty()) t.lines.push_back(t.name);
  const std::string title = " " + t.name + " ";
  PkMessageBox(t.lines, nullptr, 0, kPkBoxPlain, title.c_str());
  return 0;
}

bool PkHelpTopicExists(const char* topicFile, int topic) {
  HelpTopic t;
  return topic > 0 && FindTopic(topicFile, topic, &t);
}

namespace {
PkHelpRoutine g_helpRoutine = nullptr;
}

PkHelpRoutine PkHelpRoutineSet(PkHelpRoutine routine) {
  PkHelpRoutine previous = g_helpRoutine;
  g_helpRoutine = routine;
  return previous;
}

void PkHelpCall(int topic) {
  if (g_helpRoutine) g_helpRoutine(topic);
}
