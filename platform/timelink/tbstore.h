// The substitute's time-billing database: one folder holding TIMEBILL.db
// (SQLite) with the clients, users and activities (code and name), the fund
// accounts of each client, the rights the user holds, and the slips posted.
// Both substitute libraries use it: the link library opens the folder, the
// database library reads its tables through the handle the link hands out.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace tbstore {

inline constexpr const char* kFileName = "TIMEBILL.db";
// Table numbers of the time-billing database.
inline constexpr int16_t kUsers = 21, kClients = 22, kActivities = 25, kFunds = 47;
// Field numbers: code and full name; a fund account's client id.
// A fund account's code is its field 102.
inline constexpr int16_t kFieldCode = 101, kFieldFund = 102, kFieldName = 103, kFieldClient = 104;
inline constexpr size_t kCodeWidth = 30, kNameWidth = 60;

// The handle a database is known by outside: its folder.
struct Database {
  uint32_t mark;
  std::string folder;
};
inline constexpr uint32_t kDatabaseMark = 0x54424442;
inline bool Valid(const void* p) { return p && static_cast<const Database*>(p)->mark == kDatabaseMark; }

struct Row {
  int32_t id = 0;
  std::string code, name;
  int32_t client = 0;  // fund accounts: the client's id
};

bool Exists(const std::string& folder);
// Makes the database in the folder (the folder must exist), holding every
// right. 0 when made or already there.
int Create(const std::string& folder);
// A client, user or activity; 0 when added, 1 when the code is taken or the
// database cannot be written.
int Add(const std::string& folder, int16_t table, const std::string& code, const std::string& name);
int AddFund(const std::string& folder, const std::string& client, const std::string& account, const std::string& name);
// Every row of a table in code order; false when it cannot be read.
bool Rows(const std::string& folder, int16_t table, std::vector<Row>* rows);
// The id of a code in a table, -1 when it has none.
int32_t IdOf(const std::string& folder, int16_t table, const std::string& code);
bool FundExists(const std::string& folder, const std::string& client, const std::string& account);
bool RightHeld(const std::string& folder, int16_t right);
// A slip or withdrawal posted: its kind and record, kept as they came.
int SlipStore(const std::string& folder, char kind, const void* record, size_t size);
// The last error's text, empty when none.
const std::string& LastError();

}  // namespace tbstore
