// A numbered message that names what it is about: @1, @2, ... of its lines
// are replaced by the values given, in order.
#pragma once
#include <string>
#include <vector>

#include "core/export.h"

// As MsgShow.
ZORBASE_API int MsgShowNamed(int number, int help, const std::vector<std::string>& values);

// line with its marks @1 to @9 replaced by the values given, left to right:
// a mark inside a value put in stays as it is, and a mark without a value
// too.
ZORBASE_API std::string MsgMarksFilled(std::string line, const std::vector<std::string>& values);
