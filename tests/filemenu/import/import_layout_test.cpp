// Import layouts on file: reading one for an import, describing its fields
// from the column dictionary, the required fields of a type, writing one
// whole, an import line into a customer record, and the layout editor run
// headless on key scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "import/import_layout.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "msgfolder.h"
#include "records/custvend_record.h"

namespace import_layout_test {

namespace fs = std::filesystem;

// Holds one ImportContext that the calls under test fill step by step: reading a layout sets the
// field numbers, describing adds offsets and types, and parsing a line uses both. Put and Held
// write and read layout files in the test's folder. GoogleTest builds a new fixture for a test, so
// nothing carries over between tests, but the cases inside one test do share the context.
class Layouts : public msgtest::MsgTest {
 protected:
  void SetUp() override {
    MsgTest::SetUp();
    context_.type = kImportCustomers;
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Put(const char* name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // A missing file also gives an empty text, so a test that needs a file to be absent has to ask
  // fs::exists.
  std::string Held(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the editor on a layout of the type with the keys given.
  void Edit(int type, const char* name, ScreenRecorder& keys) {
    // The editor takes its type and layout name from the context, so both must be set before the
    // call.
    context_.editor.type = type;
    std::snprintf(context_.editor.name, sizeof context_.editor.name, "%s", name);
    // The editor returns 1 even when it refuses a layout or the user declines a new one. The
    // caller must look at the screens and the file to learn what happened.
    EXPECT_EQ(ImportLayoutEdit(&context_), 1) << keys.All();
  }
  // The customers' offered fields after "All", as a layout text.
  static std::string AllCustomerFields() {
    // The first offered entry is "All" itself, which is no field, so the copy starts one after it.
    // Begin and end come from two calls, so the function has to hand out the same container both
    // times.
    std::vector<int32_t> all(ImportLayoutOffered(kImportCustomers).begin() + 1,
                             ImportLayoutOffered(kImportCustomers).end());
    return ImportLayoutText(kImportCustomers, all);
  }

  ImportContext context_;
};

TEST_F(Layouts, AnImportReadsTheFieldNumbersOrRefusesTheFile) {
  struct Case {
    const char* text;  // null: no file
    int message;
    std::vector<int16_t> fields;
  };
  // 65537 would become field 1 if it were cut to 16 bits (65537 - 65536), so it has to be refused.
  // A list without its closing point is refused too, since it may have been cut short. 66 is the
  // vendors' type, offered here to a customer import.
  const Case cases[] = {
      {"22:1,53,54.", 0, {1, 53, 54}},
      {nullptr, kMsgLayoutCannotOpen, {}},
      {"", kMsgLayoutCannotRead, {}},
      {"22:1,53,54", kMsgLayoutBadNumber, {}},
      {"22:1,65537.", kMsgLayoutBadNumber, {}},
      {"66:1.", kMsgLayoutOtherType, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    // Clears the file of the previous case, so that the case with a null text really finds none.
    fs::remove(Path("CUST.IPT"));
    if (c.text) Put("CUST.IPT", c.text);
    std::snprintf(context_.layoutPath, sizeof context_.layoutPath, "%s", Path("CUST.IPT").c_str());
    msgtest::Screens keys;
    EXPECT_EQ(ImportLayoutRead(&context_), c.message ? 0 : 1);
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
    // The context still holds the three fields of the first case when a later one is refused, so a
    // count of 0 shows that a refusal clears them.
    ASSERT_EQ(context_.fieldCount, int(c.fields.size()));
    if (c.message) {
      EXPECT_TRUE(context_.fields.empty());
      continue;
    }
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(context_.fields[i].fieldNumber, c.fields[i]);
    // An entry numbered -1 follows the last field and is not included in fieldCount.
    EXPECT_EQ(context_.fields.back().fieldNumber, -1);
  }
}

TEST_F(Layouts, VendorsAreDescribedByTheCustomersDictionaryAndALineFillsTheRecord) {
  Put("VEND.IPT", "66:1,53,21.");
  context_.type = kImportVendors;
  std::snprintf(context_.layoutPath, sizeof context_.layoutPath, "%s", Path("VEND.IPT").c_str());
  ASSERT_EQ(ImportLayoutRead(&context_), 1);
  ASSERT_EQ(ImportFieldsDescribe(&context_), 1);
  // Vendors share the customers' record, so the field numbers 1, 53 and 21 lead to the code, the
  // name and the credit limit in TagCustVend.
  EXPECT_EQ(context_.fields[0].offset, int16_t(offsetof(TagCustVend, code)));
  EXPECT_EQ(context_.fields[1].offset, int16_t(offsetof(TagCustVend, address.name)));
  EXPECT_EQ(context_.fields[2].type, kLookDouble);

  context_.recordLength = int16_t(sizeof(TagCustVend));
  std::string line = "v100,\"Harbour \"\"Tools\"\"\",1500.5";
  // The context keeps a bare pointer into this string, which must therefore outlive the parse.
  context_.line = line.data();
  ASSERT_EQ(ImportRecordParse(&context_), 1);
  TagCustVend v;
  // Copying the bytes out avoids reading the raw buffer through a pointer of another type.
  std::memcpy(&v, context_.recordBuffer, sizeof v);
  char code[sizeof v.code];
  CustVendCodeForm(code, "V100");
  EXPECT_STREQ(v.code, code) << "the code is upper-cased and padded";
  // The name takes 15 characters once the doubled quotes are reduced, so the sixteenth shows the
  // first padding blank.
  EXPECT_EQ(std::string(v.address.name).substr(0, 16), "Harbour \"Tools\" ");
  EXPECT_EQ(v.creditLimit, 1500.5);
  EXPECT_EQ(context_.badField, kImportNoBadField);
  EXPECT_EQ(std::string(v.taxCode), "     ") << "fields outside the layout are padded";

  // Two values meet a layout of three fields. The context's pointer is not set again because this
  // shorter text fits the buffer already held; a longer one could move it.
  line = "v100,Harbour Tools";
  msgtest::Screens keys;
  EXPECT_EQ(ImportRecordParse(&context_), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgImportTooFewFields)) << keys.All();
}

TEST_F(Layouts, RequiredFieldsAreNamedWhenMissing) {
  // The list ends at -1 and not at a given length. The code stands second, so the check has to
  // look beyond the first number.
  const int32_t withCode[] = {53, 1, -1};
  const int32_t withoutCode[] = {53, -1};
  for (int type : {kImportCustomers, kImportVendors, kImportProducts, kImportServices, kImportAssets}) {
    SCOPED_TRACE(type);
    msgtest::Screens keys;
    EXPECT_EQ(ImportRequiredFieldsCheck(type, withCode), 1);
    EXPECT_EQ(keys.Waits(), 0u);
    EXPECT_EQ(ImportRequiredFieldsCheck(type, withoutCode), 0);
    EXPECT_TRUE(keys.Saw("Add these fields before saving:")) << keys.All();
    EXPECT_TRUE(keys.Saw(" code")) << keys.All();
  }
  msgtest::Screens keys;
  // For a type without a list the check fails even with the code present, so it cannot be used to
  // pass such a type.
  EXPECT_EQ(ImportRequiredFieldsCheck(kImportLedger, withCode), 0) << "a type without a list";
}

TEST_F(Layouts, AWriteReplacesTheLayoutOnlyWhenWhole) {
  const std::string path = Path("CUST.IPT");
  ASSERT_EQ(LayoutFileWrite(path.c_str(), 22, {1, 53}), 1);
  EXPECT_EQ(Held("CUST.IPT"), "22:1,53.");
  // An empty selection still writes the type, colon and point, which reads back as a valid layout
  // without fields.
  ASSERT_EQ(LayoutFileWrite(path.c_str(), 22, {}), 1);
  EXPECT_EQ(Held("CUST.IPT"), "22:.");
  EXPECT_FALSE(fs::exists(path + ".TMP"));

  // The work file cannot be made: the layout on file stays.
  fs::create_directory(path + ".TMP");
  msgtest::Screens keys;
  EXPECT_EQ(LayoutFileWrite(path.c_str(), 22, {1, 54}), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgLayoutCannotCreate)) << keys.All();
  EXPECT_EQ(Held("CUST.IPT"), "22:.");
}

TEST_F(Layouts, LayoutPathsAndFolders) {
  std::string path;
  // Blanks around the name are dropped and .IPT is added. A name that already ends in .ipt keeps
  // its own spelling and gets no second extension.
  EXPECT_TRUE(ImportLayoutPath("  Mine ", &path));
  EXPECT_EQ(path, std::string(DataPath()) + (std::string(DataPath()).back() == '/' ? "" : "/") + "Mine.IPT");
  EXPECT_TRUE(ImportLayoutPath("mine.ipt", &path));
  EXPECT_EQ(fs::path(path).filename(), "mine.ipt");
  EXPECT_FALSE(ImportLayoutPath("  ", &path));
  EXPECT_FALSE(ImportLayoutPath("../OTHER", &path)) << "a layout stays in the company folder";

  std::string program = ProgramPath();
  if (program.back() != '/') program += '/';
  struct Case {
    const char* folder;
    std::string complete;
  };
  // The cases cover trimmed blanks, backslashes turned into slashes, a dropped drive letter and a
  // dropped "./". A folder that does not start at the root is placed under the program's folder,
  // and an empty one becomes that folder. The result ends in a slash, so a file name can be
  // appended directly.
  const Case cases[] = {{" /home/Ann/In ", "/home/Ann/In/"},
                        {"Imports\\May", program + "Imports/May/"},
                        {"C:\\Data", "/Data/"},
                        {"./in", program + "in/"},
                        {"", program}};
  for (const Case& c : cases) {
    // The path is completed in place, so the buffer needs room for the program folder in front of
    // the text.
    char folder[kImportPathSize];
    std::snprintf(folder, sizeof folder, "%s", c.folder);
    EXPECT_TRUE(ImportPathNormalize(folder, sizeof folder));
    EXPECT_EQ(folder, c.complete) << c.folder;
  }
  msgtest::Screens keys;
  // Closing an invalid handle fails, which must show the message the caller passed and return 0.
  EXPECT_EQ(ImportFileClose(-1, kMsgLayoutCannotClose), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgLayoutCannotClose));
}

// The blocks depend on their order: the first creates MINE.IPT, the second refills it with every
// offered field, and the later ones edit what the previous block left.
TEST_F(Layouts, TheEditorWritesTheFieldsChosenInOrder) {
  {
    SCOPED_TRACE("a new layout: code, then name");
    // Enter answers the question about a new file. The list opens on "All", so one Space steps
    // down to the code and the next to the name, and F8 adds the field reached.
    msgtest::Screens keys("Enter Space F8 Space F8 F10");
    Edit(kImportCustomers, "MINE", keys);
    EXPECT_TRUE(keys.SawMessage(kMsgLayoutCreateQuestion)) << keys.All();
    EXPECT_TRUE(keys.Saw("Import Layout")) << keys.All();
    EXPECT_EQ(Held("MINE.IPT"), "22:1,53.");
  }
  {
    SCOPED_TRACE("All, on Enter");
    // The file exists now, so no question comes up and Enter falls on "All" at once.
    msgtest::Screens keys("Enter F10");
    Edit(kImportCustomers, "MINE.IPT", keys);
    EXPECT_EQ(Held("MINE.IPT"), AllCustomerFields());
    EXPECT_TRUE(keys.Saw(" 1 Code ")) << keys.All();
    EXPECT_TRUE(keys.Saw("27 fields")) << "the layout's fields are listed";
  }
  {
    SCOPED_TRACE("F6 takes out the second field");
    // Shift+F9 goes over to the chosen fields, where Space steps to the second one before F6
    // removes it.
    msgtest::Screens keys("Shift+F9 Space F6 F10");
    Edit(kImportCustomers, "MINE", keys);
    std::vector<int32_t> all;
    ASSERT_EQ(ImportLayoutParse(22, AllCustomerFields().c_str(), &all), 0);
    all.erase(all.begin() + 1);
    EXPECT_EQ(Held("MINE.IPT"), ImportLayoutText(22, all));
  }
  {
    SCOPED_TRACE("without the code F10 names it and writes nothing");
    // Without a Space the removal hits the first field, the code. The keys after F10 close the
    // message and leave the editor unsaved.
    msgtest::Screens keys("Shift+F9 F6 F10 Enter Esc Enter");
    const std::string before = Held("MINE.IPT");
    Edit(kImportCustomers, "MINE", keys);
    EXPECT_TRUE(keys.Saw("Add these fields before saving:")) << keys.All();
    EXPECT_TRUE(keys.Saw("1 Customer code")) << keys.All();
    EXPECT_EQ(Held("MINE.IPT"), before);
  }
  {
    SCOPED_TRACE("a field twice is refused on adding");
    // The code is still in the layout here, so adding it from the offered list has to be refused.
    msgtest::Screens keys("Space Enter Enter");
    Edit(kImportCustomers, "MINE", keys);
    EXPECT_TRUE(keys.SawMessage(kMsgLayoutAlreadySelected)) << keys.All();
  }
  {
    SCOPED_TRACE("F6 on an empty selection");
    Put("EMPTY.IPT", "22:.");
    msgtest::Screens keys("F6");
    Edit(kImportCustomers, "EMPTY", keys);
    EXPECT_TRUE(keys.SawMessage(kMsgLayoutNothingSelected)) << keys.All();
  }
}

TEST_F(Layouts, TheEditorOpensALayoutOrSaysWhyNot) {
  {
    SCOPED_TRACE("-2 selects every field");
    Put("ALL.IPT", "22:-2.");
    msgtest::Screens keys("F10");
    Edit(kImportCustomers, "ALL", keys);
    // Saving writes out the numbers one by one, so the short form -2 does not survive an edit.
    EXPECT_EQ(Held("ALL.IPT"), AllCustomerFields());
  }
  const std::pair<const char*, int> refused[] = {{"22:1,1.", kMsgLayoutFieldTwice},
                                                 {"22:1,999.", kMsgLayoutUnknownField},
                                                 {"22:1,53", kMsgLayoutBadNumber},
                                                 {"43:1.", kMsgLayoutOtherType}};
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    Put("BAD.IPT", text);
    // Enter closes the message. Had the editor stayed open, F10 would have saved, and the
    // comparison with the old text would show it.
    msgtest::Screens keys("Enter F10");
    Edit(kImportCustomers, "BAD", keys);
    EXPECT_TRUE(keys.SawMessage(message)) << keys.All();
    EXPECT_EQ(Held("BAD.IPT"), text) << "the editor ended without writing";
  }
  {
    SCOPED_TRACE("no to a new layout");
    msgtest::Screens keys("\"N\"");
    Edit(kImportServices, "NEW", keys);
    EXPECT_TRUE(keys.SawMessage(kMsgLayoutCreateQuestion)) << keys.All();
    EXPECT_FALSE(fs::exists(Path("NEW.IPT")));
  }
  {
    SCOPED_TRACE("a name holding a folder");
    msgtest::Screens keys;
    // A name with a folder in it is turned down with the same message as a blank one.
    Edit(kImportServices, "../NEW", keys);
    EXPECT_TRUE(keys.SawMessage(kMsgLayoutNameBlank)) << keys.All();
  }
}

}  // namespace import_layout_test
