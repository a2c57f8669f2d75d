// Where a screen's fields, labels and frames fall: what overlaps, what lies
// outside its window. A field's width is its picture's (a choice field's
// widest choice counted); a field the table leaves at 0,0 takes the layout's
// place, as the form loop does. A hidden field with a place counts too:
// the run-time blanks its cells (before it draws the shown fields, which may
// take the same cells).
#pragma once
#include <string>
#include <vector>

#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

struct LayoutWindow {
  int rows = 0, cols = 0;  // the whole window, frame included
  bool frame = true;
};

// A grid of a form: its place in the window (rows and columns counted as the
// layout's) and the table of one line, its fields placed within the line.
struct LayoutGrid {
  int top = 0, left = 0, height = 1, lineRows = 1;
  std::vector<FieldTableEntry> fields;
};

// Every screen of resources/screens/*.scr; fails the test on a parse error.
PkScreenResources SourceScreens();
// The entries of a numbered field definition of the resources.
std::vector<FieldTableEntry> SourceFieldTable(const PkScreenResources& res, int definition);
// "screen form field N: what is wrong" for each offence; none when the
// layout is sound. fields ends at its first number 0 or its size; each
// line a grid shows counts as fields of their own.
std::vector<std::string> LayoutOffences(const std::string& screen, const PkLayout& layout, const LayoutWindow& window,
                                        const std::vector<FieldTableEntry>& fields,
                                        const std::vector<LayoutGrid>& grids = {});
// The same for the layout named, in the window a screen opens (top, left,
// bottom, right on the screen), which must lie on the 80x25 screen; a
// layout missing from the resources is an offence.
std::vector<std::string> ScreenOffences(const PkScreenResources& res, const char* layout, int top, int left,
                                        int bottom, int right, int frame, const std::vector<FieldTableEntry>& fields);
// The same for a form as it runs: its layout (when the resources hold it),
// its main table and grids in the window it stands in, which must end above
// the key bar. A form drawn from a layout only the test made is not checked.
std::vector<std::string> FormOffences(const TagForm* form);
// The labels and field places of a window's layout (when the resources hold
// it) in the window as it stands, for windows drawn without a form.
std::vector<std::string> WindowOffences(const PkWindowBlock* window);
// The offences one to a line, for a failure message.
std::string OffenceLines(const std::vector<std::string>& offences);
