// The File-menu library's entry: registration and dispatcher.
#pragma once
#include "export.h"

ZOR1_API bool FileMenuRegister();
ZOR1_API int FileMenuDispatch(const char* params);
