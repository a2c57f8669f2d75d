// The customer and vendor lists and the customer value list over real files:
// the parties typed on their screens in a company made by File > New.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "lookupfolder.h"
#include "lookups/flycustvend.h"
#include "lookups/lookupprefs.h"
#include "records/custvend_record.h"
#include "screens.h"

namespace flycustvendtest {

// Runs the customer, vendor and customer value lists by key scripts and checks the choice as well
// as the state left behind: key path, temporary index, file position and remembered choice. During
// a customer run the callback WatchKey notes the key path and index in g_seen, and the test
// compares that with the file once the run is over. The callback is a plain function that gets
// only the TagLookUp, so the handle reaches it through g_handle, which must be set before the run.
struct Seen {
  int16_t path = -1;
  bool tempIndex = false;
};
Seen g_seen;
int16_t g_handle = 0;
// A later call overwrites what an earlier one noted, so g_seen holds the state at the last call of
// the run. The index counts as present only when the key query succeeds and reports at least one
// segment.
int32_t WatchKey(TagLookUp*) {
  int16_t lock = 0;
  NxGetDefaults(g_handle, &g_seen.path, &lock);
  uint8_t spec[24 * 16];
  int16_t segments = 0;
  g_seen.tempIndex = NxKeyDef(g_handle, spec, nx::kTempKeyNumber, &segments) == 0 && segments > 0;
  return 0;
}

// A code in its stored form.
std::string Code(const char* typed) {
  // Tests compare against this form because the codes read from the files are in it too, not as
  // typed.
  char out[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(out, typed);
  return out;
}

class CustVend : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    // The remembered choices live outside the fixture, so one test's choice would otherwise still
    // be there in the next.
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupMasterChoiceGet(t), 0, sizeof(LookupMasterChoice));
    g_seen = Seen{};
  }
  // A customer or vendor typed on its screen: its name, inactive when the
  // status is 'I', a customer's short code (its billing group) as given.
  void Add(int file, const char* code, const char* name, char status = 'A', const char* group = "") {
    // Customers and vendors have their own field numbers for account, tax and terms, while name
    // and inactive flag are shared.
    const bool customer = file == kCustomerFile;
    std::vector<mastertyped::Typed> fields = {
        {kCVFieldName, name},
        {customer ? kCFieldControlAcct : kVFieldControlAcct, customer ? "1200" : "2000"},
        {customer ? kCFieldTax : kVFieldTax, "STAX"},
        {customer ? kCFieldTerms : kVFieldTerms, "N30"}};
    if (status == 'I') fields.push_back({kCVFieldInactive, "Y"});
    // The short code is a customer field, so a call for a vendor has to leave the group empty.
    if (*group) fields.push_back({kCFieldShortCode, group});
    const TagCustVend r = mastertyped::Party(customer, code, fields);
    EXPECT_EQ(r.activeFlag, status) << code;
  }
  // The code of the record the handle stands on.
  std::string Current(int file) {
    uint32_t at = 0;
    TagCustVend r{};
    if (NxPosition(nx::kOpGetPosition, Open(file), &at) != 0 ||
        NxRead(nx::kOpGetDirect, Open(file), &at, &r, sizeof r) != 0)
      return "<none>";
    return r.code;
  }
  // Switches the handle to the code key before the read and leaves it there, so a test that cares
  // about the key path must set it afterwards.
  void StandOn(int file, const char* code) {
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, code);
    TagCustVend r{};
    NxSetDefaults(Open(file), kCustVendKeyCode, -1);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, Open(file), key, &r, sizeof r), 0) << code;
  }
  // Each run gets a new recorder, so recorder_ tells only of the latest run.
  bool Customers(const std::string& script, const char* start, uint8_t active, int keep = 0) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    g_handle = Open(kCustomerFile);
    return FlyCustomers(start, keep, g_handle, &out_, 4, 9, 13, 70, &WatchKey, active);
  }
  bool HasTempIndex(int file) {
    uint8_t spec[24 * 16];
    int16_t segments = 0;
    return NxKeyDef(Open(file), spec, nx::kTempKeyNumber, &segments) == 0 && segments > 0;
  }
  // Clears the remembered customer, which is slot 1; vendors use slot 2.
  void Forget() { std::memset(LookupMasterChoiceGet(1), 0, sizeof(LookupMasterChoice)); }

  TagCustVend out_{};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(CustVend, ActiveOnlyIndexLivesOnlyDuringARunWithAStartCode) {
  Add(kCustomerFile, "AB", "Abbot");
  Add(kCustomerFile, "BA", "Baker", 'I');
  Add(kCustomerFile, "BB", "Brown");
  Add(kCustomerFile, "CC", "Carter");
  // The account key is set so that a run which left the handle on another path would show up
  // afterwards.
  NxSetDefaults(Open(kCustomerFile), kCustVendKeyAccount, -1);

  // BA comes first among the B codes but is inactive, so the run has to land on BB.
  ASSERT_TRUE(Customers("F8 Enter", "B", 1));
  EXPECT_EQ(out_.code, Code("BB")) << "the start code lands on the first active B customer\n" << recorder_->All();
  EXPECT_EQ(g_seen.path, nx::kTempKeyNumber);
  EXPECT_TRUE(g_seen.tempIndex);
  EXPECT_FALSE(HasTempIndex(kCustomerFile)) << "dropped after the run";
  EXPECT_EQ(Path(kCustomerFile), kCustVendKeyAccount) << "the caller's key path is back";
  EXPECT_EQ(Current(kCustomerFile), Code("BB")) << "the handle stands on the choice";
  EXPECT_EQ(LookupMasterChoiceGet(1)->code, Code("BB"));
  EXPECT_STREQ(LookupMasterChoiceGet(1)->name, "Brown");
  EXPECT_FALSE(recorder_->Saw("Baker"));

  // The run before left BB as the remembered customer; it is cleared so that the next run has
  // neither a start code nor an earlier choice.
  Forget();
  ASSERT_TRUE(Customers("F8 End Enter", nullptr, 1));
  EXPECT_EQ(out_.code, Code("CC"));
  EXPECT_EQ(g_seen.path, 0) << "no start code: no index";
  EXPECT_FALSE(g_seen.tempIndex);
  EXPECT_EQ(Path(kCustomerFile), kCustVendKeyAccount);
  EXPECT_FALSE(recorder_->Saw("Baker"));
}

TEST_F(CustVend, HistoryKeyOnlyOnARowAndBackOnTheSameRow) {
  // The file has no customers yet, so F3 has no row to work on and must pass without a message.
  ASSERT_FALSE(Customers("F3 Esc", nullptr, 0));
  EXPECT_FALSE(recorder_->Saw("not available")) << recorder_->All();

  Add(kCustomerFile, "AB", "Abbot");
  Add(kCustomerFile, "BB", "Brown");
  Add(kCustomerFile, "CC", "Carter");
  Open(kOIFileReceivables);
  // F3 shows the row's customer in the history view; F10 closes it.
  ASSERT_TRUE(Customers("Right Right Right Down F3 F10 Enter", nullptr, 0));
  EXPECT_TRUE(recorder_->Saw("Customer code:")) << recorder_->All();
  // Screen 0 is the list before any key and each key adds one: 1 to 3 follow the Rights, 4 the
  // Down and 5 the F3. So screen 5 is the history view and screen 3 the list scrolled to its right
  // end.
  EXPECT_NE(recorder_->Seen().at(5).find("Brown"), std::string::npos) << recorder_->Seen().at(5);
  EXPECT_EQ(out_.code, Code("BB")) << "the list came back to the row F3 was pressed on";
  EXPECT_NE(recorder_->Seen().at(3).find("Dept"), std::string::npos) << recorder_->Seen().at(3);
}

TEST_F(CustVend, VendorListHasNoHistoryKeyAndNoDepartmentColumn) {
  Add(kVendorFile, "V1", "Vendor one");
  Add(kVendorFile, "V2", "Vendor two");
  const int16_t h = Open(kVendorFile);
  // The file stands on V2, yet with no start code the list opens on V1, which is what Enter then
  // takes.
  StandOn(kVendorFile, "V2");
  ScreenRecorder keys("Right Right Right F3 Enter");
  TagCustVend out{};
  // F3 is pressed before Enter; the run still ends with a choice and no message, so the key does
  // nothing here.
  ASSERT_TRUE(FlyVendors(nullptr, 1, h, &out, 4, 9, 13, 70, nullptr, 0));
  EXPECT_EQ(out.code, Code("V1"));
  EXPECT_FALSE(keys.Saw("not available"));
  const std::string right = keys.Seen().at(3);
  EXPECT_NE(right.find("Balance"), std::string::npos) << right;
  EXPECT_EQ(right.find("Dept"), std::string::npos) << right;
  EXPECT_EQ(LookupMasterChoiceGet(2)->code, Code("V1"));
  EXPECT_EQ(Current(kVendorFile), Code("V1")) << "on the choice even with keep position";

  // The first run moved the file to V1, so it is put on V2 again to see where Esc leaves it.
  StandOn(kVendorFile, "V2");
  ScreenRecorder leave("Esc");
  EXPECT_FALSE(FlyVendors(nullptr, 1, h, &out, 4, 9, 13, 70, nullptr, 0));
  EXPECT_EQ(Current(kVendorFile), Code("V2")) << "left: back on the caller's record";
}

class Values : public CustVend {
 protected:
  // The value buffer is both start value and result and is changed in place. The recorder ends
  // with this call, so its text is copied to seen_ for the checks that follow.
  std::vector<std::string> Run(const std::string& script, char* value, int* result) {
    ScreenRecorder keys(script);
    CCustValueLookDlg dlg(10, 734);
    *result = dlg.Run(value);
    seen_ = keys.All();
    return dlg.Values();
  }
  std::string seen_;
};

// WEST occurs twice and gives one entry, C3 has no short code and gives none, and NORTH belongs to
// an inactive customer. That leaves three values, and End stands on the last, WEST.
TEST_F(Values, DistinctValuesOfActiveCustomersInOrder) {
  Add(kCustomerFile, "C1", "One", 'A', "WEST");
  Add(kCustomerFile, "C2", "Two", 'A', "EAST");
  Add(kCustomerFile, "C3", "Three", 'A', "");
  Add(kCustomerFile, "C4", "Four", 'I', "NORTH");
  Add(kCustomerFile, "C5", "Five", 'A', "WEST");
  Add(kCustomerFile, "C6", "Six", 'A', "SOUTH");
  char value[64] = "";
  int result = 0;
  const auto values = Run("End Enter", value, &result);
  EXPECT_EQ(values, (std::vector<std::string>{"EAST", "SOUTH", "WEST"}));
  EXPECT_NE(result, 0);
  EXPECT_STREQ(value, "WEST");
  EXPECT_EQ(seen_.find("NORTH"), std::string::npos) << "inactive customers give nothing";
  EXPECT_FALSE(HasTempIndex(kCustomerFile));

  // The blanks are trimmed and the compare ignores case: by bytes a small o sorts after a capital
  // O, so "So" would pass SOUTH and open on WEST.
  std::strcpy(value, " So ");
  Run("Enter", value, &result);
  EXPECT_STREQ(value, "SOUTH") << "a start value opens on the first value at or after it";
}

TEST_F(Values, EmptyFieldsGiveAnEmptyListAndTheStartValueIsTrimmed) {
  Add(kCustomerFile, "C1", "One", 'A', "");
  Add(kCustomerFile, "C2", "Two", 'A', "");
  char value[64] = "";
  // Preset to 1 so that the 0 expected below must come from the run.
  int result = 1;
  EXPECT_TRUE(Run("Enter", value, &result).empty());
  EXPECT_EQ(result, 0);

  // Only the blanks go; the case of the typed value stays as it was.
  std::strcpy(value, " West ");
  Run("Esc", value, &result);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(value, "West") << "trimmed in place though the user left";
}

}  // namespace flycustvendtest
