// ctfolder FOLDER [COMPANY]: makes a time-billing folder holding a few
// clients, users, activities and fund accounts, for trying the substitute
// link as a user would. A folder already holding one is never made over.
// With COMPANY, the company folder gets an active company link to FOLDER,
// which switches the link on for that company.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tbstore.h"
#include "timelink_work.h"

namespace {

// The company link "Time billing" to the folder becomes the active one.
int Link(const std::string& company, const std::string& folder) {
  constexpr size_t kNameAt = 1, kFolderAt = 20, kFolderSize = 40;
  if (folder.size() > kFolderSize) {
    std::fprintf(stderr, "ctfolder: %s: a linked folder takes at most 40 characters\n", folder.c_str());
    return 1;
  }
  char link[timelink::kCompanyLinkSize] = {};
  link[0] = 'N';
  std::memcpy(link + kNameAt, "Time billing", 12);
  std::memset(link + kFolderAt, ' ', kFolderSize);
  std::memcpy(link + kFolderAt, folder.data(), folder.size());
  if (int32_t st = timelink::CLDbConnect(3, company.c_str(), company.c_str(), 0)) {
    std::fprintf(stderr, "ctfolder: %s: the company links cannot be opened (%d)\n", company.c_str(), st);
    return 1;
  }
  timelink::CLDbModifyCID(4, link);  // a link of that name is replaced
  int32_t st = timelink::CLDbModifyCID(2, link);
  if (st == 0) st = timelink::CLDbChangeActiveCID(link);
  timelink::CLDbDisconnect(3, 0);
  if (st) {
    std::fprintf(stderr, "ctfolder: %s: the company link was not written (%d)\n", company.c_str(), st);
    return 1;
  }
  std::printf("ctfolder: %s is linked to %s\n", company.c_str(), folder.c_str());
  return 0;
}

// What this run made, taken back unless the run ends whole: the folder when
// it was made here, else the database made in it.
class Made {
 public:
  Made(std::string folder, bool folderMade) : folder_(std::move(folder)), folderMade_(folderMade) {}
  ~Made() {
    if (kept_) return;
    std::error_code ec;
    if (folderMade_) {
      std::filesystem::remove_all(folder_, ec);
    } else if (databaseMade_) {
      for (const char* end : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(std::filesystem::path(folder_) / (std::string(tbstore::kFileName) + end), ec);
    }
  }
  void DatabaseMade() { databaseMade_ = true; }
  void Keep() { kept_ = true; }

 private:
  std::string folder_;
  bool folderMade_;
  bool databaseMade_ = false;
  bool kept_ = false;
};

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 3 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: ctfolder FOLDER [COMPANY]\n");
    return 2;
  }
  std::error_code ec;
  // The company is checked before anything is made: a link that cannot be
  // written would leave a folder every later run refuses.
  if (argc == 3 && !std::filesystem::is_directory(argv[2], ec)) {
    std::fprintf(stderr, "ctfolder: %s: no such company folder; nothing was made\n", argv[2]);
    return 1;
  }
  const bool existed = std::filesystem::exists(argv[1], ec);
  std::filesystem::create_directories(argv[1], ec);
  const std::string folder = ec ? argv[1] : std::filesystem::absolute(argv[1], ec).lexically_normal().string();
  if (ec) {
    std::fprintf(stderr, "ctfolder: %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  if (tbstore::Exists(folder)) {
    std::fprintf(stderr, "ctfolder: %s already holds a time-billing database\n", folder.c_str());
    return 1;
  }
  Made made(folder, !existed);
  made.DatabaseMade();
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
  if (argc == 3 && Link(argv[2], folder) != 0) return 1;
  made.Keep();
  std::printf("ctfolder: a time-billing database with 3 clients, 2 users and 3 activities is in %s\n",
              folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
