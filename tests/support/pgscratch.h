// The scratch database server of the tests: the one the test run started
// (CTest fixture pgscratch), or, for a test program run alone, one of its
// own, stopped when the program ends however it ends.
#pragma once
#include <string>

namespace pgtest {

// The service name the scratch server is reached by.
inline constexpr const char* kService = "nxtest";

// Makes sure a scratch server runs and PGSERVICEFILE names its service file;
// false (with the reason in *why) when none can run here.
bool Ready(std::string* why = nullptr);
// A new empty database on the scratch server: its name, or empty.
std::string NewDatabase();
// Runs one SQL command as the server's superuser on database db; the
// server's message on failure, empty on success.
std::string Exec(const std::string& db, const std::string& sql);
// The first value of the first row of sql on database db; empty on failure
// or when there is no row.
std::string Query(const std::string& db, const std::string& sql);

// A scratch server of one test's own, to be stopped and started again while
// the test works: while it lives the service kService names it (NewDatabase
// and Exec reach it too); the shared one again after it.
class OwnServer {
 public:
  OwnServer() = default;
  ~OwnServer() { Stop(); }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  bool Start(std::string* why = nullptr);
  // Stops it at once, as a crash or a pulled cable would, and starts it
  // again as it was; true when the script succeeded.
  bool Halt();
  bool Resume();
  void Stop();

 private:
  std::string dir_, before_;
};

}  // namespace pgtest
