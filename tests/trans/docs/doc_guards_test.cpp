// The entry guards fail closed, the next invoice number, and the reads by
// code with the caller's message or the error box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "bookscheck.h"
#include "docs/doc_guards.h"
#include "docs/doc_session_fixture.h"
#include "inventory/assembly_fly_company.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "nexdb/nexdb.h"
#include "records/assembly_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/physcount_record.h"
#include "records/product_record.h"
#include "screens.h"

namespace docguardstest {

class Guards : public company::CompanyFolder {
 protected:
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  static bool Reported(int status, const char* file) { return ReportedOn(status, file); }
  static bool AnyReport() { return !corefiles::Reports().empty(); }
};

TEST_F(Guards, PhysicalCountOnlyAnEmptyFileLetsEntryOpen) {
  {
    ScreenRecorder screen;
    EXPECT_TRUE(PhysCountInProgress()) << "no ZORPHYS at all";
    EXPECT_TRUE(AnyReport());
    EXPECT_FALSE(screen.SawMessage(kMsgPhysCountInProgress));
  }
  Create({kPhysicalCountFile});
  corefiles::Reports().clear();
  {
    ScreenRecorder screen;
    EXPECT_FALSE(PhysCountInProgress());
    EXPECT_FALSE(AnyReport());
    EXPECT_EQ(screen.Waits(), 0u);
  }
  {
    // A failing read is no "empty file".
    ScreenRecorder screen;
    ASSERT_EQ(NxFaultSet("ZORPHYS.DB", nx::kFaultRead, 1, nx::kIoError), 0);
    EXPECT_TRUE(PhysCountInProgress());
    EXPECT_TRUE(Reported(nx::kIoError, "ZORPHYS"));
    EXPECT_FALSE(screen.SawMessage(kMsgPhysCountInProgress));
  }
  NxFaultClear();
  // No command of this program begins a count: the count another program
  // has begun.
  TagPhysCount count{};
  ItemCodeForm(count.ProductCode, "WIDGET");
  Insert(kPhysicalCountFile, count);
  {
    ScreenRecorder screen;
    EXPECT_TRUE(PhysCountInProgress());
    EXPECT_TRUE(screen.SawMessage(kMsgPhysCountInProgress)) << screen.All();
  }
}

// The transactions as the assembly screens leave them: one deleted and one
// posted on the lines' assembly screen, then one saved unposted on the
// assembly transactions screen.
class GuardsAssembly : public assemblyflytest::AssemblyFly {};

TEST_F(GuardsAssembly, AssemblyOnlyAnUnpostedTransactionKeepsEntryClosed) {
  {
    ScreenRecorder deleted(Build(2, "F6 Enter"));
    Run();
    ScreenRecorder posted(Build(1, "F10 Enter"));
    Run();
    const auto headers = AssmHeaders();
    ASSERT_EQ(headers.size(), 2u) << deleted.All() << posted.All();
    EXPECT_STREQ(headers[0].Reference, kAssmDeletedReference);
    EXPECT_EQ(headers[1].PostedFlag, 'Y') << posted.All();
  }
  {
    ScreenRecorder screen;
    EXPECT_FALSE(AssemblyTranPending());
    EXPECT_EQ(screen.Waits(), 0u);
  }
  {
    // The walk fails on its second read: an unread rest may hold one.
    ScreenRecorder screen;
    ASSERT_EQ(NxFaultSet("ZORASTH.DB", nx::kFaultRead, 2, nx::kIoError), 0);
    EXPECT_TRUE(AssemblyTranPending());
    EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORASTH"));
    EXPECT_FALSE(screen.SawMessage(kMsgAssemblyPending));
  }
  NxFaultClear();
  {
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"Q\" Enter \"1\" Enter F10 Esc");
    EXPECT_EQ(AssemblyTranEntry(), 0);
    ASSERT_EQ(AssmHeaders().size(), 3u) << keys.All();
  }
  {
    ScreenRecorder screen;
    EXPECT_TRUE(AssemblyTranPending());
    EXPECT_TRUE(screen.SawMessage(kMsgAssemblyPending)) << screen.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Invoices and sales returns typed on their windows, each numbered as the
// forms set-up screen has the counter propose it.
class GuardsNumbers : public docsessiontest::DocSessionFixture {
 protected:
  // The next invoice number as the routine gives it.
  static std::string Next() {
    FileHandle f = company::Opened(kDocInvoiceHeaderFile);
    char number[11];
    std::memset(number, 'x', sizeof number);
    EXPECT_EQ(DocNextInvoiceNo(f.get(), false, number), 0);
    return number;
  }
  // A document of C1 under the number proposed: the counter's last typed
  // one below it.
  void Numbered(int kind, char letter, int counter, uint32_t number) {
    settingstyped::FormNumbering(letter, counter, 'N', number - 1);
    const TagBiPoHeader h = Typed(kind, "C1", Row("SRV", 1));
    EXPECT_EQ(FieldTrimmedOf(h.docNumber, sizeof h.docNumber), std::to_string(number));
  }
};

TEST_F(GuardsNumbers, NextInvoiceNumberFollowsTheHighestInvoice) {
  EXPECT_EQ(Next(), "         1") << "empty file";
  Numbered(kDocSalesReturn, 'S', kDocumentTypeSalesReturn, 8);
  EXPECT_EQ(Next(), "         1") << "only sales returns";
  Numbered(kDocInvoice, 'I', kDocumentTypeInvoice, 5);
  Numbered(kDocInvoice, 'I', kDocumentTypeInvoice, 41);
  EXPECT_EQ(Next(), "        42") << "highest invoice 41";
  Numbered(kDocSalesReturn, 'S', kDocumentTypeSalesReturn, 50);
  EXPECT_EQ(Next(), "        42") << "a sales return above it";
  // The highest number typed by hand.
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 41);
  Window(kDocInvoice, "",
         "\"9999999999\" Enter \"011524\" Enter \"C1\" Enter F10 " + Row("SRV", 1) + " F10 F10 Esc Esc");
  ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 5u);
  EXPECT_EQ(Next(), "         1") << "the highest number taken";

  FileHandle f = company::Opened(kDocInvoiceHeaderFile);
  ASSERT_EQ(NxFaultSet("ZORINHD.DB", nx::kFaultRead, 1, nx::kIoError), 0);
  char number[11];
  EXPECT_EQ(DocNextInvoiceNo(f.get(), true, number), nx::kIoError);
  NxFaultClear();
  EXPECT_EQ(std::string(number), "         1");
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORINHD"));
  f.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Guards, ReadsByCodeShowTheCallersMessageOrTheErrorBox) {
  // The customers and the product typed on their screens, two of them
  // made inactive there.
  itemcompany::Made(dir_, "Guards");
  ASSERT_FALSE(HasFatalFailure());
  itemcompany::Customer("ACTIVE");
  ASSERT_EQ(itemcompany::Customer("GONE", {{kCVFieldInactive, "Y"}}).activeFlag, kCustVendInactive);
  ASSERT_EQ(mastertyped::Product("OLD", {{kProdFieldInactive, "Y"}}).activeFlag, kItemInactive);
  corefiles::Reports().clear();
  char active[sizeof(TagCustVend::code)] = {}, gone[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(active, "ACTIVE");
  CustVendCodeForm(gone, "GONE");

  FileHandle cust = company::Opened(kCustomerFile);
  FileHandle prod = company::Opened(kProductFile);
  TagCustVend rec{};
  {
    ScreenRecorder screen;
    EXPECT_EQ(DbReadByKey(0, cust.get(), kCustomerFile, kMsgAssemblyPending, gone, &rec), 1);
    EXPECT_EQ(std::memcmp(rec.code, gone, sizeof gone), 0);
    EXPECT_TRUE(CustVendReadActive(nx::kLockSingleNoWait, cust.get(), kCustomerFile, kMsgAssemblyPending,
                                   active, &rec));
    EXPECT_EQ(screen.Waits(), 0u);
  }
  {
    ScreenRecorder screen;
    EXPECT_EQ(DbReadByKey(0, cust.get(), kCustomerFile, kMsgAssemblyPending, "NONE", &rec), 0);
    EXPECT_TRUE(screen.SawMessage(kMsgAssemblyPending)) << screen.All();
    EXPECT_FALSE(AnyReport());
  }
  {
    ScreenRecorder screen;
    EXPECT_FALSE(CustVendReadActive(0, cust.get(), kCustomerFile, kMsgAssemblyPending, gone, &rec));
    EXPECT_TRUE(Reported(kStatusInactiveRecord, "ZORCUST"));
    EXPECT_FALSE(screen.SawMessage(kMsgAssemblyPending));
    TagProduct p{};
    EXPECT_FALSE(ProdReadActive(0, prod.get(), kMsgAssemblyPending, "OLD", &p));
    EXPECT_TRUE(Reported(kStatusInactiveRecord, "ZORPROD"));
  }
  {
    ScreenRecorder screen;
    ASSERT_EQ(NxFaultSet("ZORCUST.DB", nx::kFaultRead, 1, nx::kIoError), 0);
    EXPECT_EQ(DbReadByKey(0, cust.get(), kCustomerFile, kMsgAssemblyPending, active, &rec), 0);
    EXPECT_TRUE(Reported(nx::kIoError, "ZORCUST"));
    EXPECT_FALSE(screen.SawMessage(kMsgAssemblyPending));
  }
}

}  // namespace docguardstest
