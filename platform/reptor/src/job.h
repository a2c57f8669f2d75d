// Inside the engine: a job, its page model and the spool of finished pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reptor/reptor.h"

namespace rpi {

enum class ItemKind : uint8_t { kText = 1, kRule = 2, kBox = 3, kPicture = 4, kOverlay = 5 };

// One thing drawn on a page, at physical lines (block lines resolved).
struct Item {
  ItemKind kind = ItemKind::kText;
  uint8_t font = 0;
  int8_t align = -2;
  uint8_t fill = 0;
  int16_t column = 0, line = 0;    // text, picture: where; rule, box: from
  int16_t column2 = 0, line2 = 0;  // rule, box: to
  int16_t width = 0;               // text: field width; picture: width code
  int16_t height = 1;              // text: line value; rule: band; picture: lines
  int16_t style = 0;               // box
  int32_t value = 0;               // box shade, picture byte
  std::string text;                // text (CP437) or file path
};

struct FontDef {
  std::string face;
  int size = 10;  // points
  int style = 0;
  int colour = -1;
};

// Page geometry in points, and the grid the writer counts in.
struct Geometry {
  double width = 612, height = 792;  // the sheet, oriented
  double left = 0, right = 0, top = 0, bottom = 0;
  double cell = 7.2;     // points a column
  double pitchLine = 12; // points a line
  int linesPerPage = 66;
};

// Finished pages: a file created exclusively and unlinked at once; only the
// offsets stay in memory.
class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  bool Open(std::string* error);
  bool Append(const std::vector<Item>& items, std::string* error);
  bool Load(int page, std::vector<Item>* items) const;  // page from 0
  int Pages() const { return static_cast<int>(offsets_.size()); }

 private:
  int fd_ = -1;
  uint64_t end_ = 0;
  std::vector<uint64_t> offsets_;
  mutable std::vector<uint8_t> buffer_;
};

struct Job {
  int32_t handle = 0;
  uint8_t device = 0;
  std::string printer, programFolder, exportPath, title;
  int16_t paperCode = rp::kRpPaperLetter;
  int32_t customLength = 0, customWidth = 0;  // micrometres
  uint8_t orientation = 1;
  int32_t margins[4] = {0, 0, 0, 0};
  int pitch = 10;
  int lineSpacing = 0;    // lines a inch, 0 from the body font
  int bodyFont = 16;
  int currentFont = 16;
  int copies = 1;
  FontDef fonts[rp::kRpFonts];

  // The page being built.
  std::vector<Item> page;
  bool pageTouched = false;
  std::string overlay;  // the form every page from now on prints on

  // The open block: the writer's line where it began, the font of each of
  // its lines (from 1), and what was placed in it, at block lines.
  bool inBlock = false;
  int blockStart = 0;
  std::vector<int> blockFonts;
  std::vector<Item> blockItems;

  Spool spool;

  Geometry Geo() const;
  int LineValue(int font) const;
};

// Paper size in points (portrait) for a code; custom dimensions in micrometres.
void PaperSize(int code, int32_t customLength, int32_t customWidth, double* width, double* height);

// A page as text: one string a line (CP437), trailing blanks cut, empty
// lines at the end dropped.
std::vector<std::string> PageText(const std::vector<Item>& items);

// Where a text of the given length starts on the grid.
int TextStart(const Item& item, int length);

// Rendering of a whole job at op 4, by device; the result is an op-4 status.
int32_t EndJob(Job& job);

// The pager of device 0.
void Preview(Job& job);

// A message for the user: shown in a box, and kept as the last message.
void Tell(const std::string& text);
void SetLastMessage(const std::string& text);

// CP437 to UTF-8.
std::string Utf8(const std::string& cp437);

}  // namespace rpi
