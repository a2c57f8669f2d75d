// A company folder with the chart of accounts, the journal files and the
// code files, a front end that notes every message box shown and closes it,
// and small helpers to make and read accounts.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/acctutil.h"
#include "posting/glrecords.h"
#include "posting/journal.h"
#include "records/account_record.h"
#include "screens.h"

namespace ledgertest {

using Recorder = EscRecorder;

inline std::string Pad(const char* number) {
  char out[kAccountNumberSize];
  PkTextPadCopy(out, number, kAccountNumberSize - 1);
  return out;
}

class LedgerFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    corefiles::FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    for (int n : {kAcctFile, kJournalFile, kGLLineFile, kGLHeaderFile, kFileGnrl, kTaxFile, kBillingCodeFile,
                  kPurchaseCodeFile})
      ASSERT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n;
    OpenAll();
  }
  void TearDown() override {
    CloseAll();
    corefiles::FolderTest::TearDown();
  }
  void OpenAll() {
    ASSERT_EQ(NxOpen(&acct_, FilePath(kAcctFile), 0), 0);
    ASSERT_EQ(NxOpen(&jrnl_, FilePath(kJournalFile), 0), 0);
    ASSERT_EQ(NxOpen(&lines_, FilePath(kGLLineFile), 0), 0);
    ASSERT_EQ(NxOpen(&headers_, FilePath(kGLHeaderFile), 0), 0);
  }
  void CloseAll() {
    for (int16_t* h : {&acct_, &jrnl_, &lines_, &headers_}) {
      if (*h) NxClose(*h);
      *h = 0;
    }
  }

  // An account below parent (empty: level 1) of the given type and class.
  TagAccount Account(const char* number, const char* parent, char level, uint8_t type, char cls = 'D',
                     char active = 'A') {
    TagAccount a;
    AcctInitRecord(&a);
    PkTextPadCopy(a.accountNumber, number, 10);
    if (*parent) PkTextPadCopy(a.parentNumber, parent, 10);
    std::strcpy(a.description, number);
    a.level = level;
    a.accountType = type;
    AcctTypeName(a.typeName, type);
    a.accountClass = cls;
    a.activeFlag = active;
    return a;
  }
  void Insert(TagAccount a) { ASSERT_EQ(NxWrite(nx::kOpInsert, acct_, nullptr, &a, sizeof a), 0); }
  void Add(const char* number, const char* parent, char level, uint8_t type, char cls = 'D', char active = 'A') {
    Insert(Account(number, parent, level, type, cls, active));
  }
  // Level 1 "1000", level 2 "1100", level 3 detail "1110", all of one type.
  void Chain(uint8_t type, const char* top = "1000", const char* mid = "1100", const char* leaf = "1110") {
    Add(top, "", '1', type, 'G');
    Add(mid, top, '2', type, 'G');
    Add(leaf, mid, '3', type, 'D');
  }
  TagAccount Get(const char* number) {
    TagAccount a{};
    NxSetDefaults(acct_, 0, -1);
    char key[256] = {};
    PkTextPadCopy(key, number, 10);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, acct_, key, &a, sizeof a), 0) << number;
    return a;
  }
  void Put(const TagAccount& a) {
    TagAccount cur = Get(a.accountNumber);
    (void)cur;
    TagAccount copy = a;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, acct_, nullptr, &copy, sizeof copy), 0);
  }

  int16_t acct_ = 0, jrnl_ = 0, lines_ = 0, headers_ = 0;
  Recorder recorder_;
};

// Runs fn in n forked processes (none may inherit an open file: close them
// first); true when every one exited 0.
template <typename Fn>
bool InProcesses(int n, Fn fn) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn(i));
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace ledgertest
