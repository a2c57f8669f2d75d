// The codes of a company made from each template, and those made on their
// own screens, in one key form: each code's screen opens the record on file
// for the code typed or picked and saves it under the same key, and the
// customer and vendor screens take every code from their fields' pick lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company.h"
#include "company/companycreate.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "corefiles.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "records/custvend_record.h"
#include "records/journal_record.h"
#include "records/msgcode_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "screens.h"

namespace templatecodestest {

using company::CompanyFolder;

// One code file: its code's width and its screen.
struct CodeKind {
  const char* name;
  int file;
  int width;
  int32_t (*screen)(TagLookUp*);
};
const CodeKind kTerms{"terms", kTermsFile, sizeof(TermsRec::code) - 1, &EditTermsCode};
const CodeKind kTax{"tax", kTaxFile, sizeof(TagTax::code) - 1, &EditTaxCode};
const CodeKind kMessage{"message", kMessageCodeFile, sizeof(MessageCodeRec::code) - 1, &EditMsgCode};
const CodeKind kShipVia{"ship-via", kShipViaFile, sizeof(ShipViaRec::code) - 1, &EditShipVia};
const CodeKind kJournal{"journal", kJournalFile, kJournalCodeChars, &EditJournalCodes};

// The codes on file in key order, each as its bytes up to its NUL.
std::vector<std::string> Codes(const CodeKind& kind) {
  std::vector<std::string> out;
  std::vector<uint8_t> rec(2048);
  FileHandle h = company::Opened(kind.file);
  char key[nx::kMaxKeyLength] = {};
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), int32_t(rec.size())); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, rec.data(), int32_t(rec.size())))
    out.emplace_back(reinterpret_cast<const char*>(rec.data()), size_t(kind.width) + 1);
  return out;
}

std::string KeyForm(const std::string& code, int width) {
  char out[32] = {};
  CodeKeyForm(out, code, width);
  return std::string(out, size_t(width) + 1);
}

std::string Trimmed(const std::string& code) {
  std::string s(code.c_str());
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int32_t RunScreen(const CodeKind& kind, const std::string& script, ScreenRecorder* screens) {
  EXPECT_TRUE(screens->Feed(script)) << screens->Error();
  return kind.screen(nullptr);
}

class TemplateCodes : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  }
  // A company of the template type, open as the program opens it.
  void Make(int type) {
    const std::string folder = dir_ + "/t" + std::to_string(type);
    ScreenRecorder screens;
    ASSERT_EQ(ZORCreateCompany(type, 'I', 1, "T", folder.c_str(), 0, 0, 0), 1) << screens.All();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), folder.c_str(), nullptr), 0);
    std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", folder.c_str());
    SysPrefLoad(0, nullptr);
  }
  // Each code of the kind typed, then picked from the list, on its own
  // screen: the record on file opens and its save keeps its key.
  void OwnScreen(const CodeKind& kind) {
    SCOPED_TRACE(kind.name);
    const std::vector<std::string> before = Codes(kind);
    ASSERT_FALSE(before.empty());
    for (size_t i = 0; i < before.size(); ++i) {
      for (const std::string& script : {"\"" + Trimmed(before[i]) + "\" Enter F10 Esc",
                                        "F5 \"" + Trimmed(before[i]) + "\" Enter F10 Esc"}) {
        ScreenRecorder screens;
        RunScreen(kind, script, &screens);
        EXPECT_EQ(Codes(kind), before) << script << "\n" << screens.All();
      }
      EXPECT_EQ(before[i], KeyForm(before[i], kind.width));
    }
  }
  // A customer or vendor taking the index-th code of each kind from its
  // field's pick list, saved without a refusal.
  void Party(bool customer, size_t index) {
    const std::vector<std::string> taxes = Codes(kTax), terms = Codes(kTerms), messages = Codes(kMessage),
                                   vias = Codes(kShipVia);
    const size_t tax = index % taxes.size(), term = index % terms.size(), message = index % messages.size();
    // The list opens on the field's empty text; the code typed in it finds its row.
    auto pick = [](const std::string& row) { return " F5 \"" + Trimmed(row) + "\" Enter"; };
    const std::string code = "P" + std::to_string(index);
    // To the tax code; terms follow it, then the message code and the
    // ship-via code.
    std::string script = "\"" + code + "\" Enter \"Party\" Enter*18";
    script += pick(taxes[tax]) + pick(terms[term]) + (customer ? "" : " Enter*2") + pick(messages[message]);
    script += customer ? " Enter*7" : " Enter";
    script += pick(vias[0]) + " F10 Esc";
    SCOPED_TRACE(script);
    HookRecorder screens(script);
    CustVendScreen screen(customer);
    screen.Run(nullptr);
    char key[nx::kMaxKeyLength] = {};
    CodeKeyForm(key, code, 10);
    const TagCustVend p = CompanyFolder::ReadBack<TagCustVend>(customer ? kCustomerFile : kVendorFile, key, 11);
    EXPECT_EQ(std::string(p.taxCode, 6), taxes[tax]) << screens.All();
    EXPECT_EQ(std::string(p.termsCode, 6), terms[term]);
    EXPECT_EQ(std::string(p.messageCode, 6), messages[message]);
    EXPECT_EQ(std::string(p.shipViaCode, 16), vias[0]);
  }
};

TEST_F(TemplateCodes, EveryCodeIsTakenByItsOwnScreenAndByEveryScreenNamingIt) {
  for (int type = 1; type <= 10; ++type) {
    SCOPED_TRACE(type);
    Make(type);
    if (HasFatalFailure()) return;
    // Codes the company did not bring are made on their screens.
    for (const auto& [kind, script] : {std::pair{kMessage, "\"NEWMS\" Enter \"Made here\" Enter F10 Esc"},
                                       std::pair{kShipVia, "\"UPS\" Enter \"Ground\" Enter F10 Esc"},
                                       std::pair{kJournal, "\"SALES\" Enter F10 Esc"}}) {
      ScreenRecorder screens;
      RunScreen(kind, script, &screens);
      EXPECT_FALSE(Codes(kind).empty()) << kind.name << "\n" << screens.All();
    }
    for (const CodeKind& kind : {kTerms, kTax, kMessage, kShipVia, kJournal}) OwnScreen(kind);
    for (size_t i = 0; i < 3; ++i) {
      Party(true, i);
      Party(false, i);
    }
    // A journal code is looked up as ledger entries key it.
    EXPECT_EQ(Codes(kJournal).back(), std::string(GLTranKeyMake("SALES", "1").journalCode, kJournalCodeSize));
  }
}

}  // namespace templatecodestest
