// The form variables dictionary's source text (resources/dictionary/
// wzorvar.dict, format described at its top): read once by zorrc to build
// WZORVAR.DB and by the table generator for the program's own copy, so the
// two come from one reading of one file.
#pragma once
#include <string>
#include <vector>

#include "records/variable_record.h"

namespace rc {

// The entries in source order: code blank-padded to 18 and NUL, print format
// blank-padded to 18 and NUL, description NUL-terminated. 0, or 1 with a
// message ("file:line: ...") in *error; nothing is kept then.
int VariablesParse(const std::string& path, std::vector<TagVariable>* out, std::string* error);

// The names the source and the dictionary dump write for a type and a date
// format ("" for a number that has none).
const char* VariableTypeName(int type);
const char* VariableDateFormatName(int format);
const char* VariableGroupName(int group);

}  // namespace rc
