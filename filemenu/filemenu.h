// The File-menu library's entry: registration and dispatcher.
#pragma once

bool FileMenuRegister();
int FileMenuDispatch(const char* params);
