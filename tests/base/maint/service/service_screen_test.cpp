// The service screen run headless: the code checks, the save's checks and
// rights, a caller's block, the history window and the purge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/udfvalues.h"
#include "core/datafiles.h"
#include "maint/product/product_init.h"
#include "maint/service/service_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/documents/prodhist.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "settings/interface_screen.h"
#include "settings/udfsettings.h"
#include "core/udflabels.h"
#include "fieldtypist.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "records/product_record.h"
#include "usersfolder.h"
#include "records/acctnumber.h"

namespace servicetest {

class ServiceTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Service Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
  }
  // The department mode ('N', 'C' or 'I') typed on the interface screen
  // with the cost of sales, sales and sales returns accounts it takes: the
  // company's detail accounts without departments, else the group accounts
  // of DepartmentChart.
  void Mode(char mode) {
    InterfacePref now{};
    ASSERT_TRUE(Stored(kPrefKeyInterface, &now));
    if (now.departmentMode == mode) return;
    const char* accounts = mode == 'N' ? "\"5000\" Enter \"4000\" Enter \"4100\"" : "\"5500\" Enter \"4500\" Enter \"4600\"";
    ScreenRecorder typed(std::string("\"") + (mode == 'I' ? 'P' : mode) + "\" Enter*5 " + accounts + " F10");
    EditInterface();
    ASSERT_TRUE(Stored(kPrefKeyInterface, &now));
    ASSERT_EQ(now.departmentMode, mode) << typed.All();
  }
  // A service typed on its screen, described "Service <code>". The service
  // as stored.
  static ServiceRec Typed(const char* code, std::vector<mastertyped::Typed> fields = {}) {
    fields.push_back({kServFieldDescription, std::string("Service ") + code});
    return mastertyped::Service(code, fields);
  }
  // The history slots 0 to 3 of the service on file typed in its history
  // window (Shift+F3): each slot's quantity (field 1 + 2 * slot) and amount
  // (field 2 + 2 * slot) as typed.
  void History(const char* code, std::vector<std::pair<int, std::string>> fields) {
    for (auto& f : fields) f.second = "\"" + f.second + "\" Enter";
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter Shift+F3", std::move(fields), "F10 Esc");
    EXPECT_EQ(EditServiceByParams(""), 0);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  // The service on file rewritten with a state no screen of this program
  // makes.
  void Rewritten(const ServiceRec& s) { Rewrite(kServiceFile, s.code, sizeof s.code, s); }
  bool Get(const char* code, ServiceRec* out) {
    FileHandle h;
    EXPECT_EQ(h.Open(kServiceFile), 0);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, code);
    return NxRead(nx::kOpGetEqual, h.get(), key, out, sizeof *out) == 0;
  }
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    return EditServiceByParams("");
  }
  int32_t RunWithCaller(const std::string& script, int32_t key, ServiceRec* record) {
    keys_ = std::make_unique<HookRecorder>(script);
    FileHandle h;
    EXPECT_EQ(h.Open(kServiceFile), 0);
    LookupDataBlock data{};
    data.fileNumber = kServiceFile;
    data.dataLength = kServiceRecordSize;
    data.handle = h.get();
    data.record = record;
    uint8_t work[kFdWorkSize] = {};
    std::memcpy(work, &key, sizeof key);
    TagLookUp block{};
    block.data = &data;
    block.work = work;
    const int32_t r = EditService(&block);
    std::memcpy(&cell_, work, sizeof cell_);
    return r;
  }
  // The service a line of the bill of the product ASSY, typed on its screen.
  void Component(const char* code) {
    if (All<TagProduct>(kProductFile).empty()) mastertyped::Product("ASSY", {});
    const size_t before = All<BomComponentRec>(kAssemblyFile).size();
    mastertyped::Bill("ASSY", {{code, "1"}});
    ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), before + 1);
  }

  std::unique_ptr<HookRecorder> keys_;
  int32_t cell_ = -1;
};

TEST_F(ServiceTest, CodesAndSaveChecks) {
  Typed("H1");
  History("H1", {{2 + 2 * 1, "10"}});
  Typed("H3");
  History("H3", {{2 + 2 * 3, "10"}});
  // Slot 4 is filled by no screen: the window leaves it.
  ServiceRec late{};
  ASSERT_TRUE(Get("H3", &late));
  late.historyQuantities[4] = 2;
  Rewritten(late);
  Typed("E1");
  // Group accounts for departments, and department 10's accounts under them.
  mastertyped::Chart({{.number = "4500", .type = "R", .cls = "G"},
                      {.number = "4600", .type = "R", .cls = "G"},
                      {.number = "5500", .type = "E", .cls = "G"},
                      {.number = "450010", .parent = "4500"},
                      {.number = "460010", .parent = "4600"},
                      {.number = "550010", .parent = "5500"}});
  // The department mode goes to products only while no product is on file:
  // its cases come first, and P1 is typed once they are done.
  const struct {
    const char* name;
    char mode;
    std::string keys;
    int message;      // 0: none of those below
    const char* code;  // the service looked at afterwards
    bool stored;
  } cases[] = {
      {"mode I with a blank department", 'I', "\"D1\" Enter F10", kMsgServiceDeptMissing, "D1", false},
      {"mode I with a department whose accounts exist", 'I', "\"D3\" Enter Enter Enter \"10\" F10", 0, "D3", true},
      {"mode I with a department without accounts", 'I', "\"D4\" Enter Enter Enter \"20\" F10", kMsgDeptSalesMissing,
       "D4", false},
      {"another mode saves a blank department", 'C', "\"D2\" Enter F10", 0, "D2", true},
      {"a product's code", 'N', "\"P1\" Enter F10", kMsgItemCodeTaken, "P1", false},
      {"a second new code keeps the typed values", 'N',
       "\"N1\" Enter \"Typed\" Enter Up Up End Backspace*2 \"N2\" Enter F10", 0, "N2", true},
      {"units 0", 'N', "\"U0\" Enter Enter*8 \"0\" F10", kMsgServiceUnitsZero, "U0", false},
      {"history in slot 1 asks, Cancel writes nothing", 'N', "\"H1\" Enter Enter Left Enter F10 Right Enter Esc",
       kMsgServiceHistoryQuestion, "H1", true},
      {"history in slots 3 and 4 asks nothing", 'N', "\"H3\" Enter Enter Left Enter F10", 0, "H3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mode(c.mode);
    if (c.mode == 'N' && All<TagProduct>(kProductFile).empty()) mastertyped::Product("P1", {});
    Run(c.keys);
    if (c.message) {
      EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    }
    for (int m : {kMsgServiceUnitsZero, kMsgServiceDeptMissing, kMsgServiceHistoryQuestion, kMsgItemCodeTaken})
      if (m != c.message) {
        EXPECT_FALSE(keys_->SawMessage(m)) << m << keys_->All();
      }
    ServiceRec s{};
    EXPECT_EQ(Get(c.code, &s), c.stored) << keys_->All();
    if (std::string(c.code) == "D3") {
      EXPECT_EQ(FieldTextOf(s.departmentCode, sizeof s.departmentCode), "10");
    }
    if (std::string(c.code) == "N2") {
      EXPECT_STREQ(s.description, "Typed");
      EXPECT_FALSE(Get("N1", &s));
    }
    if (std::string(c.code) == "H1") {
      EXPECT_EQ(s.activeFlag, kItemActive) << "Cancel writes nothing";
    }
    if (std::string(c.code) == "H3") {
      EXPECT_EQ(s.activeFlag, kItemInactive);
    }
  }
}

TEST_F(ServiceTest, AnExistingServicesUnitsAreProtectedAndAComponentStaysActive) {
  Typed("E1", {{kServFieldUnits, "12"}});
  Component("E1");
  // Typing over the units field changes nothing: it is passed over.
  Run("\"E1\" Enter Enter Left Enter F10 Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgServiceComponent)) << keys_->All();
  ServiceRec s{};
  ASSERT_TRUE(Get("E1", &s));
  EXPECT_EQ(s.activeFlag, kItemActive);
  EXPECT_EQ(s.unitsCount, 12);
}

TEST_F(ServiceTest, CallersBlock) {
  ServiceRec rec{};
  EXPECT_EQ(RunWithCaller("\"C1\" Enter F10", kPkKeyF8, &rec), kPkKeyF10) << keys_->All();
  ServiceRec s{};
  ASSERT_TRUE(Get("C1", &s));
  EXPECT_EQ(s.taxableFlag, 'Y');
  EXPECT_EQ(s.secondTotalFlag, 'N');
  EXPECT_EQ(s.serialFlag, 'N');
  EXPECT_EQ(s.unitsCount, 1);
  EXPECT_EQ(std::memcmp(&rec, &s, sizeof s), 0) << "the caller's buffer holds the record saved";

  // No delete, purge or new account with a block.
  RunWithCaller("F6 F8 Alt+U Esc", kPkKeyF9, &rec);
  EXPECT_FALSE(keys_->SawMessage(kMsgServiceDeleteQuestion));
  EXPECT_FALSE(keys_->SawMessage(kMsgServicePurgeQuestion));
  EXPECT_TRUE(Get("C1", &s));

  // A refused change right writes nothing and leaves the cell 0.
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddService});
  SignedOnAs(0, "CLERK");
  ServiceRec before = s;
  EXPECT_EQ(RunWithCaller("Down \"Changed\" Enter F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << keys_->All();
  ASSERT_TRUE(Get("C1", &s));
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST_F(ServiceTest, UnderATransactionCommandTheShortKeySet) {
  Typed("T1");
  for (int8_t flag : {0, 1}) {
    SCOPED_TRACE(flag ? "under a transaction command" : "from the Edit menu");
    SharedStateGet()->inTransactionCommand = flag;
    Run("Alt+U Esc Esc");
    EXPECT_EQ(keys_->SawMessage(kMsgServicePurgeQuestion), !flag) << keys_->All();
    Run("\"T1\" Enter F2 Esc Shift+F3 Esc Esc");
    SharedStateGet()->inTransactionCommand = 0;
    EXPECT_EQ(keys_->Saw(" Service History "), !flag);
    EXPECT_EQ(keys_->Saw("Change Code"), !flag);
    EXPECT_EQ(keys_->Saw("Item Descr."), !flag);
    EXPECT_TRUE(keys_->Saw("Notes")) << keys_->All();
  }
}

// The words of the history window's row that starts with label, as last shown.
std::vector<std::string> HistoryRow(const ScreenRecorder& keys, const std::string& label) {
  const auto& seen = keys.Seen();
  for (auto screen = seen.rbegin(); screen != seen.rend(); ++screen) {
    if (screen->find(" Service History ") == std::string::npos) continue;
    std::istringstream lines(*screen);
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find(label);
      if (at == std::string::npos) continue;
      std::istringstream words(line.substr(at + label.size()));
      std::vector<std::string> row;
      for (std::string w; words >> w;) row.push_back(w);
      if (!row.empty() && row.back().find_first_of("0123456789") == std::string::npos) row.pop_back();  // border
      return row;
    }
  }
  return {};
}

TEST_F(ServiceTest, HistoryChangesAndSave) {
  using Row = std::vector<std::string>;
  Typed("HS", {{kServFieldUnits, "12"}});
  History("HS", {{1 + 2 * 2, "2.00"}, {2 + 2 * 2, "200"}, {1 + 2 * 3, "3"}, {2 + 2 * 3, "250"}});
  // Slot 4 is filled by no screen: the window leaves it.
  ServiceRec h{};
  ASSERT_TRUE(Get("HS", &h));
  h.historyAmounts[4] = 99;
  h.historyQuantities[4] = 5;
  Rewritten(h);
  // Slot 0's amount and slot 1's quantity (1 measure and 6 units of 12) typed, then F10.
  Run("\"HS\" Enter Shift+F3 Enter \"7\" Enter \"1.06\" F10 Esc");
  // Quantities in measures and single units of 12; the changes and percents of slot 3 against slot 2.
  EXPECT_EQ(HistoryRow(*keys_, "Quantity"), (Row{"0.00", "1.06", "2.00", "3.00", "1", "50.00"})) << keys_->All();
  EXPECT_EQ(HistoryRow(*keys_, "Amount"), (Row{"7", "0", "200.00", "250", "50", "25.00"}));
  ServiceRec s{};
  ASSERT_TRUE(Get("HS", &s));
  EXPECT_DOUBLE_EQ(s.historyAmounts[0], 7);
  EXPECT_DOUBLE_EQ(s.historyQuantities[1], 18);
  EXPECT_DOUBLE_EQ(s.historyQuantities[2], 24);
  EXPECT_DOUBLE_EQ(s.historyAmounts[3], 250);
  EXPECT_DOUBLE_EQ(s.historyAmounts[4], 99) << "slot 4 is left";
  EXPECT_DOUBLE_EQ(s.historyQuantities[4], 5);

  // A zero base gives a zero percent.
  Typed("HZ");
  History("HZ", {{1 + 2 * 3, "4"}, {2 + 2 * 3, "100"}});
  Run("\"HZ\" Enter Shift+F3 F10 Esc");
  EXPECT_EQ(HistoryRow(*keys_, "Quantity"), (Row{"0", "0", "0.0000", "4", "4", "0.00"})) << keys_->All();
  EXPECT_EQ(HistoryRow(*keys_, "Amount"), (Row{"0", "0", "0.00", "100", "100", "0.00"}));
}

// Item descriptions, values (under a label typed on the settings screen) and
// a note file of the service on file, typed on its screen.
void Belongings(const char* code) {
  {
    ScreenRecorder typed("PgDn Down*12 \"Colour\" F10");
    EXPECT_EQ(EditUDFSettings(), 1);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
  const std::string c = code;
  {
    ScreenRecorder typed("\"" + c + "\" Enter Alt+A Enter Enter \"About " + c + "\" F10 F10 Esc");
    EditServiceByParams("");
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  fieldtypist::Typist typed("\"" + c + "\" Enter", {{kServFieldUdfValues, "\"Value of " + c + "\" Enter"}},
                            "F3 \"A note\" F10 F10 Esc");
  EditServiceByParams("");
  EXPECT_EQ(typed.Missed(), "") << typed.All();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

struct Left {
  bool service, description, values, note;
  bool operator==(const Left&) const = default;
};

TEST_F(ServiceTest, PurgeKeepsComponentsAndListsThem) {
  auto left = [this](const char* code) {
    ServiceRec s{};
    const bool service = Get(code, &s);
    CKyUDFDPS values(kServiceFile);
    EXPECT_TRUE(values.Open());
    const std::string note = std::string(DataPath()) + "/" + code + ".SRV";
    return Left{service, ItemMsgExists(0, code) == 1, values.Find(code), std::filesystem::exists(note)};
  };
  Typed("GONE", {{kServFieldInactive, "Y"}});
  Typed("KEEP");
  for (const char* code : {"GONE", "KEEP"}) Belongings(code);
  Component("KEEP");
  // The screen refuses to make a component inactive; an older file's may be.
  ServiceRec keep{};
  ASSERT_TRUE(Get("KEEP", &keep));
  keep.activeFlag = kItemInactive;
  Rewritten(keep);
  Typed("LIVE");
  ASSERT_EQ(left("KEEP"), (Left{true, true, true, true}));
  ASSERT_EQ(left("GONE"), (Left{true, true, true, true}));
  Run("Alt+U Left Enter Enter Esc");
  EXPECT_EQ(left("GONE"), (Left{false, false, false, false})) << keys_->All();
  EXPECT_EQ(left("KEEP"), (Left{true, true, true, true}));
  ServiceRec s{};
  EXPECT_TRUE(Get("LIVE", &s));
  EXPECT_TRUE(keys_->Saw("KEEP")) << "the kept component is listed";
}

// The keys that save first go no further when the save is refused.
TEST_F(ServiceTest, KeysThatSaveFirstStopWhenTheSaveIsRefused) {
  Typed("R1");
  const struct {
    const char* key;
    const char* opened;  // what the key shows once the save is done
  } cases[] = {
      {"Shift+F3", " Service History "}, {"F3", "R1.SRV"},
      {"Shift+F4", " Note File "},       {"Shift+F6", " Change Code "},
      {"Alt+A", " Item Descriptions "},
  };
  for (bool refused : {false, true}) {
    if (refused) {
      users::SecurityOn();
      AddUser("CLERK", "pw", {kRightAddService});
      SignedOnAs(0, "CLERK");
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (refused ? " refused" : " allowed"));
      Run(std::string("\"R1\" Enter \"Changed\" ") + c.key + " Esc Esc Esc Esc");
      EXPECT_EQ(keys_->Saw(c.opened), !refused) << keys_->All();
      ServiceRec s{};
      ASSERT_TRUE(Get("R1", &s));
      EXPECT_STREQ(s.description, refused ? "Service R1" : "Changed");
      if (!refused) {
        Run("\"R1\" Enter \"Service R1\" F10 Esc");
        ASSERT_TRUE(Get("R1", &s));
        ASSERT_STREQ(s.description, "Service R1") << keys_->All();
      }
    }
  }
}

}  // namespace servicetest
