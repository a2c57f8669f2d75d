// The About box: the pages "General" (the product, the company's database,
// the computer and its resources) and "Version Detail" (the program files'
// versions) in one window; PgDn, PgUp, Tab and the arrows turn the page.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/gnrl.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/version.h"
#include "panelkit/boxes.h"
#include "panelkit/resources.h"
#include "panelkit/sysquery.h"
#include "panelkit/text.h"
#include "records/companypref_record.h"

namespace {

// The index is the page number used everywhere below. Run turns the page with 1 - page, which
// holds only for two pages.
constexpr const char* kPages[2] = {"GENERAL", "FILEINFO"};
constexpr int kRows = 23, kColumns = 71;
// The columns inside the frame: 71 - 2 = 69.
constexpr int kInner = kColumns - 2;
constexpr int kValueWidth = 15;    // memory and disk figures
constexpr int kListWidth = 65;     // the file list inside its box
// Layout fields are numbered from the control ids.
constexpr int kControlBase = 999;

// A resource that cannot be read gives an empty string, so its line stays blank and the window
// still opens.
std::string NamedText(const char* name) {
  char text[256];
  return PkResourceTextGet(name, text, sizeof text) == 0 ? std::string(text) : std::string();
}

// The buffer has one byte more than the field, for a folder that fills the field to its last
// character.
std::string FolderText(const char* field) {
  char text[kFolderSize + 1];
  PkTextFromField(text, field, kFolderSize);
  return text;
}

std::string Size(double bytes) {
  char text[48];
  VersionSizeText(bytes, text, sizeof text);
  return text;
}

// What the General page shows, gathered before it is drawn.
struct GeneralFacts {
  // General pairs these by index with its own list of controls, so both must keep the same order.
  std::string lines[5];  // controls 1000, 1001, 1002, 1004, 1005
  std::string company, path, engine, processor, system;
  std::string memoryTotal, memoryFree, pagingTotal, pagingFree, diskTotal, diskFree;
};

// A source that fails leaves its strings empty and the rest is still gathered. A message box may
// come up here, so Run calls this before it opens the window.
GeneralFacts Gather() {
  GeneralFacts f;
  const SharedState* st = SharedStateGet();
  f.path = FolderText(st->companyFolder);
  // With no company folder set there is no record to read: the name stays empty and no message
  // appears.
  if (!PkTextIsBlank(f.path.c_str())) {
    CompanyRec company{};
    if (GnrlRecordRead(sizeof company, kPrefKeyCompany, &company) != 0) {
      // A failed read may have left part of a record behind; zeros make the name below come out
      // empty.
      std::memset(&company, 0, sizeof company);
      PkMessageBox({NamedText("RSAboutNoCompany")}, nullptr, 0, kPkBoxPlain, nullptr);
    }
    char name[sizeof company.address.name + 1];
    PkTextFromField(name, company.address.name, sizeof company.address.name);
    f.company = name;
  }
  char text[kVersionTextSize];
  VersionGetText(text);
  std::string product = PkAppTitle() && PkAppTitle()[0] ? PkAppTitle() : NamedText("RSAboutProduct");
  f.lines[0] = product;
  f.lines[1] = text;
  f.lines[2] = NamedText("RSAboutNotice");
  f.lines[3] = NamedText("RSAboutEngine1");
  f.lines[4] = NamedText("RSAboutEngine2");
  char engine[kEngineTextSize];
  EngineVersionText(engine);
  f.engine = engine;
  f.processor = PkProcessorName();
  f.system = PkSystemName();
  PkMemoryStatus memory;
  if (PkMemoryStatusGet(&memory) == 0) {
    f.memoryTotal = Size(memory.physicalTotal);
    f.memoryFree = Size(memory.physicalFree);
    f.pagingTotal = Size(memory.pagingTotal);
    f.pagingFree = Size(memory.pagingFree);
  }
  // Without a company folder the disk figures are taken for the program folder.
  std::string disk = PkTextIsBlank(f.path.c_str()) ? FolderText(st->programFolder) : f.path;
  double total = 0, available = 0;
  if (PkDiskSpace(disk.c_str(), &total, &available) == 0) {
    f.diskTotal = Size(total);
    f.diskFree = Size(available);
  }
  return f;
}

class AboutWindow {
 public:
  int Run();

 private:
  bool ShowPage(int page);
  void Write(int control, const std::string& text, int width, bool right = false);
  void Centre(int control, const std::string& text);
  void General();
  void FileInfo();

  PkWindowBlock window_{};
  std::string caption_;
  std::string titles_[2];
  PkLayout layout_;
  GeneralFacts facts_;
};

// Draws the text at every field of layout_ that has the control's number; a control the layout
// lacks draws nothing. The room is the smaller of width and the columns left inside the frame, so
// a right-aligned figure of 6 characters in a room of 15 gets 9 blanks in front.
void AboutWindow::Write(int control, const std::string& text, int width, bool right) {
  for (const PkLayoutField& f : layout_.fields) {
    if (f.number != control - kControlBase) continue;
    int room = std::min(width, kInner - f.col);
    std::string shown = PkTextShorten(text, static_cast<size_t>(std::max(room, 0)));
    if (right) shown.insert(0, static_cast<size_t>(std::max(0, room - static_cast<int>(shown.size()))), ' ');
    PkWindowWrite(&window_, f.row, f.col, -1, shown.c_str());
  }
}

// Centres the text on the control's row across the page.
void AboutWindow::Centre(int control, const std::string& text) {
  for (const PkLayoutField& f : layout_.fields) {
    if (f.number != control - kControlBase) continue;
    std::string shown = PkTextShorten(text, kInner);
    // Column 1 is the first inside the frame: a text of 9 characters starts at 1 + (69 - 9) / 2 =
    // 31.
    PkWindowWrite(&window_, f.row, 1 + (kInner - static_cast<int>(shown.size())) / 2, -1, shown.c_str());
  }
}

void AboutWindow::General() {
  const int lineControls[5] = {1000, 1001, 1002, 1004, 1005};
  for (int i = 0; i < 5; ++i) Centre(lineControls[i], facts_.lines[i]);
  Write(1006, facts_.company, 48);
  Write(1007, facts_.path, 48);
  Write(1008, facts_.engine, 48);
  Write(1009, facts_.processor, 48);
  Write(1010, facts_.system, 48);
  Write(1011, facts_.memoryTotal, kValueWidth, true);
  Write(1017, facts_.memoryFree, kValueWidth, true);
  Write(1015, facts_.pagingTotal, kValueWidth, true);
  Write(1016, facts_.pagingFree, kValueWidth, true);
  Write(1012, facts_.diskTotal, kValueWidth, true);
  Write(1014, facts_.diskFree, kValueWidth, true);
}

// Control numbers belong to the page's own layout: 1000 is the centred product name on the General
// page, but the top left of the file list here.
void AboutWindow::FileInfo() {
  char version[kVersionTextSize];
  VersionGetText(version);
  Centre(1001, version);
  char newest[kVersionFileNameSize] = {};
  bool known = FileVersionNewest(nullptr, nullptr, nullptr, nullptr, newest);
  // 65 * 60 / 100 gives 39 columns to the name and leaves 26 to the version, which together fill
  // row up to its terminator.
  const int nameWidth = kListWidth * 60 / 100;
  const int versionWidth = kListWidth - nameWidth;
  char row[kListWidth + 1];
  std::snprintf(row, sizeof row, "%-*s%-*s", nameWidth, "File Name", versionWidth, "File Version");
  Write(1000, row, kListWidth);
  int line = 1;
  for (const PkLayoutField& f : layout_.fields) {
    if (f.number != 1000 - kControlBase) continue;
    for (int i = 0; i < kProgramFileCount; ++i) {
      int v[4];
      const char* name = ProgramFileName(i);
      if (!FileVersionGet(name, &v[0], &v[1], &v[2], &v[3])) continue;  // files without a version are not listed
      std::string shown = name;
      // The star marks the newest file, but no file gets one when the newest is the first program
      // file.
      if (known && i > 0 && strcasecmp(newest, name) == 0 && strcasecmp(newest, ProgramFileName(0)) != 0)
        shown += " *";
      char text[32];
      std::snprintf(text, sizeof text, "%02d.%02d.%02d.%03d", v[0], v[1], v[2], v[3]);
      std::snprintf(row, sizeof row, "%-*.*s%-*.*s", nameWidth, nameWidth, shown.c_str(), versionWidth, versionWidth,
                    text);
      PkWindowWrite(&window_, f.row + line++, f.col, -1, row);
    }
  }
}

// Loads the page's layout into layout_ before anything is drawn, because Write and Centre look
// their controls up there. False means that the page could not be prepared.
bool AboutWindow::ShowPage(int page) {
  std::snprintf(window_.resource, sizeof window_.resource, "%s", kPages[page]);
  if (PkWindowPrepare(&window_) != 0 || !PkLayoutGet(kPages[page], &layout_)) return false;
  // The tabs: the page shown stands out.
  int col = 2;
  for (int p = 0; p < 2; ++p) {
    std::string tab = " " + titles_[p] + " ";
    PkWindowWrite(&window_, 1, col, p == page ? window_.colors[kPkColorCurrent] : -1, tab.c_str());
    // One column stays free between tabs: a tab of 9 characters at column 2 puts the next one at
    // column 12.
    col += static_cast<int>(tab.size()) + 1;
  }
  if (page == 0)
    General();
  else
    FileInfo();
  return true;
}

// The facts are gathered once, so turning pages redraws the same memory and disk figures without
// measuring again. The result is 0 however the window ends.
int AboutWindow::Run() {
  const char* title = PkAppTitle();
  caption_ = title && title[0] ? std::string(" About ") + title + " " : std::string(" About ");
  for (int p = 0; p < 2; ++p) {
    PkLayout layout;
    // A page whose layout cannot be read shows its resource name as the tab's title.
    titles_[p] = PkLayoutGet(kPages[p], &layout) ? layout.title : kPages[p];
  }
  facts_ = Gather();
  const uint8_t colors[5] = {0x70, 0x70, 0x1F, 0x74, 0x70};
  std::memcpy(window_.colors, colors, sizeof colors);
  int top = (kPkScreenRows - kRows) / 2, left = (kPkScreenColumns - kColumns) / 2;
  if (PkWindowOpen(&window_, top, left, top + kRows - 1, left + kColumns - 1, kPkFrameDouble, 1, 32,
                   caption_.c_str()) != 0)
    return 0;
  int page = 0;
  if (!ShowPage(page)) {
    PkWindowClose(&window_);
    return 0;
  }
  for (;;) {
    PkCursorSet(0, 0, false);
    PkScreenFlush();
    int32_t key = PkKeyRead();
    // kPkKeyNone ends the loop too; otherwise a keyboard that delivers nothing would keep it
    // spinning.
    if (key == kPkKeyNone || key == kPkKeyEsc || key == kPkKeyEnter || key == kPkKeyF10) break;
    if (key == kPkKeyPgDn || key == kPkKeyPgUp || key == kPkKeyTab || key == kPkKeyShiftTab ||
        key == kPkKeyLeft || key == kPkKeyRight) {
      page = 1 - page;
      ShowPage(page);
    }
  }
  PkWindowClose(&window_);
  return 0;
}

// The form is not needed, so the same routine serves every screen.
int32_t VersionKey(TagForm*) {
  Version();
  return kPkStay;
}

// Shift+F10 of every screen's standard keys.
[[maybe_unused]] const PkRoutine g_previousShiftF10 = ScreenKeyRoutineSet(kPkKeyShiftF10, VersionKey);

}  // namespace

int Version() {
  AboutWindow about;
  return about.Run();
}
