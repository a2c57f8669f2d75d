// The security function-table builder: from a text list of functions it
// writes the program-wide table ZORGEN2.DB (the right each function is and
// the menu command it guards) and the header function.h with one
// "#define  _SEC_" line per function. The resource compiler runs the same
// code with explicit paths (zorrc security).
//
// List lines: name, function number (1..500), menu constant of the menu
// header (a text beginning with '0', or blank, for none), five numbers.
// "{START}" lines are headings, "{END}" ends the list; blank lines and lines
// with a blank name are skipped, as is a number outside 0..500 (0 is kept
// with rights index 0).
//
// Both outputs are written under work names and put in place only when the
// whole list went in: a failure leaves the previous table and header as
// they were.
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"

struct SecBuildPaths {
  const char* source;      // the function list
  const char* menuHeader;  // "#define NAME VALUE" lines
  const char* header;      // function.h to write
  const char* table;       // ZORGEN2.DB to write (full path)
  const char* keyDefs;     // the key definitions WZORIDX.DB; null: data file 90
};

// Messages 1 and 1491 go here instead of the screen when given; detail names
// the file concerned (may be null).
using SecMessageHook = void (*)(int number, const char* detail);

inline constexpr int kMsgSecTextFile = 1491;

// Relative to the current folder: "security/function.dat", "inc/zormenu.h"
// and "security/function.h"; ZORGEN2.DB in the base folder. 0 when the list
// was processed to its end; 1 when a record could not be inserted; the
// status of a failed creation or open of the table; -1 when a text file or
// the key definitions cannot be opened, or an output cannot be put in place.
int SecFunctionsBuild();
ZORBASE_API int SecFunctionsBuildAt(const SecBuildPaths& paths, SecMessageHook hook = nullptr);

// The value of the first "#define" of the header whose name begins with name
// (without regard to case, over name's length); 0 for a name beginning with
// '0', a blank name, or none found. A header that cannot be read gives 0
// after message 1491.
int16_t SecMenuCommandOf(const char* menuHeader, const char* name, SecMessageHook hook = nullptr);

// The header line of a function: "#define  _SEC_", the symbol padded to 40,
// four blanks and the number. The symbol is the name trimmed, upper-cased,
// with blanks, '(', ')', '.' and '\'' made '_'.
std::string SecDefineLine(const char* name, int number);
