// Screen resources: named screen layouts, numbered field definitions,
// numbered texts, numbered text lists and named texts. They are written as
// text under resources/screens/ and compiled by `zorrc screens` into the
// record-manager files of the resource folder (PkResourceFolder of
// panelkit/messages.h), where the run-time reads them by name or number.
//
// Source format (one or more files; '#' starts a comment line; words are
// separated by blanks; "text" may hold \" \\ and \xNN):
//   screen RSEditAccount " Chart of Accounts " help=8010
//                                                   a layout, its title and its help topic
//     text 1 2 "Account:"                           a label at row, column
//     box 2 1 6 60 single                           a frame: top left bottom right, single|double
//     field 1 1 10                                  where field 1 goes when its table says 0,0
//     column 4 1 12 12                              grid-area column 4: row below the grid row
//                                                   (0 or 1), column and width in the area
//   end
//   fields 120                                      a numbered field definition
//     field 1 1 10 "%-10sC" help=34 options=16 mode=0 choices="No,Yes"
//   end
//   text 588 "Product History"                      a numbered text (at most 64 characters)
//   list 401                                        a numbered text list
//     "First entry"
//   end
//   name RSMsgUpdatingOnlineGL "Updating the on-line general ledger"   a named text
// Rows and columns count inside the window (0 is the frame). Names are
// matched without regard to case and hold at most 31 characters.
//
// Files and records: every file holds 1024-byte records keyed by the
// resource's name (32 bytes, NUL-padded, case-insensitive) and a chunk number
// (int16); a resource longer than one record's text continues in the next
// chunks. WZORRSC1.DAT layouts, WZORRSC2.DAT field definitions (name: the
// number in decimal), WZORRSC3.DAT numbered texts, WZORRSC4.DAT text lists,
// WZORRSC5.DAT named texts. A record's text is the resource in the source form
// above (texts and lists: their lines).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "panelkit/export.h"
#include "panelkit/panelkit.h"

#pragma pack(push, 1)
struct PkResourceRecord {
  char name[32];
  int16_t chunk;
  int16_t length;  // bytes of text used
  char text[988];
};
#pragma pack(pop)
static_assert(sizeof(PkResourceRecord) == 1024);
static_assert(offsetof(PkResourceRecord, chunk) == 32 && offsetof(PkResourceRecord, text) == 36);

inline constexpr const char* kPkLayoutFile = "WZORRSC1.DAT";
inline constexpr const char* kPkFieldDefFile = "WZORRSC2.DAT";
inline constexpr const char* kPkTextFile = "WZORRSC3.DAT";
inline constexpr const char* kPkTextListFile = "WZORRSC4.DAT";
inline constexpr const char* kPkNamedTextFile = "WZORRSC5.DAT";
inline constexpr int kPkTextMaxChars = 64;

struct PkLayoutText {
  int row = 0, col = 0;
  std::string text;
};
struct PkLayoutBox {
  int top = 0, left = 0, bottom = 0, right = 0;
  int kind = 1;  // 1 single, 2 double
};
struct PkLayoutField {
  int number = 0, row = 0, col = 0;
};
struct PkLayoutColumn {
  int number = 0, row = 0, col = 0, width = 0;
};
struct PkLayout {
  std::string name;
  std::string title;
  int help = 0;  // the screen's help topic, 0 none
  std::vector<PkLayoutText> texts;
  std::vector<PkLayoutBox> boxes;
  std::vector<PkLayoutField> fields;
  std::vector<PkLayoutColumn> columns;  // of the window's grid areas (PkAreaDefine)
};
struct PkFieldDef {
  int number = 0, row = 0, col = 0;
  std::string format;
  std::string choices;  // without the marker byte
  int help = 0, options = 0, mode = 0;
};
struct PkScreenResources {
  std::map<std::string, PkLayout> layouts;            // by upper-case name
  std::map<int, std::vector<PkFieldDef>> fieldDefs;
  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> lists;
  std::map<std::string, std::string> named;           // by upper-case name
};

// Parses source text into res (adding to what it holds). false with
// "file:line: what is wrong" in *error; a name defined twice is an error.
PANELKIT_EXPORT bool PkScreenSourceParse(const std::string& text, const std::string& file, PkScreenResources* res,
                                         std::string* error);
// Writes the five files into folder (each replaced). 0, or the record-manager
// status of the failing step with *error naming the file.
PANELKIT_EXPORT int PkScreenResourcesWrite(const PkScreenResources& res, const char* folder, std::string* error);
// The source form of one resource, as a record's text holds it.
PANELKIT_EXPORT std::string PkLayoutSource(const PkLayout& layout);

// Makes resources known to the run-time without files (a program's own
// screens, tests); they come before the files.
PANELKIT_EXPORT void PkScreenResourcesAdd(const PkScreenResources& res);
// Forgets what was read from the files (after they were rebuilt).
PANELKIT_EXPORT void PkScreenResourcesReset();

// Reading by the run-time. A missing resource sets PkLastError naming it.
PANELKIT_EXPORT bool PkLayoutGet(const char* name, PkLayout* out);
// Named text (a message resource name such as "RSMsgUpdatingOnlineGL"). 0 found.
PANELKIT_EXPORT int PkResourceTextGet(const char* name, char* out, int size);
// Numbered text, at most 64 characters. 0 found.
PANELKIT_EXPORT int PkTextGet(int number, char* out, int size);
// Entry `index` (1-based) of a numbered text list. 0 found.
PANELKIT_EXPORT int PkTextListGet(int list, int index, char* out, int size);
PANELKIT_EXPORT int PkTextListCount(int list);  // -1 when there is no such list
// Fills a field table from a numbered field definition; buffer holds `bytes`
// bytes (an end entry included). 0 filled, with the number of fields in
// *count; -1 missing; -2 no room.
PANELKIT_EXPORT int PkFieldTableSetup(FieldTableEntry* buffer, int definition, int bytes, int* count);
