// The company folder the program opens: made ready before the main window
// takes it.
#pragma once
#include <string>
#include <vector>

struct CompanyReady {
  bool ok = false;
  // What to tell the user (a new company, completed files, or what failed),
  // as the screen holds text (CP437).
  std::vector<std::string> message;
};

// Creates the folder when it is missing, and the company files it lacks.
CompanyReady CompanyPrepare(const std::string& folder);
