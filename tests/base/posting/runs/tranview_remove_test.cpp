// One line removed from the transaction viewer: the header goes with the last
// line only, a cash line takes its own open item, and a failure on the
// header's delete leaves line, header and open item as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "oifolder.h"
#include "posting/openitems/history_post.h"
#include "posting/runs/tranview_remove.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"

namespace tranviewtest {

std::string Padded(const char* n) {
  char out[11] = {};
  PkTextPadCopy(out, n, 10);
  PkTextRightJustify(out, 10);
  return std::string(out, 10);
}

class LineRemove : public oitest::OIFolder {
 protected:
  using company::CompanyFolder::Insert;
  using oitest::OIFolder::Insert;

  void SetUp() override {
    OIFolder::SetUp();
    Create({kFileGnrl, kGLLineFile, kGLHeaderFile, kCashLineFile, kCashHeaderFile, kCustHistoryFile,
            kCustHistorySummaryFile, kVendHistoryFile, kVendHistorySummaryFile});
  }
  void TearDown() override {
    NxFaultClear();
    open_.clear();
    HistClose();
    OIFolder::TearDown();
  }
  int16_t Open(int file) {
    open_.push_back(company::Opened(file));
    return open_.back().get();
  }
  // The position of the first record of the handle's file that which accepts.
  template <class T, class Which>
  uint32_t PositionOf(int16_t handle, Which which) {
    T r{};
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetFirst, handle, key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, handle, key, &r, sizeof r)) {
      if (which(r)) {
        uint32_t at = 0;
        EXPECT_EQ(NxPosition(nx::kOpGetPosition, handle, &at), 0);
        return at;
      }
    }
    ADD_FAILURE() << "no such record";
    return 0;
  }
  void Journal(const char* number, int lines) {
    TagGLHeader h{};
    std::memcpy(h.journalCode, "GJ    ", 6);
    std::memcpy(h.transNumber, Padded(number).c_str(), 11);
    Insert(kGLHeaderFile, h);
    for (int n = 0; n < lines; ++n) {
      TagLedgerDetail d{};
      std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
      std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
      d.lineNumber = int16_t(n);
      Insert(kGLLineFile, d);
    }
  }
  // A receipt of two lines: a receivables application (open item 32) and a
  // ledger line.
  void Receipt() {
    oitest::Item it;
    it.id = 32;
    it.invoice = "1002";
    it.type = kOITypePayment;
    it.amount = 100;
    ASSERT_TRUE(Insert(it));
    TagOpenInvoice d{};
    ASSERT_TRUE(ReadById(kOIFileReceivables, 32, &d));
    d.source = kOISourceCash;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(kOIFileReceivables), nullptr, &d, sizeof d), 0);
    TagCashHeader h{};
    std::memcpy(h.transNumber, Padded("8").c_str(), 11);
    Insert(kCashHeaderFile, h);
    for (int16_t n = 0; n < 2; ++n) {
      TagCashDetail l{};
      std::memcpy(l.transNumber, h.transNumber, 11);
      l.lineNumber = n;
      l.source = n == 0 ? kCashSourceReceivables : kCashSourceGL;
      l.openItemId = n == 0 ? 32 : 0;
      PkTextPadCopy(l.invoiceNumber, "1002", 10);
      Insert(kCashLineFile, l);
    }
  }
  bool HasItem(int32_t id) {
    TagOpenInvoice d{};
    return ReadById(kOIFileReceivables, id, &d);
  }

  std::vector<FileHandle> open_;
};

TEST_F(LineRemove, JournalHeaderGoesWithItsLastLineOnly) {
  Journal("1", 1);
  Journal("2", 2);
  const int16_t hh = Open(kGLHeaderFile), lh = Open(kGLLineFile);
  PostResult r{};
  const std::string two = Padded("2");
  EXPECT_EQ(GLTranLineRemove(hh, lh, PositionOf<TagLedgerDetail>(lh, [&](const TagLedgerDetail& l) {
                                 return std::memcmp(l.transNumber, two.c_str(), 10) == 0 && l.lineNumber == 1;
                               }),
                             &r),
            0);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u) << "one line of entry 2 is left";
  const std::string one = Padded("1");
  EXPECT_EQ(GLTranLineRemove(hh, lh, PositionOf<TagLedgerDetail>(lh, [&](const TagLedgerDetail& l) {
                                 return std::memcmp(l.transNumber, one.c_str(), 10) == 0;
                               }),
                             &r),
            0);
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].transNumber, 10), two);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
}

TEST_F(LineRemove, AFailedHeaderDeleteKeepsTheJournalLine) {
  Journal("1", 1);
  const int16_t hh = Open(kGLHeaderFile), lh = Open(kGLLineFile);
  const uint32_t at = PositionOf<TagLedgerDetail>(lh, [](const TagLedgerDetail&) { return true; });
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  PostResult r{};
  EXPECT_EQ(GLTranLineRemove(hh, lh, at, &r), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(r.fileId, kGLHeaderFile);
  EXPECT_EQ(r.operation, nx::kOpDelete);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
}

TEST_F(LineRemove, OneOfTwoCashLinesTakesOnlyItsOpenItem) {
  Receipt();
  const int16_t hh = Open(kCashHeaderFile), lh = Open(kCashLineFile);
  PostResult r{};
  EXPECT_EQ(CashTranLineRemove(hh, lh, DtlHdl(kOIFileReceivables), DtlHdl(kOIFilePayables),
                               PositionOf<TagCashDetail>(lh, [](const TagCashDetail& l) { return l.lineNumber == 0; }),
                               &r),
            0)
      << r.fileId << " " << r.operation;
  EXPECT_FALSE(HasItem(32));
  EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u);
  const auto lines = All<TagCashDetail>(kCashLineFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].lineNumber, 1);
}

TEST_F(LineRemove, AFailedCashHeaderDeleteKeepsLineAndOpenItem) {
  Receipt();
  const int16_t hh = Open(kCashHeaderFile), lh = Open(kCashLineFile);
  PostResult r{};
  ASSERT_EQ(CashTranLineRemove(hh, lh, DtlHdl(kOIFileReceivables), DtlHdl(kOIFilePayables),
                               PositionOf<TagCashDetail>(lh, [](const TagCashDetail& l) { return l.lineNumber == 1; }),
                               &r),
            0);
  ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(CashTranLineRemove(hh, lh, DtlHdl(kOIFileReceivables), DtlHdl(kOIFilePayables),
                               PositionOf<TagCashDetail>(lh, [](const TagCashDetail&) { return true; }), &r),
            nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(r.fileId, kCashHeaderFile);
  EXPECT_TRUE(HasItem(32));
  EXPECT_EQ(All<TagCashDetail>(kCashLineFile).size(), 1u);
  EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u);
}

}  // namespace tranviewtest
