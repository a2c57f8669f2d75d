/*
 * Finds layout faults such as text outside its window or fields drawn over each other, by cutting
 * labels, boxes, fields and grid lines into one-row spans and comparing them. LayoutOffences does
 * the comparing; ScreenOffences, FormOffences and WindowOffences each prepare its input from a
 * named layout, a running form or a prepared window. Hooks installed at start-up pass forms and
 * windows through the last two, and Report turns new offences into a failure of the running test.
 * The screen sources are parsed on first use and then kept.
 */
#include "layoutcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace {

// A run of cells on one row. Grids count from 1 here, so grid 0 marks a span that belongs to none,
// while line counts from 0.
struct Span {
  std::string what;
  int row, col, width;
  bool hidden = false;  // blanks its cells before the shown fields are drawn
  int grid = 0, line = 0;  // a grid's lines past the first repeat the first's overlaps
};

// The column past the end is not part of a span: column 5 with width 3 covers 5 to 7, so a span
// starting at 7 overlaps it and one starting at 8 does not.
bool Overlap(const Span& a, const Span& b) {
  return a.row == b.row && a.col < b.col + b.width && b.col < a.col + a.width;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A list counts only when its first byte is below 32; that byte is dropped and the rest split at
// commas, so "Yes,No" after it gives two choices. Null, empty or other text gives none.
std::vector<std::string> Choices(const char* choices) {
  std::vector<std::string> out;
  if (!choices || !choices[0] || static_cast<unsigned char>(choices[0]) >= 32) return out;
  std::stringstream ss(choices + 1);
  std::string c;
  while (std::getline(ss, c, ',')) out.push_back(c);
  return out;
}

}  // namespace

PkScreenResources SourceScreens() {
  PkScreenResources res;
  const std::filesystem::path dir = std::filesystem::path(VANTREL_SOURCE_DIR) / "resources" / "screens";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".scr") files.push_back(e.path());
  // Directory order is unspecified, so sorting makes the files parse, and their errors appear, in
  // the same order on each run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(PkScreenSourceParse(text.str(), f.filename().string(), &res, &error)) << error;
  }
  return res;
}

// An unknown definition gives an empty table. The choices stay zeroed, so a field's width comes
// from its format alone.
std::vector<FieldTableEntry> SourceFieldTable(const PkScreenResources& res, int definition) {
  std::vector<FieldTableEntry> out;
  auto it = res.fieldDefs.find(definition);
  if (it == res.fieldDefs.end()) return out;
  for (const PkFieldDef& d : it->second) {
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(d.number);
    e.row = static_cast<uint8_t>(d.row);
    e.column = static_cast<uint8_t>(d.col);
    std::snprintf(e.format, sizeof e.format, "%s", d.format.c_str());
    e.mode = static_cast<uint8_t>(d.mode);
    out.push_back(e);
  }
  return out;
}

// Positions are relative to the window's top left corner. The result holds one text for each fault
// and is empty when none is found.
std::vector<std::string> LayoutOffences(const std::string& screen, const PkLayout& layout, const LayoutWindow& window,
                                        const std::vector<FieldTableEntry>& fields, const std::vector<LayoutGrid>& grids) {
  std::vector<std::string> out;
  const std::string where = screen + " (" + layout.name + ")";
  auto report = [&](const std::string& what, const std::string& fault) { out.push_back(where + " " + what + ": " + fault); };
  if (window.rows > kPkScreenRows || window.cols > kPkScreenColumns)
    report("window", std::to_string(window.rows) + "x" + std::to_string(window.cols) + " does not fit 25x80");
  // A frame takes one cell on each side: a framed 25x80 window leaves rows 1 to 23 and columns 1
  // to 78, an unframed one rows 0 to 24 and columns 0 to 79.
  const int b = window.frame ? 1 : 0;
  const int lastRow = window.rows - 1 - b, lastCol = window.cols - 1 - b;
  if (!layout.title.empty() && static_cast<int>(layout.title.size()) > window.cols - 2)
    report("title " + Quoted(layout.title), "longer than the window is wide");

  // Fields are compared with fields, labels and boxes, and labels with one another; box lines are
  // compared with fields alone.
  std::vector<Span> labels, placed, frames;
  for (const PkLayoutText& t : layout.texts) labels.push_back({"label " + Quoted(t.text), t.row, t.col, int(t.text.size())});
  for (const PkLayoutBox& x : layout.boxes) {
    frames.push_back({"box", x.top, x.left, x.right - x.left + 1});
    frames.push_back({"box", x.bottom, x.left, x.right - x.left + 1});
    // The corners already belong to the top and bottom spans, so the sides cover the rows between:
    // a box from row 2 to 5 adds rows 3 and 4.
    for (int r = x.top + 1; r < x.bottom; ++r) {
      frames.push_back({"box", r, x.left, 1});
      frames.push_back({"box", r, x.right, 1});
    }
    if (x.top < 0 || x.left < 0 || x.bottom >= window.rows || x.right >= window.cols)
      report("box", "outside the window");
  }
  for (const FieldTableEntry& e : fields) {
    if (e.number == 0) break;
    int row = e.row, col = e.column;
    // Row 0 with column 0 in the table means that the place comes from the layout's field of the
    // same number.
    if (!row && !col)
      for (const PkLayoutField& lf : layout.fields)
        if (lf.number == e.number) row = lf.row, col = lf.col;
    const std::string name = "field " + std::to_string(e.number);
    const int picture = PkFormatWidth(e.format);
    // The widest choice sets the width used for overlaps. With a picture of 3, the choice "Never"
    // is reported as cut and the field still counts as 5 wide.
    int width = picture;
    for (const std::string& c : Choices(e.choices)) {
      if (static_cast<int>(c.size()) > picture)
        report(name, "choice " + Quoted(c) + " is cut to " + std::to_string(picture) + " characters");
      width = std::max(width, static_cast<int>(c.size()));
    }
    if (e.mode == kPkModeHidden && !row && !col) continue;  // never drawn
    placed.push_back({name, row, col, width, e.mode == kPkModeHidden});
  }
  // Every line a grid shows, each field where the run-time paints it.
  for (size_t g = 0; g < grids.size(); ++g) {
    const LayoutGrid& grid = grids[g];
    // A height of 10 with 2 rows a line gives 5 lines. The inner limit prevents a division by
    // zero, and the outer one keeps at least one line to check.
    const int lines = std::max(1, grid.height / std::max(1, grid.lineRows));
    for (int line = 0; line < lines; ++line)
      for (const FieldTableEntry& e : grid.fields) {
        if (e.number == 0) break;
        if (e.mode == kPkModeHidden && !e.row && !e.column) continue;
        int width = PkFormatWidth(e.format);
        for (const std::string& c : Choices(e.choices)) width = std::max(width, static_cast<int>(c.size()));
        // Field places are relative to the grid line: with top 6 and 2 rows a line, a field on row
        // 1 of the second line lands on row 6 + 2 + 1 = 9.
        placed.push_back({"grid " + std::to_string(g + 1) + " line " + std::to_string(line + 1) + " field " +
                              std::to_string(e.number),
                          grid.top + line * grid.lineRows + e.row, grid.left + e.column, width,
                          e.mode == kPkModeHidden, static_cast<int>(g) + 1, line});
      }
  }
  // Compares the last cell covered, not the one after it: in a framed window of 80 columns, column
  // 70 with width 9 ends at 78 and fits, while width 10 ends on the frame.
  auto inside = [&](const Span& s) { return s.row >= b && s.row <= lastRow && s.col >= b && s.col + s.width - 1 <= lastCol; };
  for (const Span& s : labels)
    if (!inside(s)) report(s.what, "at " + std::to_string(s.row) + "," + std::to_string(s.col) + " is not inside the window");
  for (size_t i = 0; i < placed.size(); ++i) {
    const Span& f = placed[i];
    const std::string at = " at " + std::to_string(f.row) + "," + std::to_string(f.col) + " width " + std::to_string(f.width);
    if (!inside(f)) report(f.what, at.substr(1) + " is not inside the window or lies on its frame");
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Span& g = placed[j];
      // Two fields on the same cells take turns: the screen shows one at a time.
      // A hidden field only blanks cells a shown one then draws over.
      const bool alternates = (g.row == f.row && g.col == f.col && g.width == f.width) || f.hidden || g.hidden;
      // Two fields that overlap on a grid's first line do so on the later ones too, so that pair
      // is reported once. Overlaps between different lines, or with anything outside the grid, are
      // still reported.
      const bool repeated = f.grid && f.grid == g.grid && f.line > 0 && g.line == f.line;
      if (Overlap(f, g) && !alternates && !repeated) report(f.what, "overlaps " + g.what + at);
    }
    for (const Span& l : labels)
      if (Overlap(f, l)) report(f.what, "overlaps " + l.what + at);
    for (const Span& x : frames)
      if (Overlap(f, x)) {
        report(f.what, "overlaps a box" + at);
        // One report a field is enough, since a wide field can cross several spans of a box.
        break;
      }
  }
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j)
      if (Overlap(labels[i], labels[j])) report(labels[i].what, "overlaps " + labels[j].what);
  return out;
}

// The corners are inclusive, so top 0 and bottom 24 make 25 rows. Layouts are looked up in upper
// case, and a name not found is itself an offence here, whereas the checks on running screens pass
// over it.
std::vector<std::string> ScreenOffences(const PkScreenResources& res, const char* layout, int top, int left,
                                        int bottom, int right, int frame, const std::vector<FieldTableEntry>& fields) {
  std::string name = layout;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = res.layouts.find(name);
  if (it == res.layouts.end()) return {std::string(layout) + " is not in the resources"};
  const LayoutWindow window{bottom - top + 1, right - left + 1, frame != kPkFrameNone};
  std::vector<std::string> out = LayoutOffences(layout, it->second, window, fields);
  if (top < 0 || left < 0 || bottom >= kPkScreenRows || right >= kPkScreenColumns)
    out.push_back(std::string(layout) + " window: not on the 80x25 screen");
  return out;
}

namespace {

// A loaded table as it runs now: routines may have hidden or shown fields.
std::vector<FieldTableEntry> TableOf(const FieldTableEntry* table) {
  std::vector<FieldTableEntry> out;
  // Stops at the entry numbered 0; a null table gives an empty list.
  for (const FieldTableEntry* e = table; e && e->number; ++e) {
    out.push_back(*e);
    const int mode = PkFieldModeOf(table, e->number);
    // A negative mode leaves the one copied from the table.
    if (mode >= 0) out.back().mode = static_cast<uint8_t>(mode);
  }
  return out;
}

}  // namespace

// Returns nothing when the form has no window rectangle or names a layout that the sources do not
// hold, so such forms are not judged.
std::vector<std::string> FormOffences(const TagForm* form) {
  static const PkScreenResources res = SourceScreens();
  int top = 0, left = 0, bottom = 0, right = 0, frame = 0;
  if (!form || PkWindowRect(&form->window, &top, &left, &bottom, &right, &frame) != 0) return {};
  PkLayout none;
  none.name = "no layout";
  const PkLayout* layout = &none;
  if (form->window.resource[0]) {
    std::string name = form->window.resource;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = res.layouts.find(name);
    if (it == res.layouts.end()) return {};
    layout = &it->second;
  }
  std::vector<LayoutGrid> grids;
  // Section 0 holds the form's own fields and is passed separately below; the later sections that
  // have fields are treated as grids.
  for (int slot = 1; slot < kPkSections; ++slot) {
    const PkSection& s = form->sections[slot];
    if (s.fields) grids.push_back({s.top, s.left, s.height, s.lineRows, TableOf(s.fields)});
  }
  const LayoutWindow window{bottom - top + 1, right - left + 1, frame != kPkFrameNone};
  std::vector<std::string> out =
      LayoutOffences("screen", *layout, window, TableOf(form->sections[0].fields), grids);
  // The limit is the last window row rather than the last screen row, which keeps the key bar
  // uncovered.
  if (top < 0 || left < 0 || bottom > kPkLastWindowRow || right >= kPkScreenColumns)
    out.push_back("screen (" + layout->name + ") window " + std::to_string(top) + "," + std::to_string(left) + " to " +
                  std::to_string(bottom) + "," + std::to_string(right) + ": not on the screen above row " +
                  std::to_string(kPkKeyBarRow));
  return out;
}

std::vector<std::string> WindowOffences(const PkWindowBlock* window) {
  static const PkScreenResources res = SourceScreens();
  int top = 0, left = 0, bottom = 0, right = 0, frame = 0;
  if (!window || !window->resource[0] || PkWindowRect(window, &top, &left, &bottom, &right, &frame) != 0) return {};
  std::string name = window->resource;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = res.layouts.find(name);
  if (it == res.layouts.end()) return {};
  std::vector<FieldTableEntry> places;
  for (const PkLayoutField& f : it->second.fields) {
    // No field table is at hand, so each layout field becomes a one-character entry. Its row and
    // column stay 0, which makes LayoutOffences take the place from the layout; only the field's
    // first cell is therefore checked.
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(f.number);
    std::snprintf(e.format, sizeof e.format, "%%-1s");
    places.push_back(e);
  }
  return LayoutOffences("window", it->second, {bottom - top + 1, right - left + 1, frame != kPkFrameNone}, places);
}

namespace {

// Every form any test runs is checked as it starts, and every window drawn
// from a layout as it is prepared; an offence fails the running test, once.
void Report(const std::vector<std::string>& offences) {
  if (offences.empty()) return;
  static std::mutex lock;
  static std::set<std::string> reported;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string running = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
  std::vector<std::string> fresh;
  {
    std::lock_guard<std::mutex> hold(lock);
    // The test's name is part of the key, so a form run repeatedly in one test reports an offence
    // once, while another test showing the same form fails as well.
    for (const std::string& o : offences)
      if (reported.insert(running + "\n" + o).second) fresh.push_back(o);
  }
  if (!fresh.empty()) ADD_FAILURE() << "A screen this test shows is laid out wrong:\n" << OffenceLines(fresh);
}

void CheckRunningForm(const TagForm* form) { Report(FormOffences(form)); }
void CheckPreparedWindow(const PkWindowBlock* window) { Report(WindowOffences(window)); }

// Initialising these constants installs the hooks, so a program that links this code gets the
// checks without a call from its tests.
const PkFormStartHook kPreviousHook = PkFormStartHookSet(CheckRunningForm);
const PkWindowPrepareHook kPreviousPrepareHook = PkWindowPrepareHookSet(CheckPreparedWindow);

}  // namespace

std::string OffenceLines(const std::vector<std::string>& offences) {
  std::string out;
  for (const std::string& o : offences) out += o + "\n";
  return out;
}
