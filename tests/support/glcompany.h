// A company with the ledger on line: chart of accounts, interface accounts,
// customers and vendors, and the cash, receivables, payables and invoice
// files; a front end that closes every message box and keeps what it showed.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiles.h"
#include "core/syspref.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace gltest {

// An account number in its stored form, as a ledger line carries it.
inline std::string Acct(const char* typed) {
  char out[kAcctNumberChars + 1];
  return AcctNumberPut(out, typed);
}

using Recorder = EscRecorder;

std::string Pad(const char* text, int width = 10);

struct Line {
  std::string account;
  char side;
  double amount;
  bool operator==(const Line& o) const {
    return account == o.account && side == o.side && std::abs(amount - o.amount) < 0.005;
  }
};
std::ostream& operator<<(std::ostream& os, const Line& l);

class GLCompany : public company::CompanyFolder {
 protected:
  void SetUp() override;
  // Ends with the books check unless the test planted a fault.
  void TearDown() override;
  bool skipBooks_ = false;  // set where the test says which planted record the books disagree with

  // The on-line ledger option ('Y' or 'N') typed on System Preferences.
  static void SetOnLineOption(char flag);
  // A party typed on its screen by a supervisor (tax T0, terms N30, the
  // vendor's second account when given) on the control account; none: on the
  // interface account, then blanked as only an older file brings it.
  void Party(int file, const char* code, const char* account, const char* second = "");

  static TagCashHeader Cash(const char* number, char mode, char payee, char source, const char* party,
                            double amount, double discount);
  static TagCashDetail CashLine(const TagCashHeader& h, int16_t n, const char* account, double amount);
  // An invoice to party of 15 March with one line of service S1 at the
  // amount, typed on the document window and saved (the number the counter
  // gives next, raised to number first); in glcompany_invoice.cpp: only
  // programs that link the document window call it.
  TagBiPoHeader Invoice(const char* number, const char* party, double amount);
  // The same on file as an older file brings one to a party of a blank
  // control account (the window refuses to save it on line): one product
  // line, its line on file.
  TagBiPoHeader OlderFileInvoice(const char* number, const char* party, double amount);

  // Lines of a GL transaction in the order written.
  std::vector<Line> GLLines(const TagGLHeader& header);

  Recorder recorder_;
};

}  // namespace gltest
