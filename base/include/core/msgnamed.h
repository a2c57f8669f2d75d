// A numbered message that names what it is about: @1, @2, ... of its lines
// are replaced by the values given, in order.
#pragma once
#include <string>
#include <vector>

#include "core/export.h"

// As MsgShow.
ZORBASE_API int MsgShowNamed(int number, int help, const std::vector<std::string>& values);
