// The form names screen and its copy screen: the form right, the form-name
// rule on save, the copy's checks in their order, the laser question of F7
// and the compiler run of Shift+F4.
#include "maint/forms/formnames_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/datafiles.h"
#include "corefiles.h"
#include "records/formatpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "usersfolder.h"

namespace formnames_test {

namespace fs = std::filesystem;

// Each test runs the form names screen on scripted keys in a company folder, then checks the
// messages shown, the record on disk and the form files left in dir_. formats_ is loaded in SetUp
// and passed to the screen as the caller's record, while StoredFormats reads the saved copy, so a
// test can tell a stored name from one changed in memory. A script has to hold the keys that close
// any message as well as those that leave the screens.
class FormNames : public users::Company {
 protected:
  void SetUp() override {
    users::Company::SetUp();
    ASSERT_EQ(FormFormatsGet(0, &formats_), 0);
    // Gives the copy tests a source that exists and a target name that is already taken.
    std::ofstream(dir_ + "/INVOICE.FMT") << "INVOICE {INVNO....}\n";
  }
  static FormatPref StoredFormats() {
    FormatPref r{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyFormat, &r));
    return r;
  }
  static std::string Slot(const FormatPref& r, int slot) { return r.formNames[slot]; }
  bool Exists(const std::string& name) const { return fs::exists(dir_ + "/" + name); }
  FormatPref formats_{};
};

TEST_F(FormNames, WithoutTheFormRightTheScreenIsRefused) {
  users::SecurityOn();
  // The empty list gives the user no rights, so the sign-on that follows lacks the form right.
  AddUser("CLERK", "pw", {});
  SignedOnAs(kAccessUser, "CLERK");
  ScreenRecorder keys("Enter Esc");
  EXPECT_EQ(EditFormatNames(2, 15, &formats_, nullptr), 32);
  EXPECT_TRUE(keys.SawMessage(1501)) << keys.All();
  EXPECT_FALSE(keys.Saw("Form Names"));
}

// Field 4 is the invoice's (slot 4).
TEST_F(FormNames, ANameWithAnInnerBlankIsRefusedOnItsField) {
  // Three Enters go from field 1 to field 4. After F10 is refused, Enter closes the message and
  // Esc leaves without saving.
  FormProbe keys("Enter Enter Enter \"INV 2\" F10 Enter Esc");
  EXPECT_EQ(EditFormatNames(2, 15, &formats_, nullptr), 0);
  EXPECT_TRUE(keys.SawMessage(845)) << keys.All();
  int last = -1;
  // Entries of zero or below are not fields and are skipped, so last ends as the field the cursor
  // was on at the end.
  for (int f : keys.visited)
    if (f > 0) last = f;
  EXPECT_EQ(last, 4) << "the cursor is on the refused field";
  EXPECT_EQ(Slot(StoredFormats(), 4), "INVOICE");
}

TEST_F(FormNames, ATrailingBlankIsTrimmedAndTheNameStored) {
  ScreenRecorder keys("Enter Enter Enter \"INV2 \" F10");
  EditFormatNames(2, 15, &formats_, nullptr);
  EXPECT_FALSE(keys.SawMessage(845)) << keys.All();
  EXPECT_EQ(Slot(StoredFormats(), 4), "INV2");
  EXPECT_EQ(Slot(formats_, 4), "INV2") << "the caller's record too";
  // A name the script never touched must survive the save.
  EXPECT_EQ(Slot(StoredFormats(), 18), "QUOTES");
}

// The copy screen starts with both paths on the form of the field it was
// opened from; typed paths replace them.
TEST_F(FormNames, TheCopyChecksTheTargetFirstThenTheSourceThenTheFolder) {
  struct Case {
    std::string source, target;
    int message;
  };
  // Each row fails at a different check. The first has a missing source as well as a taken target
  // and must give 557, which proves the target is looked at first; with a free target the same
  // source gives 837. The last two rows break the name rule, one by a blank and one by a typed
  // extension.
  const Case cases[] = {
      {dir_ + "/MISSING", dir_ + "/INVOICE", 557},
      {dir_ + "/MISSING", dir_ + "/NEWINV", 837},
      {dir_ + "/INVOICE", dir_ + "/nofolder/NEWINV", 839},
      {dir_ + "/INVOICE", dir_ + "/NEW INV", 845},
      {dir_ + "/INVOICE", dir_ + "/NEWINV.TXT", 845},
  };
  for (const Case& c : cases) {
    ScreenRecorder keys("Enter Enter Enter Shift+F3 \"" + c.source + "\" Enter \"" + c.target +
                        "\" F10 Enter Esc Esc");
    EditFormatNames(2, 15, &formats_, nullptr);
    // All four messages are tested for every case, so the expected one must appear and the other
    // three must not.
    for (int m : {557, 837, 839, 845}) EXPECT_EQ(keys.SawMessage(m), m == c.message) << c.target << m << keys.All();
  }
  EXPECT_FALSE(Exists("NEWINV.FMT"));
  // The source is left as the screen filled it in, INVOICE from field 4, and just the target is
  // typed.
  ScreenRecorder keys("Enter Enter Enter Shift+F3 Enter \"" + dir_ + "/NEWINV\" F10 Esc Esc");
  EditFormatNames(2, 15, &formats_, nullptr);
  EXPECT_TRUE(Exists("NEWINV.FMT")) << keys.All();
}

TEST_F(FormNames, PrintingALaserFormAsksFirst) {
  TransInfoPref info{};
  info.entries[kDocumentTypeInvoice].printMethod = 'C';
  info.entries[kDocumentTypeInvoice].width = 'N';
  ScreenRecorder keys("Enter Enter Enter F7 \"C\" Esc");
  EditFormatNames(2, 15, &formats_, &info);
  EXPECT_TRUE(keys.SawMessage(1133)) << keys.All();
  // One Enter fewer stops on field 3, the purchase return, whose method is set to 'N' before the
  // run, so no question is due.
  ScreenRecorder plain("Enter Enter F7 Esc Esc");
  info.entries[kDocumentTypePurchaseReturn].printMethod = 'N';
  EditFormatNames(2, 15, &formats_, &info);
  EXPECT_FALSE(plain.SawMessage(1133)) << plain.All();
}

// A compiler in the program folder that writes its output and ends well, or
// writes a little and fails.
class FormCompile : public FormNames {
 protected:
  void SetUp() override {
    FormNames::SetUp();
    prog_ = dir_ + "/prog";
    fs::create_directory(prog_);
    // Links to the real program files let the test add its own compiler without placing it in the
    // shared program folder. They are made before PathsSet moves the program folder to prog_.
    for (const auto& entry : fs::directory_iterator(corefiles::ProgDir()))
      fs::create_symlink(entry.path(), prog_ + "/" + entry.path().filename().string());
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), nullptr), 0);
    std::ofstream(dir_ + "/INVOICE.TXT") << "INVOICE\n";
  }
  void Compiler(bool fails) {
    const std::string path = prog_ + "/FORMBLD";
    // The script writes one byte to its second argument and then exits with 3 or 0, so even the
    // failing compiler leaves some output behind.
    std::ofstream(path) << "#!/bin/sh\nprintf 'x' > \"$2\"\nexit " << (fails ? 3 : 0) << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string prog_;
};

TEST_F(FormCompile, ACompiledFormIsLeftInTheDataFolder) {
  Compiler(false);
  ScreenRecorder keys("Enter Enter Enter Shift+F4 Esc");
  EditFormatNames(2, 15, &formats_, nullptr);
  EXPECT_TRUE(Exists("INVOICE.LZR")) << keys.All();
}

TEST_F(FormCompile, AFailedCompileIsReportedWithItsStatusAndLeavesNoForm) {
  Compiler(true);
  ScreenRecorder keys("Enter Enter Enter Shift+F4 Enter Esc");
  EditFormatNames(2, 15, &formats_, nullptr);
  EXPECT_TRUE(keys.Saw("status 3")) << keys.All();
  // The byte was written before the exit with 3, so this shows that partial output is not kept as
  // a form.
  EXPECT_FALSE(Exists("INVOICE.LZR"));
}

}  // namespace formnames_test
