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

#include "builders.h"
#include "company.h"
#include "core/datafiles.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/journal.h"
#include "processes.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "screens.h"

namespace ledgertest {

using Recorder = EscRecorder;
using testproc::InProcesses;

std::string Pad(const char* number);

class LedgerFolder : public company::CompanyFolder {
 protected:
  void SetUp() override;
  void TearDown() override;
  void OpenAll();
  void CloseAll();

  // An account below parent (empty: level 1) of the given type and class.
  TagAccount Account(const char* number, const char* parent, char level, uint8_t type, char cls = 'D',
                     char active = 'A') {
    return build::Account(number, parent, level, type, cls, active);
  }
  void Insert(TagAccount a);
  void Add(const char* number, const char* parent, char level, uint8_t type, char cls = 'D', char active = 'A') {
    Insert(Account(number, parent, level, type, cls, active));
  }
  // Level 1 "1000", level 2 "1100", level 3 detail "1110", all of one type.
  void Chain(uint8_t type, const char* top = "1000", const char* mid = "1100", const char* leaf = "1110");
  TagAccount Get(const char* number);
  void Put(const TagAccount& a);

  FileHandle acct_, jrnl_, lines_, headers_;
  Recorder recorder_;
};

}  // namespace ledgertest
