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

}  // namespace pgtest
