// A stored document whose lines were changed and whose run then ended before
// the save (the station killed: the lines page writes each row as it is left,
// the header, open item and ledger entry only at F10), opened again and saved
// from its header: what is saved follows the lines on file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "bookscheck.h"
#include "doc_session_fixture.h"
#include "records/gltran_record.h"

namespace docreopentest {

std::string Trimmed(const char* text, size_t size) {
  std::string t(text, strnlen(text, size));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

class DocReopenTest : public docsessiontest::DocSessionFixture {
 protected:
  // The stored document opened on its window in a child station, its lines
  // changed by the keys, and the station killed on reaching the footer.
  void KilledAfterLines(int kind, const TagBiPoHeader& stored, const std::string& lineKeys) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      OnWindow(kind, stored, [] { kill(getpid(), SIGKILL); }, "F10 " + lineKeys + " F10");
      _exit(2);  // the footer was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the window never reached its footer";
  }

  double LinesSubtotal(int kind, const TagBiPoHeader& h) {
    double sum = 0;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(DocKindInfoOf(kind)->lineFile))
      if (l.DocType == h.docType && std::memcmp(l.DocNumber, h.docNumber, sizeof l.DocNumber) == 0 &&
          l.ReceiptNo == h.receiptNumber)
        sum += l.ExtendedAmount;
    return Cents(sum);
  }

  // The header on file, its open item and its GL transaction against the
  // lines on file (every row taxable at 5 %; the freight too when taxed).
  void ExpectFollowsLines(int kind, const TagBiPoHeader& typed, double subtotal, double freight, bool taxed) {
    const TagBiPoHeader h = OnFile(typed, kind);
    EXPECT_DOUBLE_EQ(LinesSubtotal(kind, h), subtotal) << "the lines on file";
    EXPECT_DOUBLE_EQ(h.subtotal, subtotal);
    const double taxable = subtotal + (taxed ? freight : 0);
    EXPECT_DOUBLE_EQ(h.tax1.taxable, taxable);
    EXPECT_DOUBLE_EQ(h.tax1.amount, Cents(taxable * 0.05));
    EXPECT_DOUBLE_EQ(h.freight, freight);
    EXPECT_DOUBLE_EQ(h.total, Cents(subtotal + Cents(taxable * 0.05) + freight));
    EXPECT_DOUBLE_EQ(h.netToPay, h.total);
    const int items = DocKindIsPurchase(kind) ? kOIFilePayables : kOIFileReceivables;
    int found = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(items)) {
      if (Trimmed(i.invoiceNumber, sizeof i.invoiceNumber) != Trimmed(h.docNumber, sizeof h.docNumber)) continue;
      ++found;
      EXPECT_DOUBLE_EQ(i.amount, h.netToPay) << "the open item";
    }
    EXPECT_EQ(found, 1);
    double booked = 0;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (h.glTranKey != 0 && g.tranKey == h.glTranKey) booked = g.total;
    EXPECT_DOUBLE_EQ(booked, h.total) << "the GL transaction";
  }
};

// Each change of the lines, on an invoice (receivables) and a receiving
// (payables): the run killed after it, the document opened and saved with
// F10 from its header without going through the lines.
TEST_F(DocReopenTest, ADocumentSavedAfterARunKilledAmidItsLinesTakesItsTotalsFromTheLines) {
  // C3's tax puts the freight in its base.
  ASSERT_EQ(mastertyped::Tax("TF", "2300", "5", "5", 'Y').freightTaxable, 'Y');
  mastertyped::Customer("C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "TF"},
                               {kCFieldTerms, "N30"}});
  const std::string freight = InvoiceFooter(10, 0, "");
  const struct {
    const char* what;
    int kind;
    const char* party;
    std::string rows;
    std::string footer;
    std::string changed;  // on the lines page of the stored document
    double before, after, freight;
    bool taxed;
    std::string save = "F10 F10";  // past the lines to the footer's F10
  } cases[] = {
      {"invoice, its only line deleted", kDocInvoice, "C1", Row("SRV", 1), "", "Home Shift+F6", 500, 0, 0, false,
       // The blank row of a document with no lines keeps F10; Esc goes on to the footer.
       "Esc F10"},
      {"invoice, a line added", kDocInvoice, "C1", Row("SRV", 1), "", Row("SRV", 2), 500, 1500, 0, false},
      {"invoice with taxed freight, a line added", kDocInvoice, "C3", Row("SRV", 1), freight, Row("SRV", 2), 500,
       1500, 10, true},
      {"receiving, the quantity received changed", kDocReceiving, "V1", Row("P1", 4, 300), "", "Home " + Received(2),
       1200, 600, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TagBiPoHeader typed = Typed(c.kind, c.party, c.rows, c.footer);
    ASSERT_DOUBLE_EQ(typed.subtotal, c.before);
    ASSERT_DOUBLE_EQ(typed.tax1.taxable, c.before + (c.taxed ? c.freight : 0));
    KilledAfterLines(c.kind, typed, c.changed);
    ASSERT_DOUBLE_EQ(LinesSubtotal(c.kind, typed), c.after) << "the killed run wrote its lines";
    ASSERT_DOUBLE_EQ(OnFile(typed, c.kind).subtotal, c.before) << "and nothing of the header";
    Changed(c.kind, typed, c.save);
    ExpectFollowsLines(c.kind, typed, c.after, c.freight, c.taxed);
    EXPECT_BOOKS_AGREE(dir_);
  }
}

// A document whose header already follows its lines saves as before: opened
// and saved again, it writes the same header, open items and GL lines; a tax
// typed on the footer over the computed one stays.
TEST_F(DocReopenTest, ADocumentThatAgreesWithItsLinesSavesTheSameRecords) {
  ASSERT_EQ(mastertyped::Tax("TF", "2300", "5", "5", 'Y').freightTaxable, 'Y');
  mastertyped::Customer("C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "TF"},
                               {kCFieldTerms, "N30"}});
  const struct {
    const char* what;
    const char* party;
    std::string footer;
    double tax;
  } cases[] = {
      {"freight and an advance", "C1", InvoiceFooter(10, 100), 25},
      {"its tax typed", "C1", Typed("10.00") + " Enter " + Typed("30.00") + " Enter", 30},
      {"its freight taxed", "C3", InvoiceFooter(10, 0, ""), 25.50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TagBiPoHeader typed = Typed(kDocInvoice, c.party, Row("SRV", 1), c.footer);
    ASSERT_DOUBLE_EQ(typed.tax1.amount, c.tax);
    const auto before = Snapshot();
    const auto lines = RecordBytes<TagLedgerDetail>(kGLLineFile);
    Changed(kDocInvoice, typed, "F10 F10");
    const auto after = Snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i : {0u, 1u, 2u}) EXPECT_TRUE(after[i] == before[i]) << "file " << i << " of the snapshot";
    EXPECT_TRUE(RecordBytes<TagLedgerDetail>(kGLLineFile) == lines);
  }
}

// A row changed and left with Esc is not written: the header's totals are
// taken again from the lines on file, and a taxed freight stays in the base.
TEST_F(DocReopenTest, ARowLeftUnsavedKeepsATaxedFreightInTheTaxBase) {
  ASSERT_EQ(mastertyped::Tax("TF", "2300", "5", "5", 'Y').freightTaxable, 'Y');
  mastertyped::Customer("C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "TF"},
                               {kCFieldTerms, "N30"}});
  const TagBiPoHeader typed = Typed(kDocInvoice, "C3", Row("SRV", 1), InvoiceFooter(10, 0, ""));
  ASSERT_DOUBLE_EQ(typed.tax1.amount, 25.50);
  Changed(kDocInvoice, typed, "Home Enter Enter " + Typed("3") + " Enter Esc F10");
  ExpectFollowsLines(kDocInvoice, typed, 500, 10, true);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docreopentest
