/*
 * Opens four ledger files of a company folder around each test, and writes and reads accounts
 * through one account handle, whose current record Get and Put share.
 */
#include "ledgerfolder.h"

#include "records/acctnumber.h"

namespace ledgertest {

std::string Pad(const char* number) {
  char out[kAccountNumberSize];
  return AcctNumberPut(out, number);
}

void LedgerFolder::SetUp() {
  CompanyFolder::SetUp();
  Create({kAcctFile, kJournalFile, kGLLineFile, kGLHeaderFile, kFileGnrl, kTaxFile, kBillingCodeFile,
          kPurchaseCodeFile});
  // A fatal assertion ends only the function it is in, so a failed set-up has to be caught here
  // before the files are opened.
  if (HasFatalFailure()) return;
  OpenAll();
}

void LedgerFolder::TearDown() {
  CloseAll();
  CompanyFolder::TearDown();
}

void LedgerFolder::OpenAll() {
  acct_ = company::Opened(kAcctFile);
  jrnl_ = company::Opened(kJournalFile);
  lines_ = company::Opened(kGLLineFile);
  headers_ = company::Opened(kGLHeaderFile);
}

void LedgerFolder::CloseAll() {
  for (FileHandle* h : {&acct_, &jrnl_, &lines_, &headers_}) h->Close();
}

void LedgerFolder::Insert(TagAccount a) { ASSERT_EQ(NxWrite(nx::kOpInsert, acct_.get(), nullptr, &a, sizeof a), 0); }

void LedgerFolder::Chain(uint8_t type, const char* top, const char* mid, const char* leaf) {
  Add(top, "", '1', type, 'G');
  Add(mid, top, '2', type, 'G');
  Add(leaf, mid, '3', type, 'D');
}

TagAccount LedgerFolder::Get(const char* number) {
  TagAccount a{};
  NxSetDefaults(acct_.get(), 0, -1);
  char key[256] = {};
  AcctNumberPut(key, number);
  EXPECT_EQ(NxRead(nx::kOpGetEqual, acct_.get(), key, &a, sizeof a), 0) << number;
  return a;
}

void LedgerFolder::Put(const TagAccount& a) {
  // The update below passes no key: it replaces the record this read has just made current, so the
  // number must already be on file.
  TagAccount cur = Get(a.accountNumber);
  (void)cur;
  TagAccount copy = a;
  ASSERT_EQ(NxWrite(nx::kOpUpdate, acct_.get(), nullptr, &copy, sizeof copy), 0);
}

}  // namespace ledgertest
