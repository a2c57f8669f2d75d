// The stored-form check of a company folder: the sample company passes, and
// a code kept in another form is named by file, record, field and bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/storedforms.h"
#include "dictfolder.h"
#include "nexdb/nexdb.h"
#include "records/doc_record.h"
#include "records/product_record.h"

namespace storedformstest {

namespace fs = std::filesystem;

TEST(CodeStoredForm, TakesTheKeyFormAndAnEmptyCodeOnly) {
  struct Case {
    const char* bytes;  // width 5 and the byte after
    bool ok;
  };
  // A code is text from the first byte, filled with blanks to the width, then a NUL. STAX and one
  // blank passes; STAX with a NUL in fifth place, a leading blank, or a sixth byte that is not NUL
  // fails. A field of nothing but blanks or nothing but NULs counts as empty and passes, but a
  // mixture of the two does not.
  const Case cases[] = {
      {"STAX \0", true},   {"N30  \0", true},   {"ABCDE\0", true},   {"\0\0\0\0\0\0", true},
      {"     \0", true},   {"STAX\0\0", false}, {"N30\0\0\0", false}, {" STAX\0", false},
      {"ABCDEF", false},   {"\0TAX \0", false}, {"  \0\0\0\0", false},
  };
  // The text is built with its length, so that the bytes after a NUL appear in the failure too.
  for (const Case& c : cases) EXPECT_EQ(CodeStoredFormOk(c.bytes, 5), c.ok) << std::string(c.bytes, 6);
}

TEST(CodeStoredForm, ARecurringCodeKeepsZerosAfterItsText) {
  struct Case {
    const char* bytes;  // width 6 and the byte after
    bool ok;
  };
  // Here the rule is turned round: NULs fill the field and blanks after the text fail. Nothing may
  // follow the first NUL, which rules out RE, NUL, NT.
  const Case cases[] = {
      {"RENT\0\0\0", true},  {"\0\0\0\0\0\0\0", true}, {"ABCDEF\0", true},
      {"RENT  \0", false}, {" RENT\0\0", false},      {"RE\0NT\0\0", false}, {"ABCDEFG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZeroFilledFormOk(c.bytes, 6), c.ok) << std::string(c.bytes, 7);
}

TEST(CodeStoredForm, ADocumentNumberIsRightAligned) {
  struct Case {
    const char* bytes;  // width 10 and the byte after
    bool ok;
  };
  // Blanks go in front: 1000 needs six of them to reach width 10. Blanks or NULs after the number
  // fail, as do NULs before it, while a number that fills the field needs no filling.
  const Case cases[] = {
      {"      1000\0", true},  {"INV-000042\0", true}, {"\0\0\0\0\0\0\0\0\0\0\0", true},
      {"          \0", true},  {"1000      \0", false}, {"1000\0\0\0\0\0\0\0", false},
      {"     1000 \0", false}, {"      10001", false},  {"\0\0\0\0\0\0 1000\0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DocNumberFormOk(c.bytes, 10), c.ok) << std::string(c.bytes, 11);
}

// Works on a copy of the sample company, so a test can write wrong records without touching the
// original.
class StoredForms : public dicttest::DictFolder {
 protected:
  void SetUp() override {
    DictFolder::SetUp();
    sample_ = dir_ + "/SAMPLE";
    fs::create_directories(sample_);
    for (const auto& entry : fs::directory_iterator(corefiles::ProgDir() + "/SAMPDATA")) {
      const std::string name = entry.path().filename();
      // Lock and side files of an open database are not copied, so the copy does not look as if
      // another process had it in use.
      if (name == "nexdb.lock" || name.ends_with("-wal") || name.ends_with("-shm")) continue;
      fs::copy(entry.path(), sample_ + "/" + name, fs::copy_options::recursive);
    }
  }
  std::vector<StoredFormFinding> Check() {
    std::vector<StoredFormFinding> findings;
    // An ASSERT cannot stand in a function that returns a value, so a failed check is noted and
    // the findings are still returned.
    EXPECT_EQ(StoredFormCheck(sample_, &findings), 0);
    return findings;
  }
  std::string sample_;
};

TEST_F(StoredForms, TheSampleCompanyIsInTheStoredForms) {
  std::string shown;
  // Joined into one text, so a failure lists every finding and not just their number.
  for (const StoredFormFinding& f : Check()) shown += StoredFormFindingText(f) + "\n";
  EXPECT_EQ(shown, "");
}

TEST_F(StoredForms, AProductCodeFilledWithNulsIsNamed) {
  // The braces zero the record, so the six letters of WIDGET are followed by NULs where blanks
  // belong.
  TagProduct typed{};
  std::strcpy(typed.code, "WIDGET");  // as typed, NULs after: never found by its key form
  std::strcpy(typed.description, "Widget");
  typed.activeFlag = kItemActive;
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, (sample_ + "/ZORPROD.DB").c_str(), nx::kModeNormal), 0);
  EXPECT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &typed, sizeof typed), 0);
  NxClose(h);

  const std::vector<StoredFormFinding> findings = Check();
  // The unchanged sample gives no findings, so the one found here must come from the record just
  // added.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].file, "ZORPROD.DB");
  EXPECT_EQ(findings[0].record, 1);
  EXPECT_EQ(findings[0].field, "CODE");
  EXPECT_EQ(findings[0].offset, 0);
  EXPECT_EQ(findings[0].bytes, std::string("WIDGET\0\0\0\0\0\0\0\0\0", 15));
  // Each NUL is written out as \0, nine of them after the six letters, which makes the difference
  // from blanks visible.
  EXPECT_EQ(StoredFormFindingText(findings[0]), "ZORPROD.DB record 1 CODE at 0: \"WIDGET\\0\\0\\0\\0\\0\\0\\0\\0\\0\"");
}

TEST_F(StoredForms, ADocumentNumberLeftAlignedIsNamed) {
  // The quote conversion once stored its numbers so: the invoice never opened
  // by the number typed.
  TagBiPoHeader typed;
  DocHeaderInit(&typed, kDocInvoice, 'Y', false);
  typed.docType = kDocTypeInvoice;
  // Ten bytes are copied without a terminator; the byte after them keeps what DocHeaderInit put
  // there.
  std::memcpy(typed.docNumber, "1000      ", 10);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, (sample_ + "/ZORINHD.DB").c_str(), nx::kModeNormal), 0);
  EXPECT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &typed, sizeof typed), 0);
  NxClose(h);

  std::vector<StoredFormFinding> findings = Check();
  // The bare header may be reported for other fields as well, so the findings are cut down to the
  // document number.
  std::erase_if(findings, [](const StoredFormFinding& f) { return f.field != "DOCNO"; });
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].file, "ZORINHD.DB");
  // The offset counts from the start of the record, where one byte stands before the number.
  EXPECT_EQ(findings[0].offset, 1);
  EXPECT_EQ(findings[0].bytes, std::string("1000      \0", 11));
}

TEST_F(StoredForms, AFolderWithoutADatabaseHasNothingToReport) {
  std::vector<StoredFormFinding> findings;
  fs::create_directories(dir_ + "/empty");
  // A folder with no database is not an error: the status is 0 and the list stays empty.
  EXPECT_EQ(StoredFormCheck(dir_ + "/empty", &findings), 0);
  EXPECT_TRUE(findings.empty());
}

}  // namespace storedformstest
