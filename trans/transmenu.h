// The Transactions-menu library's entry: registration and dispatcher.
#pragma once
#include "export.h"

ZOR2_API bool TransMenuRegister();
ZOR2_API int TransMenuDispatch(const char* params);
