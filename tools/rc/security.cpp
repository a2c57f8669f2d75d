// zorrc security SOURCE MENUHEADER KEYDEFS OUTPUT [HEADER]: builds the
// function table ZORGEN2.DB (the right each menu command needs) and the
// header of the right numbers from a text list, with the program's own
// builder (settings/secbuild.h). KEYDEFS is the compiled key definitions
// file, whose ZORGEN2.DB section gives the keys. Nothing is replaced unless
// the whole list went in.
#include <cstdio>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "rc.h"
#include "settings/secbuild.h"

namespace {

void PrintMessage(int number, const char* detail) {
  if (number == kMsgSecTextFile) std::fprintf(stderr, "zorrc security: cannot open %s\n", detail ? detail : "");
  else std::fprintf(stderr, "zorrc security: message %d\n", number);
}

void PrintReport(const DbErrorReport& r) {
  std::fprintf(stderr, "zorrc security: status %d, operation %d on %s\n", r.status, r.operation, r.path ? r.path : "");
}

int Compile(const std::vector<std::string>& args) {
  if (args.size() != 4 && args.size() != 5) {
    std::fprintf(stderr, "usage: zorrc security SOURCE MENUHEADER KEYDEFS OUTPUT [HEADER]\n");
    return 2;
  }
  // Without a header wanted it goes beside the table.
  const std::string header = args.size() == 5 ? args[4] : args[3] + ".function.h";
  DbErrorHook previous = DbErrorHookSet(&PrintReport);
  SecBuildPaths paths{args[0].c_str(), args[1].c_str(), header.c_str(), args[3].c_str(), args[2].c_str()};
  const int st = SecFunctionsBuildAt(paths, &PrintMessage);
  DbErrorHookSet(previous);
  if (st != 0) std::fprintf(stderr, "zorrc security: building %s failed (%d)\n", args[3].c_str(), st);
  return st == 0 ? 0 : 1;
}

const bool registered =
    rc::Register({"security", "SOURCE MENUHEADER KEYDEFS OUTPUT [HEADER]   the function table and its header", Compile});

}  // namespace
