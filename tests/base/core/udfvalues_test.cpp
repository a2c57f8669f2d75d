// User-defined field values in ZORUDFC, ZORUDFV, ZORUDFP and ZORUDFS: empty
// values leave no record, codes are cut to their key, values go to a screen
// and back, copies work on their own record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "company.h"
#include "core/filehandle.h"
#include "core/udfvalues.h"
#include "udfform.h"

namespace {

// The walk is for the class's own use; the tests reach it here.
struct WalkCV : CKyUDFDCV {
  WalkCV() : CKyUDFDCV(kCustomerFile) {}
  using CKyUDFDBase::ReadFirst;
  using CKyUDFDBase::ReadNext;
};

// The base folder is set up first, then the four value files are created in it, so each test
// starts without any stored values.
class UDFValues : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kUDFCustomerFile, kUDFVendorFile, kUDFProductFile, kUDFServiceFile});
  }
  // Counts through the product and service layout whichever file is asked for; callers use only
  // the number of records, never their fields.
  size_t Count(int file) { return All<TagUDFProdServRecord>(file).size(); }
};

// One object goes through a record's whole life: a miss, an insert, two updates and a delete. The
// last line then checks that neither the miss nor the empty save was reported as an error.
TEST_F(UDFValues, EmptyValuesAreSavedByDeletingTheRecord) {
  CKyUDFDCV v(kCustomerFile);
  ASSERT_TRUE(v.Open());
  EXPECT_FALSE(v.Find("C100")) << "no values yet";
  EXPECT_EQ(v.GetResult(), nx::kKeyNotFound);
  v.InitStruct("C100");
  std::strcpy(v.Values()->texts[0], "blue");
  ASSERT_TRUE(v.Save());
  ASSERT_EQ(Count(kUDFCustomerFile), 1u);
  // The key is stored padded to ten characters: "C100" and six blanks, with the terminator making
  // the 11 bytes given here.
  auto stored = ReadBack<TagUDFCustVendRecord>(kUDFCustomerFile, "C100      ", 11);
  EXPECT_STREQ(stored.values.texts[0], "blue");

  // The object still holds C100 after the insert, so saving again has to update that record and
  // not add a second one.
  v.Values()->amounts[2] = 5;
  ASSERT_TRUE(v.Save()) << "found: updated";
  EXPECT_EQ(ReadBack<TagUDFCustVendRecord>(kUDFCustomerFile, "C100      ", 11).values.amounts[2], 5);
  v.Values()->dates[0] = 20240315;
  ASSERT_TRUE(v.Update(true));
  EXPECT_EQ(ReadBack<TagUDFCustVendRecord>(kUDFCustomerFile, "C100      ", 11).values.dates[0], 20240315);

  // Starting the same code afresh clears the values, so this save has nothing worth keeping and
  // removes the stored record.
  v.InitStruct("C100");
  ASSERT_TRUE(v.Save());
  EXPECT_EQ(Count(kUDFCustomerFile), 0u);
  EXPECT_TRUE(v.Save()) << "nothing left to delete";
  EXPECT_TRUE(corefiles::Reports().empty());
}

// The code is cut both when a record is started and when one is looked up, so an overlong code
// still reaches its own record.
TEST_F(UDFValues, AProductCodeIsCutToItsKey) {
  CKyUDFDPS v(kProductFile);
  ASSERT_TRUE(v.Open());
  // Twenty letters go in and the key holds fourteen, so A to N stay.
  v.InitStruct("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(std::string(v.Code()), "ABCDEFGHIJKLMN");
  v.Values()->dates[1] = 20240229;
  ASSERT_TRUE(v.Save());
  auto stored = ReadBack<TagUDFProdServRecord>(kUDFProductFile, "ABCDEFGHIJKLMN", 15);
  EXPECT_EQ(stored.values.dates[1], 20240229);
  // Empties the object, so the date checked below can only have come from the file.
  v.InitStruct(nullptr);
  ASSERT_TRUE(v.Find("ABCDEFGHIJKLMNxyz"));
  EXPECT_EQ(v.Values()->dates[1], 20240229);
  // A vendor code longer than ten characters is cut the same way.
  CKyUDFDCV vend(kVendorFile);
  ASSERT_TRUE(vend.Open());
  // Seventeen characters are cut to ten, which drops the last digit of 0001.
  vend.InitStruct("VENDOR-0001-EXTRA");
  EXPECT_EQ(std::string(vend.Code()), "VENDOR-000");
}

// A value counts as it would be shown: blanks are no text and an amount that rounds to 0.00 is no
// amount, while one cent of either sign is.
TEST_F(UDFValues, WhatCountsAsEmpty) {
  struct Case {
    const char* name;
    void (*fill)(TagUDFData&);
    bool empty;
  } cases[] = {
      {"all zero", [](TagUDFData&) {}, true},
      {"blank texts, 0.00, no dates",
       [](TagUDFData& d) {
         for (auto& t : d.texts) std::memset(t, ' ', 40);
         // Rounds to 0.00, so it must not keep a record alive; the -0.01 further down must.
         d.amounts[0] = 0.004;
       },
       true},
      {"a text", [](TagUDFData& d) { std::strcpy(d.texts[5], "   x"); }, false},
      {"a cent", [](TagUDFData& d) { d.amounts[3] = -0.01; }, false},
      {"a date", [](TagUDFData& d) { d.dates[0] = 20240101; }, false},
  };
  // Never opened: the check looks only at the structure it is given.
  CKyUDFDCV v(kCustomerFile);
  for (const Case& c : cases) {
    // Zeroed for each case, so only what the case itself fills in decides the result.
    TagUDFData d{};
    c.fill(d);
    EXPECT_EQ(v.IsStructEmpty(&d), c.empty) << c.name;
  }
}

// The one class serves customers and vendors, the other products and services. A master file given
// to the wrong class, or one without user-defined values, yields -1 as its value file, and opening
// fails without a report.
TEST_F(UDFValues, AMasterFileWithoutValueFileOpensNothing) {
  CKyUDFDCV account(kAcctFile), product(kProductFile);
  CKyUDFDPS customer(kCustomerFile);
  for (CKyUDFDBase* v : std::initializer_list<CKyUDFDBase*>{&account, &product, &customer}) {
    EXPECT_EQ(v->ValueFile(), -1);
    EXPECT_FALSE(v->Open());
    EXPECT_EQ(v->GetHandle(), -1);
  }
  EXPECT_TRUE(corefiles::Reports().empty());
  EXPECT_EQ(CKyUDFDPS(kServiceFile).ValueFile(), kUDFServiceFile);
  EXPECT_EQ(CKyUDFDCV(kVendorFile).ValueFile(), kUDFVendorFile);
}

// Reaching the end is a normal result for a walk: the caller sees false and the end-of-file
// status, and nothing is reported.
TEST_F(UDFValues, TheWalkEndsSilently) {
  // Each code is saved through an object of its own, which is gone before the walk begins.
  for (const char* code : {"A", "B"}) {
    CKyUDFDCV v(kCustomerFile);
    ASSERT_TRUE(v.Open());
    v.InitStruct(code);
    v.Values()->amounts[0] = 1;
    ASSERT_TRUE(v.Save());
  }
  WalkCV w;
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.ReadFirst());
  EXPECT_EQ(w.Code()[0], 'A');
  ASSERT_TRUE(w.ReadNext());
  EXPECT_EQ(w.Code()[0], 'B');
  EXPECT_FALSE(w.ReadNext());
  EXPECT_EQ(w.GetResult(), nx::kEndOfFile);
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Screen fields count from the given first field: with 1, the six texts are fields 1 to 6, the
// four amounts 7 to 10, and the dates start at 11. No file is opened, as the values only move
// between memory and the form.
TEST_F(UDFValues, AFormRoundTripKeepsTextsAmountsAndDates) {
  CKyUDFDPS v(kServiceFile);
  v.InitStruct("SRV");
  std::strcpy(v.Values()->texts[0], "Monthly");
  std::strcpy(v.Values()->texts[5], "Last text");
  v.Values()->amounts[0] = 12.345;
  v.Values()->amounts[3] = -7.5;
  v.Values()->dates[0] = 20241231;
  udfform::Form form;
  v.StructToScreen(form.get(), 1);
  EXPECT_EQ(form.Text(1), "Monthly");
  EXPECT_EQ(form.Text(7), "12.35");
  EXPECT_EQ(form.Text(10), "-7.50");
  EXPECT_EQ(form.Text(11), "12/31/24");
  EXPECT_EQ(form.Text(12), "");
  // Down to the second text, type over it; down to the second amount and the
  // second date.
  form.Type("Down \"Weekly\" Down*6 \"99.999\" Down*4 \"030125\" F10");
  // The typing went from field 1 to 2, then six down to 8 and four down to 12, which are the
  // second text, the second amount and the second date.
  v.ScreenToStruct(form.get(), 1);
  const TagUDFData& d = *v.Values();
  EXPECT_STREQ(d.texts[0], "Monthly");
  EXPECT_STREQ(d.texts[1], "Weekly");
  EXPECT_STREQ(d.texts[5], "Last text");
  // Read back from the shown text, so a value that held 12.345 returns as 12.35 even though nobody
  // typed in that field.
  EXPECT_DOUBLE_EQ(d.amounts[0], 12.35);
  EXPECT_DOUBLE_EQ(d.amounts[1], 100.0);
  EXPECT_DOUBLE_EQ(d.amounts[3], -7.5);
  EXPECT_EQ(d.dates[0], 20241231);
  // Dates are typed as month, day and two-digit year: 030125 is 1 March 2025.
  EXPECT_EQ(d.dates[1], 20250301);
}

// Copies are made by constructor and by assignment, then the originals are destroyed. A copy that
// merely pointed at the original's record would fail in the checks that follow.
TEST_F(UDFValues, ACopyWorksOnItsOwnRecord) {
  FileHandle h;
  ASSERT_EQ(h.Open(kUDFCustomerFile), 0);
  auto original = std::make_unique<CKyUDFDCV>(kCustomerFile);
  // The test opened this handle itself, so the object may use it but must not close it.
  original->SetHandle(h.get());
  original->InitStruct("C7");
  std::strcpy(original->Values()->texts[2], "kept");
  CKyUDFDCV copy(*original);
  CKyUDFDCV assigned(kVendorFile);
  // The target was made for vendors; assignment replaces its value file along with its values.
  assigned = *original;
  auto ps = std::make_unique<CKyUDFDPS>(kProductFile);
  ps->InitStruct("P7");
  ps->Values()->amounts[1] = 3;
  CKyUDFDPS psCopy(*ps);
  original.reset();
  ps.reset();

  EXPECT_EQ(copy.GetHandle(), h.get()) << "the caller's handle outlives the original";
  ASSERT_TRUE(copy.Save());
  copy.InitStruct(nullptr);
  ASSERT_TRUE(copy.Find("C7"));
  EXPECT_STREQ(copy.Values()->texts[2], "kept");
  EXPECT_NE(assigned.Values(), copy.Values());
  EXPECT_STREQ(assigned.Values()->texts[2], "kept");
  EXPECT_EQ(assigned.ValueFile(), kUDFCustomerFile);
  // Closing the copy must leave the handle open, or the caller's own close on the next line would
  // not return 0.
  copy.Close();
  EXPECT_EQ(h.Close(), 0) << "a handed-over handle stays the caller's";

  // No handle was handed to this one, so it opens its file itself.
  ASSERT_TRUE(psCopy.Open());
  ASSERT_TRUE(psCopy.Save());
  psCopy.InitStruct(nullptr);
  ASSERT_TRUE(psCopy.Find("P7"));
  EXPECT_EQ(psCopy.Values()->amounts[1], 3);
  EXPECT_TRUE(corefiles::Reports().empty());
}

}  // namespace
