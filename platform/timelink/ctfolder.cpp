// ctfolder FOLDER: makes a time-billing folder holding a few clients, users,
// activities and fund accounts, for trying the substitute link as a user
// would. The folder may exist; a time-billing database in it is kept as it
// is.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tbstore.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: ctfolder FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "ctfolder: %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  if (tbstore::Exists(folder)) {
    std::fprintf(stderr, "ctfolder: %s already holds a time-billing database\n", folder.c_str());
    return 1;
  }
  if (tbstore::Create(folder) != 0) {
    std::fprintf(stderr, "ctfolder: %s: %s\n", folder.c_str(), tbstore::LastError().c_str());
    return 1;
  }
  const struct {
    int16_t table;
    const char* code;
    const char* name;
  } codes[] = {
      {tbstore::kClients, "ACME", "Acme Supply Company"},
      {tbstore::kClients, "BARTON", "Barton and Sons"},
      {tbstore::kClients, "CORVID", "Corvid Holdings"},
      {tbstore::kUsers, "ADMIN", "Administrator"},
      {tbstore::kUsers, "JLEE", "Jordan Lee"},
      {tbstore::kActivities, "CONSULT", "Consulting"},
      {tbstore::kActivities, "TRAVEL", "Travel expenses"},
      {tbstore::kActivities, "FILING", "Filing fees"},
  };
  int failed = 0;
  for (const auto& c : codes) failed |= tbstore::Add(folder, c.table, c.code, c.name);
  failed |= tbstore::AddFund(folder, "ACME", "TRUST", "Acme trust account");
  failed |= tbstore::AddFund(folder, "BARTON", "RETAINER", "Barton retainer");
  if (failed) {
    std::fprintf(stderr, "ctfolder: %s: %s\n", folder.c_str(), tbstore::LastError().c_str());
    return 1;
  }
  std::printf("ctfolder: a time-billing database with 3 clients, 2 users and 3 activities is in %s\n",
              folder.c_str());
  return 0;
}
