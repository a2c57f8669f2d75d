// The company folder the program opens: made ready before the main window
// takes it.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct CompanyReady {
  bool ok = false;
  // What to tell the user (a new company, completed files, or what failed),
  // as the screen holds text (CP437).
  std::vector<std::string> message;
};

// Puts a yes-or-no question (its lines) to the user; true for yes.
using CompanyAsk = std::function<bool(const std::vector<std::string>& lines)>;

// Makes a missing folder and sets up a company in it, as in a folder that
// holds nothing yet. A company with files missing gets them, and a folder
// that holds other files gets a company, only when ask says yes: the
// question names the folder and the missing files.
CompanyReady CompanyPrepare(const std::string& folder, const CompanyAsk& ask);

// "record manager status 12: The file was not found.", as the screen holds
// text; the number alone when the message file cannot tell more.
std::string RecordManagerStatusText(int status);
