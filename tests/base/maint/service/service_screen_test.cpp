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
#include "builders.h"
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
#include "usersfolder.h"
#include "records/acctnumber.h"

namespace servicetest {

class ServiceTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    for (int file : {kServiceFile, kProductFile, kAcctFile, kAssemblyFile, kFileItemDetail, kUDFServiceFile,
                     kMessageCodeFile})
      ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
    Mode('N');
  }
  void Mode(char mode) {
    auto iface = Keyed<InterfacePref>(kPrefKeyInterface);
    iface.departmentMode = mode;
    AcctNumberPut(iface.accounts[4], "4100");
    AcctNumberPut(iface.accounts[5], "4000");
    AcctNumberPut(iface.accounts[6], "5000");
    Put(iface);
  }
  static ServiceRec Service(const char* code, char status = kItemActive) {
    ServiceRec s{};
    ServiceInitRecord(&s);
    ItemCodeForm(s.code, code);
    std::snprintf(s.description, sizeof s.description, "Service %s", code);
    s.activeFlag = status;
    return s;
  }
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
  void Component(const char* code) {
    BomComponentRec line{};
    ItemCodeForm(line.assemblyCode, "ASSY");
    ItemCodeForm(line.componentCode, code);
    line.quantity = 1;
    Insert(kAssemblyFile, line);
  }

  std::unique_ptr<HookRecorder> keys_;
  int32_t cell_ = -1;
};

TEST_F(ServiceTest, CodesAndSaveChecks) {
  TagProduct product{};
  ItemCodeForm(product.code, "P1");
  Insert(kProductFile, product);
  ServiceRec history = Service("H1");
  history.historyAmounts[1] = 10;
  Insert(kServiceFile, history);
  ServiceRec late = Service("H3");
  late.historyAmounts[3] = 10;
  late.historyQuantities[4] = 2;
  Insert(kServiceFile, late);
  Insert(kServiceFile, Service("E1"));
  for (const char* number : {"400010", "410010", "500010"}) Insert(kAcctFile, build::Account(number));
  const struct {
    const char* name;
    char mode;
    std::string keys;
    int message;      // 0: none of those below
    const char* code;  // the service looked at afterwards
    bool stored;
  } cases[] = {
      {"a product's code", 'N', "\"P1\" Enter F10", kMsgItemCodeTaken, "P1", false},
      {"a second new code keeps the typed values", 'N',
       "\"N1\" Enter \"Typed\" Enter Up Up End Backspace*2 \"N2\" Enter F10", 0, "N2", true},
      {"units 0", 'N', "\"U0\" Enter Enter*8 \"0\" F10", kMsgServiceUnitsZero, "U0", false},
      {"mode I with a blank department", 'I', "\"D1\" Enter F10", kMsgServiceDeptMissing, "D1", false},
      {"another mode saves a blank department", 'C', "\"D2\" Enter F10", 0, "D2", true},
      {"mode I with a department whose accounts exist", 'I', "\"D3\" Enter Enter Enter \"10\" F10", 0, "D3", true},
      {"mode I with a department without accounts", 'I', "\"D4\" Enter Enter Enter \"20\" F10", kMsgDeptSalesMissing,
       "D4", false},
      {"history in slot 1 asks, Cancel writes nothing", 'N', "\"H1\" Enter Enter Left Enter F10 Right Enter Esc",
       kMsgServiceHistoryQuestion, "H1", true},
      {"history in slots 3 and 4 asks nothing", 'N', "\"H3\" Enter Enter Left Enter F10", 0, "H3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mode(c.mode);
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
  ServiceRec e = Service("E1");
  e.unitsCount = 12;
  Insert(kServiceFile, e);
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
  Security(true);
  AddUser("CLERK", "pw", {kRightAddService});
  SignedOnAs(0, "CLERK");
  ServiceRec before = s;
  EXPECT_EQ(RunWithCaller("Down \"Changed\" Enter F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << keys_->All();
  ASSERT_TRUE(Get("C1", &s));
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST_F(ServiceTest, UnderATransactionCommandTheShortKeySet) {
  Insert(kServiceFile, Service("T1"));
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
  ServiceRec h = Service("HS");
  h.unitsCount = 12;
  h.historyQuantities[2] = 24;
  h.historyQuantities[3] = 36;
  h.historyAmounts[2] = 200;
  h.historyAmounts[3] = 250;
  h.historyAmounts[4] = 99;
  h.historyQuantities[4] = 5;
  Insert(kServiceFile, h);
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
  h = Service("HZ");
  h.historyAmounts[3] = 100;
  h.historyQuantities[3] = 4;
  Insert(kServiceFile, h);
  Run("\"HZ\" Enter Shift+F3 F10 Esc");
  EXPECT_EQ(HistoryRow(*keys_, "Quantity"), (Row{"0", "0", "0.0000", "4", "4", "0.00"})) << keys_->All();
  EXPECT_EQ(HistoryRow(*keys_, "Amount"), (Row{"0", "0", "0.00", "100", "100", "0.00"}));
}

// Item descriptions, values and a note file beside the service of code.
void Belongings(const char* code, ServiceRec* service) {
  ItemMsgRow row{};
  ItemCodeForm(row.itemCode, code);
  row.kind = 'D';
  std::snprintf(row.text, sizeof row.text, "About %s", code);
  build::Insert(kFileItemDetail, row);
  CKyUDFDPS values(kServiceFile);
  ASSERT_TRUE(values.Open());
  values.InitStruct(code);
  std::snprintf(values.Values()->texts[0], sizeof values.Values()->texts[0], "Value of %s", code);
  ASSERT_TRUE(values.Save());
  std::snprintf(service->noteFileName, sizeof service->noteFileName, "%s.SRV", code);
  std::FILE* note = std::fopen((std::string(DataPath()) + "/" + service->noteFileName).c_str(), "w");
  ASSERT_NE(note, nullptr);
  std::fclose(note);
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
  for (const char* code : {"GONE", "KEEP"}) {
    ServiceRec s = Service(code, kItemInactive);
    Belongings(code, &s);
    Insert(kServiceFile, s);
  }
  Insert(kServiceFile, Service("LIVE"));
  Component("KEEP");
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
  Insert(kServiceFile, Service("R1"));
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
      Security(true);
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
        FileHandle h;
        ASSERT_EQ(h.Open(kServiceFile), 0);
        char key[nx::kMaxKeyLength] = {};
        ItemCodeForm(key, "R1");
        ServiceRec r{};
        ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r), 0);
        r = Service("R1");
        ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r), 0);
      }
    }
  }
}

}  // namespace servicetest
