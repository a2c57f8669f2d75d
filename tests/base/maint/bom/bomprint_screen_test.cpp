// The bill-of-materials print screen run on key scripts as the product
// screen runs it: the assembly check, the form-editing right, copies, a form
// that cannot be opened, and the print to a text file and to the preview.
#include "core/codekeys.h"
#include "maint/bom/bomprint_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/users.h"
#include "corefiles.h"
#include "formtextout.h"
#include "records/bom_record.h"
#include "reports/forms/formfiles.h"
#include "writertest.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "records/transinfopref_record.h"

namespace bomprint_screen_test {

using namespace wt;

constexpr char kForm[] = "BILL {ASSM_CODE} {REF......}\n{COMP_CODE} {NEEDED....}\n";

class BomPrintScreenTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Acme Supply Co.");
    if (HasFatalFailure()) return;
    users::Opened();
    // Ten of each on hand, K the assembly of three P.
    for (const char* code : {"K", "P"}) {
      mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}});
      mastertyped::Stock(code, "10", "1");
    }
    mastertyped::Bill("K", {{"P", "3"}});
    out_ = dir_ + "/bom.txt";
  }
  bool NoWorkFiles() { return !formtextout::WorkFilesLeft(dir_); }
  std::string out_;
};

TEST_F(BomPrintScreenTest, ANonAssemblyIsRefusedAndTheCursorStays) {
  formtextout::BomFormOnFile(dir_, kForm);
  ScreenRecorder keys("\"P\" Enter Enter Esc");
  EXPECT_EQ(BomPrintScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgBomNotAssembly)) << keys.All();
  ScreenRecorder unknown("\"Q\" Enter Enter Esc");
  BomPrintScreen();
  EXPECT_TRUE(unknown.SawMessage(kMsgBomNoProduct)) << unknown.All();
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(BomPrintScreenTest, F10PrintsTheBillToATextFileAndEndsTheScreen) {
  formtextout::BomFormOnFile(dir_, kForm);
  formtextout::TextOutput text(out_);
  ScreenRecorder keys("Enter \"R1\" Enter \"2\" Enter F10");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  const std::string printed = formtextout::ReadAll(out_);
  EXPECT_NE(printed.find("BILL K           R1"), std::string::npos) << printed << keys.All();
  EXPECT_NE(printed.find("P           6.0000"), std::string::npos) << printed;
  EXPECT_TRUE(NoWorkFiles());
}

// The form the program ships, to the preview: no code errors, the values in
// their places.
TEST_F(BomPrintScreenTest, F10PrintsTheShippedFormToThePreview) {
  std::string form = formtextout::ReadAll(corefiles::ProgDir() + "/ZOR4BASE/BOM.FMT");
  ASSERT_FALSE(form.empty());
  formtextout::BomFormOnFile(dir_, form);
  formtextout::TextOutput preview("");
  ScreenRecorder keys("Enter \"R1\" Enter \"2\" Enter F10");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  EXPECT_FALSE(keys.SawMessage(280)) << keys.All();
  std::vector<std::string> texts;
  for (const Sent& sent : Rec().sent)
    if (sent.op == rp::kRpOpCommand && (sent.code == rp::kRpText || sent.code == rp::kRpPlainText))
      texts.push_back(sent.Text());
  auto printed = [&](const std::string& t) {
    for (const std::string& x : texts)
      if (x.find(t) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(printed("MATERIALS"));
  EXPECT_TRUE(printed("Acme Supply Co."));
  EXPECT_TRUE(printed("R1"));
  EXPECT_TRUE(printed("6.0000")) << "three per assembly, two assemblies";
  EXPECT_TRUE(printed("4.0000")) << "ten on hand, four left";
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(BomPrintScreenTest, ZeroCopiesPrintNothingButEndTheReport) {
  formtextout::BomFormOnFile(dir_, kForm);
  formtextout::TextOutput text(out_);
  ScreenRecorder keys("Enter Enter Enter \"0\" F10");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  EXPECT_TRUE(std::ifstream(out_).good()) << "the report was started and ended";
  EXPECT_EQ(formtextout::ReadAll(out_).find("BILL"), std::string::npos);
  EXPECT_TRUE(NoWorkFiles());
}

TEST_F(BomPrintScreenTest, AFormThatCannotOpenKeepsTheScreen) {
  formtextout::BomFormOnFile(dir_, kForm);
  std::remove((dir_ + "/BOM.FMT").c_str());
  formtextout::TextOutput text(out_);
  ScreenRecorder keys("F10 Enter F10 Enter Esc");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  // The second F10 is still the screen's: the message shows twice.
  EXPECT_TRUE(keys.SawMessage(kMsgFormFileMissing)) << keys.All();
  EXPECT_EQ(keys.Count("The form file was not found"), 2) << keys.All();
  EXPECT_FALSE(std::ifstream(out_).good());
  EXPECT_TRUE(NoWorkFiles());
}

// F5 stays bound: the product chosen from the list is checked like one typed.
// F9 opens the form names screen; leaving it comes back here.
TEST_F(BomPrintScreenTest, TheProductListAndTheFormNames) {
  formtextout::BomFormOnFile(dir_, kForm);
  formtextout::TextOutput text(out_);
  ScreenRecorder keys("F9 Esc Enter F5 Enter F10");
  EXPECT_EQ(BomPrintScreen(), 0);
  EXPECT_TRUE(keys.Saw("Form Names")) << keys.All();
  EXPECT_FALSE(keys.Saw("not available yet")) << keys.All();
  EXPECT_NE(formtextout::ReadAll(out_).find("BILL K"), std::string::npos) << keys.All();
}

TEST_F(BomPrintScreenTest, TheFormEditorNeedsItsRight) {
  formtextout::BomFormOnFile(dir_, kForm);
  users::SecurityOn();
  AddUser("CLERK", "pw", {});
  SignedOnAs(kAccessUser, "CLERK");
  ScreenRecorder keys("F3 Enter Esc");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  EXPECT_TRUE(keys.SawMessage(1501)) << keys.All();
}

TEST_F(BomPrintScreenTest, NoFormSettingsEndTheScreen) {
  // A company whose form settings record is gone, as a damaged file leaves it.
  DeletePref(kPrefKeyTransInfo);
  ScreenRecorder keys("Enter Esc");
  EXPECT_EQ(BomPrintScreen("K"), 0);
  EXPECT_TRUE(keys.SawMessage(829)) << keys.All();
  EXPECT_TRUE(NoWorkFiles());
}

}  // namespace bomprint_screen_test
