// Setup > Form Setup from the menus, headless: copies typed for invoices are
// there when the screen is opened again; F9 opens the form names and F7 on
// the invoice's form prints its alignment pattern to the preview.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "run.h"

namespace formsetuphosttest {

class FormSetupMenu : public hostprog::CompanyTest {
 protected:
  FormSetupMenu() : CompanyTest("formsetup") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // The text after a label on the last screen that shows it.
  static std::string After(const std::string& out, const std::string& label, size_t width) {
    const size_t at = out.rfind(label);
    return at == std::string::npos ? std::string() : out.substr(at + label.size(), width);
  }
};

// Invoices is the fifth document; copies are field 9.
TEST_F(FormSetupMenu, CopiesSavedForInvoicesAreShownAgain) {
  const testrun::Result saved = Keys("Alt+S \"f\" \"I\" Enter Enter*7 \"2\" F10 Esc Enter");
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  const testrun::Result again = Keys("Alt+S \"f\" \"I\" Enter");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(After(again.out, "Copies:", 40).find("  2"), std::string::npos) << again.out;
}

// Field 4 of the form names is the invoice's form; F10 takes the layout
// dialog's preview.
TEST_F(FormSetupMenu, F9ThenF7PrintsTheInvoiceFormsPattern) {
  const testrun::Result r = Keys("Alt+S \"f\" \"I\" Enter F9 Down*3 F7 F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Custom Format"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Invoice No: XXXX"), std::string::npos) << "the invoice's pattern in the preview\n" << r.out;
}

// Alt+V on the main window opens the variables dictionary, which is on no menu.
TEST_F(FormSetupMenu, AltVOpensTheVariablesDictionary) {
  const testrun::Result r = Keys("Alt+V");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Variables Dictionary"), std::string::npos) << r.out;
}

}  // namespace formsetuphosttest
