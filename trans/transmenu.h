// The Transactions-menu library's entry: registration and dispatcher.
#pragma once

bool TransMenuRegister();
int TransMenuDispatch(const char* params);
