// The form set-up screen (command 150): the settings of each document type in
// "0TransInfo" and "0TransInfoExt", the settings types share, the number
// checks, the fields each type hides, saving both records together, and the
// locks that keep a second station out.
#include "maint/forms/formsetup_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/gnrl.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/formatpref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/labels.h"
#include "usersfolder.h"

namespace formsetup_test {

// Field 1 picks its type by letter: O purchase order, I invoices, T
// statements, P packing list.
class FormSetup : public users::Company {
 protected:
  // Puts every document type on the same plain settings, with last numbers 100 for purchase orders
  // and 200 for invoices, so that a later difference comes from the keys a test types.
  void SetUp() override {
    users::Company::SetUp();
    TransInfoPref info = Stored();
    for (TransInfoEntry& e : info.entries) {
      e.printMethod = 'N';
      e.width = 'N';
      e.numberingFlag = 'N';
      e.quantityMode = 'D';
    }
    info.lastNumbers[kDocumentTypePurchaseOrder] = 100;
    info.lastNumbers[kDocumentTypeInvoice] = 200;
    Put(info);
    TransInfoExtPref made{};
    // Called for its effect on the file: made is not used again, but StoredExt expects the second
    // record to be there.
    ASSERT_EQ(TransInfoExtRead(0, &made), 0);
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave its write fault armed, so it is cleared
    // before the company is taken down.
    NxFaultClear();
    users::Company::TearDown();
  }
  static TransInfoPref Stored() {
    TransInfoPref r{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &r));
    return r;
  }
  static TransInfoExtPref StoredExt() {
    TransInfoExtPref r{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyTransInfoExt, &r));
    return r;
  }
};

TEST_F(FormSetup, ThePurchaseOrderNumberIsMerchandiseReceivedsToo) {
  // Four Enters lead from the type in field 1 to the last number in field 5. Field 1 is left on
  // its first choice, the purchase order.
  ScreenRecorder keys("Enter Enter Enter Enter \"500\" Enter F10 Esc");
  EXPECT_EQ(EditFormSetup(), 0);
  const TransInfoPref info = Stored();
  EXPECT_EQ(info.lastNumbers[kDocumentTypePurchaseOrder], 500u) << keys.All();
  EXPECT_EQ(info.lastNumbers[kDocumentTypeMerchReceived], 500u);
  EXPECT_EQ(info.entries[kDocumentTypePurchaseOrder].setupMark, 'N');
}

TEST_F(FormSetup, TheInvoiceNumberingReachesTheRecurringInvoiceAndThePackingList) {
  // Three Enters after the letter reach field 4, the numbering flag. SetUp stored 'N' for every
  // type, so each 'Y' found below comes from this one entry.
  ScreenRecorder keys("\"I\" Enter Enter Enter \"Y\" Enter F10 Esc");
  EditFormSetup();
  const TransInfoPref info = Stored();
  EXPECT_EQ(info.entries[kDocumentTypeInvoice].numberingFlag, 'Y') << keys.All();
  EXPECT_EQ(info.entries[kDocumentTypeRecurringInvoice].numberingFlag, 'Y');
  EXPECT_EQ(info.entries[kDocumentTypePackingList].numberingFlag, 'Y');
  EXPECT_EQ(info.entries[kDocumentTypeCheckList].numberingFlag, 'N') << "it follows the purchase order";
}

TEST_F(FormSetup, LoweringANumberAsksAndCancelSavesNothing) {
  {
    // 50 is below the stored 100, so F10 brings up question 623. Right moves to Cancel and Enter
    // takes it; the second run presses Enter at once and so takes Continue.
    ScreenRecorder keys("Enter Enter Enter Enter \"50\" Enter F10 Right Enter Esc");
    EditFormSetup();
    EXPECT_TRUE(keys.SawMessage(623)) << keys.All();
    EXPECT_EQ(Stored().lastNumbers[kDocumentTypePurchaseOrder], 100u);
  }
  ScreenRecorder keys("Enter Enter Enter Enter \"50\" Enter F10 Enter Esc");
  EditFormSetup();
  EXPECT_EQ(Stored().lastNumbers[kDocumentTypePurchaseOrder], 50u) << "Continue saves";
}

TEST_F(FormSetup, AStatementOfAnOlderMethodShowsNoneAndIsSavedSo) {
  TransInfoPref info = Stored();
  // The old method is written straight into the record. The script then changes no setting, so the
  // 'N' read back comes from saving what the screen showed.
  info.entries[kDocumentTypeStatement].printMethod = 'S';
  Put(info);
  ScreenRecorder keys("\"T\" Enter F10 Esc");
  EditFormSetup();
  EXPECT_TRUE(keys.Saw("None")) << keys.All();
  EXPECT_EQ(Stored().entries[kDocumentTypeStatement].printMethod, 'N');
}

TEST_F(FormSetup, TheLastNumberTakesTheWholeUnsignedRange) {
  {
    // 4294967295 is the largest value 32 unsigned bits can hold. It stays stored as the number
    // that the refused entries below must leave in place.
    ScreenRecorder keys("Enter Enter Enter Enter \"4294967295\" Enter F10 Esc");
    EditFormSetup();
    EXPECT_FALSE(keys.SawMessage(1561)) << keys.All();
    EXPECT_EQ(Stored().lastNumbers[kDocumentTypePurchaseOrder], 4294967295u);
  }
  // One value below the range, one just past its end, which would wrap to 0 in 32 bits, and one
  // that is not a number.
  const char* refused[] = {"-1", "4294967296", "12a"};
  for (const char* text : refused) {
    ScreenRecorder keys(std::string("Enter Enter Enter Enter \"") + text + "\" Enter Enter Esc");
    EditFormSetup();
    EXPECT_TRUE(keys.SawMessage(1561)) << text << keys.All();
    EXPECT_EQ(Stored().lastNumbers[kDocumentTypePurchaseOrder], 4294967295u) << text;
  }
}

// Lines per item and copies take 0 to 999: -1 copies would be stored as 65535.
TEST_F(FormSetup, LinesAndCopiesRefuseANegativeValue) {
  {
    // Eight Enters after the letter reach the copies in field 9. The run further down stops one
    // field earlier, on the lines per item in field 8, and goes on to the copies from there.
    ScreenRecorder keys("\"I\" Enter Enter Enter Enter Enter Enter Enter Enter \"-1\" Enter Enter Esc");
    EditFormSetup();
    EXPECT_TRUE(keys.SawMessage(1561)) << keys.All();
    EXPECT_EQ(StoredExt().copies[kDocumentTypeInvoice], 1) << "as created";
  }
  ScreenRecorder keys("\"I\" Enter Enter Enter Enter Enter Enter Enter \"3\" Enter \"2\" Enter F10 Esc");
  EditFormSetup();
  EXPECT_EQ(StoredExt().copies[kDocumentTypeInvoice], 2) << keys.All();
  EXPECT_EQ(Stored().entries[kDocumentTypeInvoice].linesPerItem, 3);
}

TEST_F(FormSetup, EachTypeHidesItsFields) {
  // Bit n stands for field n, so {11, 12} gives 2048 + 4096 = 6144.
  auto bits = [](std::initializer_list<int> fields) {
    unsigned b = 0;
    for (int f : fields) b |= 1u << f;
    return b;
  };
  // choice is the position in field 1, counted from 1, and type is the document type it stands
  // for. The two differ: choice 4 is type 18 and choice 7 is type 0.
  struct Case {
    int choice;
    int type;
    unsigned hidden;
  };
  const Case cases[] = {
      {1, 1, bits({11, 12})},
      {2, 2, bits({4, 5, 11, 12})},
      {3, 3, bits({11, 12})},
      {4, 18, bits({11, 12})},
      {5, 4, bits({11, 12})},
      {6, 5, bits({11, 12})},
      {7, 0, bits({4, 5, 11, 12})},
      {8, 13, bits({4, 5, 11, 12})},
      {9, 6, bits({3, 4, 5, 7, 11, 12})},
      {10, 14, bits({4, 5, 7, 11, 12})},
      {11, 12, bits({3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {12, 17, bits({3, 4, 5, 6, 7, 8, 9, 10})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormSetupType(c.choice), c.type) << c.choice;
    EXPECT_EQ(FormSetupHiddenFields(c.type), c.hidden) << c.type;
  }
  // One past the last choice has no type.
  EXPECT_EQ(FormSetupType(13), -1);
  // On the screen: checks show their kind, statements no last number.
  ScreenRecorder keys("\"K\" Enter Esc");
  EditFormSetup();
  EXPECT_TRUE(keys.Saw("Normal")) << keys.All();
  ScreenRecorder statements("\"T\" Enter Esc");
  EditFormSetup();
  EXPECT_FALSE(statements.Saw("4294967295"));
}

TEST_F(FormSetup, F3OnStatementsAsksWhichFormAndEditsTheBalanceForm) {
  // B answers the question with the balance form. The first Esc leaves that form and the second
  // the set-up screen.
  ScreenRecorder keys("\"T\" Enter F3 \"B\" Esc Esc");
  EditFormSetup();
  EXPECT_TRUE(keys.SawMessage(1103)) << keys.All();
  EXPECT_TRUE(keys.Saw("STATEBAL.FMT")) << keys.All();
}

TEST_F(FormSetup, AFailedSecondWriteLeavesBothRecordsAsTheyWere) {
  // Both records are kept whole, so the comparison at the end covers every byte and not just the
  // two values typed.
  const TransInfoPref before = Stored();
  const TransInfoExtPref beforeExt = StoredExt();
  // The first update is "0TransInfo", the second "0TransInfoExt".
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  // 900 goes into field 5, kept in the first record, and 4 into field 9, the copies kept in the
  // second, so the save has to write both. The first write succeeds before the second fails, and
  // must be undone.
  ScreenRecorder keys("\"I\" Enter Enter Enter Enter \"900\" Enter Enter Enter Enter \"4\" Enter F10 Enter Esc");
  EditFormSetup();
  // The fault has done its work and is cleared before the records are read back.
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORGNRL")) << keys.All();
  const TransInfoPref after = Stored();
  const TransInfoExtPref afterExt = StoredExt();
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&afterExt, &beforeExt, sizeof beforeExt), 0);
}

TEST_F(FormSetup, F9OpensTheFormNamesAfterTheTypeIsChosen) {
  {
    // The type in field 1 has not been left yet, so F9 must do nothing here; the second script
    // leaves it with Enter first.
    ScreenRecorder keys("F9 Esc");
    EditFormSetup();
    EXPECT_FALSE(keys.Saw("Form Names")) << "F9 waits for the type\n" << keys.All();
  }
  ScreenRecorder keys("Enter F9 Esc Esc");
  EditFormSetup();
  EXPECT_TRUE(keys.Saw("Form Names")) << keys.All();
  // Setting the function that is expected to be there already lets the test compare it without
  // changing it.
  EXPECT_EQ(TestPrinterFormSetupSet(&EditFormSetup), &EditFormSetup) << "the test printer's F3 opens this screen";
}

TEST_F(FormSetup, AnotherStationsScreenEndsAtOnceWhileOneIsOpen) {
  // The peer plays the other station: it opens the same screen and stays in it, locks held, until
  // it is told to go on.
  Peer holder([](Peer& p) {
    HoldingKeys keys(p);
    EditFormSetup();
    return 0;
  });
  // The peer's screen must be open before this station tries, or there would be no lock to meet.
  ASSERT_EQ(holder.Recv(), 'W');
  ScreenRecorder keys("Enter Esc");
  EditFormSetup();
  // The label is on the screen whenever it opens, as the last run shows, so its absence means this
  // station never got in.
  EXPECT_FALSE(keys.Saw("Print size")) << keys.All();
  holder.Send('Q');
  // Waiting for the peer to end makes sure its locks are gone before the screen is opened again.
  EXPECT_EQ(holder.Join(), 0);
  ScreenRecorder after("Esc");
  EditFormSetup();
  EXPECT_TRUE(after.Saw("Print size")) << after.All();
}

}  // namespace formsetup_test
