// The import tests' company: the code files and accounts the importers
// look in, the interface accounts, the log written to a text file (or the
// preview), and a context made from a layout and an input text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "builders.h"
#include "core/screenfields.h"
#include "import/import_layout.h"
#include "import/import_run.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "reports/writer/repoutput.h"
#include "writertest.h"

namespace importfixture {

using namespace wt;

inline uint8_t g_kind = kRepTextFile;

inline int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

inline void PutCode(int file, const char* code) {
  if (file == kTaxFile) {
    TagTax tax{};
    CodeKeyForm(tax.code, code);
    build::Insert(file, tax);
  } else {
    TermsRec terms{};
    CodeKeyForm(terms.code, code);
    build::Insert(file, terms);
  }
}

class ImportTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    if (HasFatalFailure()) return;
    PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), (corefiles::ProgDir() + "/ZOR4BASE").c_str());
    Create({kCustomerFile, kVendorFile, kProductFile, kServiceFile, kFixedAssetFile, kAcctFile, kTaxFile,
            kTermsFile, kMessageCodeFile, kSalesPersonFile, kPriceBreakFile, kWeightUnitFile});
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_kind = kRepTextFile;
    Interface("1200", "2100");
    PutCode(kTaxFile, "T1");
    PutCode(kTermsFile, "N30");
    for (const char* a : {"1200", "2100", "1500", "1600", "6100"}) build::Insert(kAcctFile, build::Account(a));
    build::Insert(kAcctFile, build::Account("1000", "", '1', kAcctTypeAsset, kAcctClassGroup));
  }

  void Interface(const char* receivables, const char* payables, char mode = 'N') {
    InterfacePref iface{};
    std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
    iface.departmentMode = mode;
    std::snprintf(iface.accounts[kIfaceReceivables], 11, "%-10s", receivables);
    std::snprintf(iface.accounts[kIfacePayables], 11, "%-10s", payables);
    if (!*receivables) std::memset(iface.accounts[kIfaceReceivables], 0, 11);
    if (!*payables) std::memset(iface.accounts[kIfacePayables], 0, 11);
    PutPref(kPrefKeyInterface, &iface, sizeof iface);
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
  static std::vector<TagCustVend> Customers() { return All<TagCustVend>(kCustomerFile); }
  static const TagCustVend* Find(const std::vector<TagCustVend>& all, const std::string& code) {
    for (const TagCustVend& c : all) {
      std::string k(c.code, strnlen(c.code, sizeof c.code));
      while (!k.empty() && k.back() == ' ') k.pop_back();
      if (k == code) return &c;
    }
    return nullptr;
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
