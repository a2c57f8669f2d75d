// The import tests' company, made by File > New: the code files and
// accounts the importers look in and the interface accounts, typed on their
// screens; the log written to a text file (or the preview), and a context
// made from a layout and an input text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/screenfields.h"
#include "core/sessiondates.h"
#include "core/udflabels.h"
#include "core/users.h"
#include "filenew.h"
#include "records/acctnumber.h"
#include "import/import_layout.h"
#include "import/import_run.h"
#include "panelkit/util.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "reports/writer/repoutput.h"
#include "settingstyped.h"
#include "typedchart.h"
#include "usersfolder.h"
#include "writertest.h"

namespace importfixture {

using namespace wt;

inline uint8_t g_kind = kRepTextFile;

inline int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

class ImportTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    if (HasFatalFailure()) return;
    PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), (corefiles::ProgDir() + "/ZOR4BASE").c_str());
    // A company made by File > New in January 2024, January its current
    // period.
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Import Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(1);
    if (HasFatalFailure()) return;
    // Signed on in January 2024: the current period of the files' dates.
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_kind = kRepTextFile;
    // The chart, the interface, the tax code (on 2300: an interface account
    // is refused there) and the terms as a user sets them up.
    typedchart::Typed({{"1000", "A", "", "G"},
                       {"1200", "A"},
                       {"1300", "A"},
                       {"1500", "A"},
                       {"1600", "A"},
                       {"2100", "L"},
                       {"2300", "L"},
                       {"4000", "R"},
                       {"4100", "R"},
                       {"5000", "E"},
                       {"6100", "E"}});
    Interface("1200", "2100");
    mastertyped::Tax("T1", "2300", "0");
    mastertyped::Terms("N30", "Net 30", 30);
  }

  void TearDown() override {
    SessionDatesSet(0, 0);
    PkProgramDateSet(0);
    WriterTest::TearDown();
  }

  // The interface typed on its screen: receivables and payables as given
  // ("" none), the product accounts.
  static void Interface(const char* receivables, const char* payables) {
    settingstyped::Interface({{kIfaceReceivables, receivables},
                              {kIfacePayables, payables},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}});
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string LogPath() const { return Path("importlog.txt"); }

  // A context on the layout (written as LAY.IPT) and the input text.
  void Prepare(int type, const std::vector<int32_t>& layout, const std::string& input) {
    context_ = ImportContext{};
    context_.type = type;
    ASSERT_EQ(LayoutFileWrite(Path("LAY.IPT").c_str(), type, layout), 1);
    std::snprintf(context_.layoutPath, sizeof context_.layoutPath, "%s", Path("LAY.IPT").c_str());
    std::ofstream(Path("input.csv"), std::ios::binary) << input;
    std::snprintf(context_.inputPath, sizeof context_.inputPath, "%s", Path("input.csv").c_str());
    ASSERT_EQ(ImportLayoutRead(&context_), 1);
    ASSERT_EQ(ImportFieldsDescribe(&context_), 1);
    ASSERT_TRUE(ImportTypeSet(&context_));
    std::remove(LogPath().c_str());
    int handle = -1;
    ASSERT_EQ(PkFileCreate(LogPath().c_str(), &handle), 0);
    g_nextHandle = handle;
    g_nextFormat = kRepFormatText;
  }
  int Run(const char* keys = "") {
    ScreenRecorder screens(keys);
    const int result = ImportRun(&context_);
    seen_ = screens.All();
    asked_ = screens.Count("already on file");
    if (g_nextHandle >= 0) PkFileClose(g_nextHandle), g_nextHandle = -1;
    return result;
  }
  std::string Log() const { return Read(LogPath()); }
  // The validation pass alone: true when it found nothing wrong.
  bool Validate(const char* keys = "") {
    ScreenRecorder screens(keys);
    const bool ok = ImportPrepare(&context_);
    ImportFinish(&context_);
    seen_ = screens.All();
    if (g_nextHandle >= 0) PkFileClose(g_nextHandle), g_nextHandle = -1;
    return ok;
  }
  // A customer typed on its screen: the name, 1200, T1 and N30.
  static void Customer(const char* code, const char* name) {
    const TagCustVend c = mastertyped::Customer(
        code, {{kCVFieldName, name}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T1"}, {kCFieldTerms, "N30"}});
    EXPECT_EQ(Name(&c), name);
  }
  // The customer on file deleted with F6 on its screen.
  static void CustomerDeleted(const char* code) {
    HookRecorder typed(std::string("\"") + code + "\" Enter F6 Enter Esc");
    CustVendScreen screen(true);
    screen.Run(nullptr);
    EXPECT_FALSE(Find(Customers(), code)) << typed.All();
  }
  static std::vector<TagCustVend> Customers() { return All<TagCustVend>(kCustomerFile); }
  static const TagCustVend* Find(const std::vector<TagCustVend>& all, const std::string& code) {
    for (const TagCustVend& c : all) {
      std::string k(c.code, strnlen(c.code, sizeof c.code));
      while (!k.empty() && k.back() == ' ') k.pop_back();
      if (k == code) return &c;
    }
    return nullptr;
  }

  static std::string Code(const TagCustVend& c) {
    std::string k(c.code, strnlen(c.code, sizeof c.code));
    while (!k.empty() && k.back() == ' ') k.pop_back();
    return k;
  }

  static std::string Name(const TagCustVend* c) {
    if (!c) return "(none)";
    std::string n(c->address.name, strnlen(c->address.name, sizeof c->address.name));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  }

  ImportContext context_;
  std::string seen_;
  int asked_ = 0;
};

}  // namespace importfixture
