// A small cash screen for the tests of the lines engine, until the check and
// deposit screen exists: over a cash header on file, the header shows its
// amount and totals (fields 19 to 21); leaving the amount enters the lines as
// the real screen does (the distribution lines, or the payee's open invoices
// with the advance question when there are none); F10 checks the rows and
// ends. Only test programs that link the Transactions library include it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "ledger/cash_lines.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace cashlinestest {

inline FieldTableEntry LineField(int number, int row, int col, const char* format, uint8_t mode = kPkModeInput) {
  FieldTableEntry e{};
  e.number = static_cast<uint8_t>(number);
  e.row = static_cast<uint8_t>(row);
  e.column = static_cast<uint8_t>(col);
  std::snprintf(e.format, sizeof e.format, "%s", format);
  e.help = 1;
  e.mode = mode;
  return e;
}

class TestCashScreen : public CashScreen {
 public:
  std::vector<FieldTableEntry> headerFields;
  std::vector<FieldTableEntry> gridFields;
  int advanceAnswer = 1;  // the answer to the advance question: 1 Yes, 2 No
  int loadResult = 0;
  int32_t Save() override { return kPkEnd; }
};

inline TestCashScreen* TestOf(TagForm* form) { return PkController<TestCashScreen>(form); }

// Leaving the amount: the lines of the source.
inline int32_t TestAmountLeave(TagForm* form) {
  TestCashScreen* s = TestOf(form);
  if (!s) return kPkGoOn;
  s->state.editOld = s->state.editNew = 0;
  s->TotalsRecompute();
  if (!s->Applying()) return CashDistLinesRead(s) ? kPkGridEnter : kPkStay;
  s->loadResult = CashOpenListLoad(s);
  if (s->loadResult == nx::kEndOfFile) {
    int choice = 0;
    if (MsgAsk(1237, 1, &choice, "\x01Yes,No") != 0 || choice != s->advanceAnswer || choice != 1) {
      s->list.Free();
      return kPkStay;
    }
    if (CashAdvanceAdd(s) != 0) return kPkStay;
    return kPkGridEnter;
  }
  return s->loadResult == 0 ? kPkGridEnter : kPkStay;
}

inline int32_t TestSave(TagForm*) { return kPkEnd; }

inline void KeyBindChecked(PkKeyTable* keys, int32_t key, PkRoutine routine, bool rowLeave) {
  const int i = PkKeyBind(keys, key, routine);
  if (i < 0) return;
  keys->entries[i].flags[1] = 1;
  keys->entries[i].flags[2] = rowLeave ? 1 : 0;
}

// Runs the lines of the header with this number through the key script;
// `inspect` looks at the screen before it closes. The result of the list
// load comes back (0 when the lines were reached).
template <class Inspect>
int RunCashLines(const TagCashHeader& header, Inspect inspect, int advanceAnswer = 1) {
  TestCashScreen screen;
  screen.kind = header.kind;
  screen.cash = header;
  screen.advanceAnswer = advanceAnswer;
  screen.state.source = header.source;
  screen.state.payeeType = header.payeeType;
  screen.state.checkMode = header.checkMode;
  screen.state.lineFile = kCashLineFile;
  screen.headerFields = {LineField(kCashFieldAmount, 5, 60, "%13.2f"),
                         LineField(kCashFieldLineTotal, 6, 60, "%13.2f", kPkModeDisplay),
                         LineField(kCashFieldDifference, 7, 60, "%13.2f", kPkModeDisplay),
                         LineField(kCashFieldTimeBilling, 8, 60, "%-15s", kPkModeHidden), FieldTableEntry{}};
  screen.gridFields = {LineField(kCashInvoice, 0, 2, "%-10sC", kPkModeDisplay),
                       LineField(kCashDate, 0, 13, "nn/nn/nn", kPkModeDisplay),
                       LineField(kCashReference, 0, 23, "%-10s"),
                       LineField(kCashBalance, 0, 33, "%13.2f", kPkModeDisplay),
                       LineField(kCashDiscountAvailable, 0, 47, "%7.2f", kPkModeDisplay),
                       LineField(kCashPaid, 0, 57, "%13.2f"),
                       LineField(kCashDiscountTaken, 0, 70, "%7.2f"),
                       LineField(kCashAccount, 0, 2, "%-10sC"),
                       LineField(kCashDescription, 0, 13, "%-24s"),
                       LineField(kCashLineAmount, 0, 39, "%12.2f"),
                       LineField(kCashStubInvoice, 0, 52, "%-10sC"),
                       LineField(kCashStubAmount, 0, 63, "%12.2f"),
                       FieldTableEntry{}};
  screen.headerFields[0].exitRoutine = &TestAmountLeave;
  screen.header = screen.headerFields.data();
  screen.grid = screen.gridFields.data();
  CashGridFieldsSetUp(&screen);
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  EXPECT_EQ(FilesOpen(form.handles, kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile, kAcctFile, kFileGnrl,
                      kOIFileReceivables, kOIFilePayables, kCheckRegFile, 0),
            0);
  NxSetDefaults(form.handles[kCashSlotReceivables], kOIKeyRecordId, -1);
  NxSetDefaults(form.handles[kCashSlotPayables], kOIKeyRecordId, -1);
  PrefRead(0, &screen.iface);
  if (header.payeeType != kCashPayeeGL) {
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, header.custVendCode, sizeof header.custVendCode);
    const int slot = header.payeeType == kCashPayeeCustomer ? kCashSlotCustomers : kCashSlotVendors;
    EXPECT_EQ(NxRead(nx::kOpGetEqual, form.handles[slot], key, &screen.payee, sizeof screen.payee), 0);
  }
  EXPECT_TRUE(PkTemplateLoad(&form, screen.header, kCashFieldAmount));
  EXPECT_EQ(PkGridDefine(&form, 1, screen.grid, 13, 0, 8, 78, 1), 0);
  EXPECT_EQ(PkWindowOpen(&form.window, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, 0, 32, " Cash Lines "), 0);
  PkWindowPrepare(&form.window);
  KeyBindChecked(&form.keys, kPkKeyF10, &TestSave, true);
  KeyBindChecked(&form.keys, kPkKeyF7, &CashApplyKey, false);
  PkKeyBind(&form.keys, kPkKeyF3, &CashAdvanceKey);
  PkKeyBind(&form.keys, kPkKeyF9, &CashBalanceKey);
  KeyBindChecked(&form.keys, kPkKeyShiftF6, &CashLineDeleteKey, true);
  PkKeyBind(&form.keys, kPkKeyShiftF9, &CashResortKey);
  PkKeyBind(&form.keys, kPkKeyIns, &CashInsertRequest);
  PkKeyFinish(&form.keys);
  form.redrawRoutine = &CashGridRedraw;
  form.sections[1].rowEnter = &CashRowEnter;
  form.sections[1].rowLeave = &CashRowLeave;
  form.sections[1].rowShow = &CashRowShow;
  PkFieldSetNumber(screen.header, kCashFieldAmount, header.amount);
  CashLinesLayoutSet(&screen);
  PkFormRun(&form);
  inspect(screen);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  screen.list.Free();
  FilesClose(form.handles);
  return screen.loadResult;
}

}  // namespace cashlinestest
