// Numbered messages: the message file WZORRSC6.DAT of the base folder, its
// record form, the reader the run-time's boxes use, and the compiler from the
// text sources under resources/messages/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "panelkit/export.h"

// ---- Record form ----------------------------------------------------------
// One record a line, 84 bytes, key 0 = (number, line), unique. Line 0 heads a
// message and is never shown (its width is the widest line's, its text the
// number of lines); lines 1, 2, ... are its text. The file ends with
// the end record (kPkMessageEndNumber, line 0), so that a reader that stops at
// the first record of another message finds the end of the last message too.
#pragma pack(push, 1)
struct PkMessageRecord {
  int16_t number;
  int16_t line;
  int16_t width;     // characters in text
  char text[78];     // NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(PkMessageRecord) == 84);
static_assert(offsetof(PkMessageRecord, line) == 2 && offsetof(PkMessageRecord, width) == 4 &&
              offsetof(PkMessageRecord, text) == 6);

inline constexpr int kPkMessageFirstNumber = 1;
inline constexpr int kPkMessageEndNumber = 32767;   // the end record's number
inline constexpr int kPkMessageMaxLineChars = 77;
inline constexpr int kPkMessageMaxLines = 31;       // what a message screen's list holds
inline constexpr const char* kPkMessageFileName = "WZORRSC6.DAT";

// Messages of the run-time's own boxes.
inline constexpr int kPkMsgContinue = 30001;      // button list of a plain message box
inline constexpr int kPkMsgOk = 30002;            // button list "OK"
inline constexpr int kPkMsgYesNo = 30003;         // button list "Yes,No"
inline constexpr int kPkMsgContinueCancel = 30004;  // button list "Continue,Cancel"
inline constexpr int kPkMsgWorking = 30005;       // title of the working box
inline constexpr int kPkMsgNoMessage = 30006;     // "Message %d is not in the message file."
// A value its field refuses on being left: the cursor stays and one of these says why.
inline constexpr int kPkMsgBadDate = 13;          // an impossible date
inline constexpr int kPkMsgNumberTooLarge = 485;  // more digits than the field holds
inline constexpr int kPkMsgNotANumber = 487;      // letters, a malformed number, a minus where none is taken

// ---- Resource folder ----------------------------------------------------------
// The folder of the resource files (WZORRSC1..6.DAT). Default: ZOR4BASE beside
// the panelkit library. Null or empty restores the default.
PANELKIT_EXPORT void PkResourceFolderSet(const char* base);
PANELKIT_EXPORT std::string PkResourceFolder();

// ---- Reading ----------------------------------------------------------------
// The lines of message `number` (line 0 not included). 0 when read; otherwise
// the record-manager status: that of opening the message file, 4 when there is
// no such message, or the status of a failed read. lines is cleared first.
PANELKIT_EXPORT int PkMessageRead(int number, std::vector<std::string>* lines);
// Why the last PkMessageRead of this thread failed, naming the message and the
// file ("" after a success).
PANELKIT_EXPORT const char* PkMessageLastError();

// ---- Compiling ------------------------------------------------------------------
// Source format (plain text, ASCII; one or more files):
//   # a comment line; blank lines are ignored
//   message 611                  starts message 611 (1 to 32766)
//   > The record was not found.  a line of the message: the text after "> "
//   >                            an empty line
// A line's text is taken as it stands (blanks kept, '#' included); \\ is a
// backslash and \xNN the byte NN. At most 77 characters a line and 31 lines a
// message; every message has at least one line; numbers are unique.
struct PkMessageSource {
  int number = 0;
  std::vector<std::string> lines;
  std::string file;  // where it was defined
  int lineNo = 0;
};

// Parses one source text (name is used in errors). On an error returns false
// and *error is "name:line: what is wrong".
PANELKIT_EXPORT bool PkMessageParse(const std::string& text, const std::string& name, std::vector<PkMessageSource>* out,
                                    std::string* error);
// Reads and parses source files; duplicates across files are errors too.
PANELKIT_EXPORT bool PkMessageParseFiles(const std::vector<std::string>& files, std::vector<PkMessageSource>* out,
                                         std::string* error);
// Writes the message file at path (replaced when it exists). 0, or the
// record-manager status of the step that failed (the file is then removed).
PANELKIT_EXPORT int PkMessageFileWrite(const char* path, const std::vector<PkMessageSource>& messages,
                                       std::string* error);
