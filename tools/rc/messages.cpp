// zorrc messages SOURCE... OUTPUT: numbered messages into the message file.
#include <cstdio>
#include <string>
#include <vector>

#include "panelkit/messages.h"
#include "rc.h"

namespace {

int CompileMessages(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "zorrc messages: need at least one source and the output file\n");
    return 2;
  }
  const std::vector<std::string> sources(args.begin(), args.end() - 1);
  const std::string& output = args.back();
  std::vector<PkMessageSource> messages;
  std::string error;
  // Sources are checked completely before the output is touched.
  if (!PkMessageParseFiles(sources, &messages, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (PkMessageFileWrite(output.c_str(), messages, &error) != 0) {
    std::fprintf(stderr, "zorrc messages: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

const bool kRegistered = rc::Register({"messages", "SOURCE.msg... OUTPUT   numbered messages into WZORRSC6.DAT", &CompileMessages});

}  // namespace
