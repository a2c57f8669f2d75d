// Writing a whole file so that it is never lost: the bytes go to a work
// file beside it, which then takes its place in one step.
#pragma once
#include <string>

// 0, or the system's error number (the file is then as it was and no work
// file is left).
int FileWriteReplace(const char* path, const std::string& bytes);
