// How the program names a record-manager failure to the user.
#pragma once
#include <string>

// "record manager status 12: The file was not found.", as the screen holds
// text; the number alone when the message file cannot tell more.
std::string RecordManagerStatusText(int status);
