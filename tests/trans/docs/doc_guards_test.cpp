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
#include "docs/doc_guards.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "records/assembly_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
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
  static void Empty(int file) {
    FileHandle f = company::Opened(file);
    char key[nx::kMaxKeyLength] = {};
    TagBiPoHeader h{};
    while (NxRead(nx::kOpGetFirst, f.get(), key, &h, sizeof h) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, f.get(), nullptr, &h, sizeof h), 0);
  }

  static TagAssmHeader Assembly(const char* number, const char* reference, char posted) {
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, number);
    std::strcpy(h.Reference, reference);
    h.PostedFlag = posted;
    h.DeletedFlag = 'N';
    return h;
  }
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
  char count[24] = "WIDGET";
  Insert(kPhysicalCountFile, count, sizeof count);
  {
    ScreenRecorder screen;
    EXPECT_TRUE(PhysCountInProgress());
    EXPECT_TRUE(screen.SawMessage(kMsgPhysCountInProgress)) << screen.All();
  }
}

TEST_F(Guards, AssemblyOnlyAnUnpostedTransactionKeepsEntryClosed) {
  Create({kAssemblyHeaderFile});
  Insert(kAssemblyHeaderFile, Assembly("         1", kAssmDeletedReference, 'N'));
  Insert(kAssemblyHeaderFile, Assembly("         2", "REF", 'Y'));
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
    EXPECT_TRUE(Reported(nx::kIoError, "ZORASTH"));
    EXPECT_FALSE(screen.SawMessage(kMsgAssemblyPending));
  }
  NxFaultClear();
  Insert(kAssemblyHeaderFile, Assembly("         3", "REF", 'N'));
  {
    ScreenRecorder screen;
    EXPECT_TRUE(AssemblyTranPending());
    EXPECT_TRUE(screen.SawMessage(kMsgAssemblyPending)) << screen.All();
  }
}

TEST_F(Guards, NextInvoiceNumberFollowsTheHighestInvoice) {
  Create({kDocInvoiceHeaderFile});
  struct Doc {
    int kind;
    const char* number;
  };
  struct Case {
    const char* name;
    std::vector<Doc> docs;
    const char* next;
  } cases[] = {
      {"empty file", {}, "         1"},
      {"highest invoice 41", {{kDocInvoice, "5"}, {kDocInvoice, "41"}}, "        42"},
      {"a sales return above it", {{kDocInvoice, "41"}, {kDocSalesReturn, "50"}}, "        42"},
      {"only sales returns", {{kDocSalesReturn, "8"}}, "         1"},
      {"the highest number taken", {{kDocInvoice, "9999999999"}, {kDocInvoice, "3"}}, "         1"},
  };
  for (const Case& c : cases) {
    Empty(kDocInvoiceHeaderFile);
    for (const Doc& d : c.docs) {
      TagBiPoHeader h;
      DocHeaderInit(&h, d.kind, 'Y', false);
      BiPoHeaderKey key = DocHeaderKeyBuild(d.kind, d.number, 0);
      std::memcpy(&h, &key, sizeof key);
      Insert(kDocInvoiceHeaderFile, h);
    }
    FileHandle f = company::Opened(kDocInvoiceHeaderFile);
    char number[11];
    std::memset(number, 'x', sizeof number);
    EXPECT_EQ(DocNextInvoiceNo(f.get(), false, number), 0) << c.name;
    EXPECT_EQ(std::string(number), c.next) << c.name;
  }

  FileHandle f = company::Opened(kDocInvoiceHeaderFile);
  ASSERT_EQ(NxFaultSet("ZORINHD.DB", nx::kFaultRead, 1, nx::kIoError), 0);
  char number[11];
  EXPECT_EQ(DocNextInvoiceNo(f.get(), true, number), nx::kIoError);
  EXPECT_EQ(std::string(number), "         1");
  EXPECT_TRUE(Reported(nx::kIoError, "ZORINHD"));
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
