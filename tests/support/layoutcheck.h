// Where a screen's fields, labels and frames fall: what overlaps, what lies
// outside its window. A field's width is its picture's (a choice field's
// widest choice counted); a field the table leaves at 0,0 takes the layout's
// place, as the form loop does. A hidden field with a place counts too:
// the run-time blanks its cells.
#pragma once
#include <string>
#include <vector>

#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

struct LayoutWindow {
  int rows = 0, cols = 0;  // the whole window, frame included
  bool frame = true;
};

// Every screen of resources/screens/*.scr; fails the test on a parse error.
PkScreenResources SourceScreens();
// The entries of a numbered field definition of the resources.
std::vector<FieldTableEntry> SourceFieldTable(const PkScreenResources& res, int definition);
// "screen form field N: what is wrong" for each offence; none when the
// layout is sound. fields ends at its first number 0 or its size.
std::vector<std::string> LayoutOffences(const std::string& screen, const PkLayout& layout, const LayoutWindow& window,
                                        const std::vector<FieldTableEntry>& fields);
// The same for the layout named, in the window a screen opens (top, left,
// bottom, right on the screen), which must lie on the 80x25 screen; a
// layout missing from the resources is an offence.
std::vector<std::string> ScreenOffences(const PkScreenResources& res, const char* layout, int top, int left,
                                        int bottom, int right, int frame, const std::vector<FieldTableEntry>& fields);
// The offences one to a line, for a failure message.
std::string OffenceLines(const std::vector<std::string>& offences);
