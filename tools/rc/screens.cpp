// zorrc screens SOURCE... FOLDER: screen layouts, field definitions and texts
// into the resource files WZORRSC1..5.DAT of FOLDER.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panelkit/resources.h"
#include "rc.h"

namespace {

int CompileScreens(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "zorrc screens: need at least one source and the output folder\n");
    return 2;
  }
  PkScreenResources res;
  std::string error;
  // Every source is checked before a file is touched.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    std::ifstream in(args[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "zorrc screens: cannot read %s\n", args[i].c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!PkScreenSourceParse(text.str(), args[i], &res, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (PkScreenResourcesWrite(res, args.back().c_str(), &error) != 0) {
    std::fprintf(stderr, "zorrc screens: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

const bool kRegistered =
    rc::Register({"screens", "SOURCE.scr... FOLDER   screen layouts and texts into WZORRSC1..5.DAT", &CompileScreens});

}  // namespace
