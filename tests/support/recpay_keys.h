// A receivables or payables transaction typed and saved on its screen
// (Transactions > Receivables or Payables) as a user enters one, for fixtures
// that need invoices and memos on file. Only test programs that link the
// Transactions library include it.
#pragma once
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace recpaykeys {

// No screen posts a transaction: only the conversion of older files carries
// posted ones. Marks the stored header h names posted, in place, and reads it back into h.
inline void MarkedPosted(int file, TagRecPayHeader* h) {
  FileHandle opened = company::Opened(file);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, h->transNumber, sizeof h->transNumber);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, opened.get(), key, h, sizeof *h), 0);
  h->posted = 'Y';
  ASSERT_EQ(NxWrite(nx::kOpUpdate, opened.get(), nullptr, h, sizeof *h), 0);
}

struct Typed {
  bool receivables = true;
  const char* party = "C1";
  char type = 'I';              // the type letter typed: I invoice, C credit memo
  const char* invoice = "INV1";
  double amount = 0;
  double discount = 0;          // through the discount date
  const char* date = "030124";  // as typed, also the original date
  const char* due = "041024";
  const char* discountDate = "033124";
  const char* account = nullptr;  // the line's other side: 4000 or 6000 when none
  const char* reference = nullptr;  // blank when none
};

// Number, party, type, invoice, reference, date, (payables: the order),
// salesperson or vendor type, the original and due dates, the discount date
// and the rate that gives the discount; then the control line's amount and
// the other side on one line.
inline std::string Script(const Typed& t) {
  char money[32], rate[32];
  std::snprintf(money, sizeof money, "%.2f", t.amount);
  std::snprintf(rate, sizeof rate, "%.3f", t.amount ? t.discount * 100 / t.amount : 0);
  const std::string q = "\"";
  const std::string account = t.account ? t.account : (t.receivables ? "4000" : "6000");
  std::string s = "Enter " + q + t.party + q + " Enter " + (t.type == 'I' ? std::string() : q + t.type + q + " ") +
                  "Enter " + q + t.invoice + q + " Enter " +
                  (t.reference ? q + t.reference + q + " " : std::string()) + "Enter " + q + t.date + q + " Enter " +
                  (t.receivables ? "" : "Enter ") + "Enter " + q + t.date + q + " Enter " + q + t.due + q +
                  " Enter " + q + t.discountDate + q + " Enter " + (t.discount ? q + rate + q + " " : std::string()) +
                  "Enter ";
  // A receivables invoice or debit memo and a payables debit memo put the
  // control line on the debit side, the other line on the credit side; the
  // others (a payables credit memo charges, as an invoice does) the other
  // way round.
  const bool controlDebit = t.receivables ? t.type != 'C' : t.type == 'D';
  s += "Enter " + q + money + q + " Enter " + q + account + q + " Enter Enter " + (controlDebit ? "Enter " : "") + q +
       money + q + " F10 Esc";
  return s;
}

// Types and saves it; fails the test unless its open item was written with
// the amount.
inline void Enter(const Typed& t) {
  const int itemFile = t.receivables ? kOIFileReceivables : kOIFilePayables;
  std::vector<int32_t> before;
  for (const TagOpenInvoice& d : company::CompanyFolder::All<TagOpenInvoice>(itemFile)) before.push_back(d.recordId);
  ScreenRecorder keys(Script(t));
  SharedStateGet()->command = t.receivables ? kCmdReceivablesTransactions : kCmdPayablesTransactions;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  const std::vector<TagOpenInvoice> items = company::CompanyFolder::All<TagOpenInvoice>(itemFile, kOIKeyRecordId);
  ASSERT_EQ(items.size(), before.size() + 1) << keys.All();
  // The new item, wherever its id sorts (an older item may carry a higher one).
  for (const TagOpenInvoice& d : items) {
    if (std::find(before.begin(), before.end(), d.recordId) == before.end()) {
      EXPECT_DOUBLE_EQ(std::abs(d.amount), t.amount) << "saved\n" << keys.All();
    }
  }
}

}  // namespace recpaykeys
