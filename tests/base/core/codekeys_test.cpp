// A company whose short codes were written as typed (NUL-filled) is brought
// to their key form once: the code records re-keyed, the records naming them
// rewritten, all or nothing; a second run writes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company.h"
#include "gnrlfile.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/screenfields.h"
#include "records/altaddress_record.h"
#include "records/custvend_record.h"
#include "records/defaultspref_record.h"
#include "records/doc_record.h"
#include "records/msgcode_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace codekeystest {

// Zeroes the whole member, then copies at most N - 1 characters, so the last byte stays zero
// however long the code is. "N60" is stored as its three characters followed by zeros, the form
// ShortCodesKeyForm has to convert.
template <size_t N>
void Typed(char (&member)[N], const char* code) {
  std::memset(member, 0, N);
  std::strncpy(member, code, N - 1);
}

// Takes width + 1 bytes, the terminator included, and keeps embedded zeros. A C string comparison
// would stop at the first zero and miss what fills the rest of the member. N must be greater than
// width.
template <size_t N>
std::string Bytes(const char (&member)[N], size_t width) {
  return std::string(member, width + 1);
}

// The expected bytes come from CodeKeyForm itself, cut to width + 1 like those of Bytes, so the
// two compare directly. The width may be at most 31, the buffer being 32 bytes.
std::string Formed(const char* code, int width) {
  char out[32] = {};
  CodeKeyForm(out, code, width);
  return std::string(out, size_t(width) + 1);
}

// Builds a company in which typed codes and codes already in key form stand side by side, both in
// the code files and in the records that name them. The tests then run ShortCodesKeyForm over it
// and compare raw bytes.
class OldCompany : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the inserts would go on in a folder that was not set up.
    if (HasFatalFailure()) return;
    Create({kTermsFile, kTaxFile, kMessageCodeFile, kShipViaFile, kCustomerFile, kVendorFile, kCustAddressFile,
            kDocOrderHeaderFile});
    TermsRec n60{};
    Typed(n60.code, "N60");
    Insert(kTermsFile, n60);
    TermsRec due{};  // a template's, already in key form
    CodeKeyForm(due.code, "DUE");
    Insert(kTermsFile, due);
    TagTax st{};
    Typed(st.code, "ST");
    std::strcpy(st.name, "typed");
    Insert(kTaxFile, st);
    // Saved twice under the old screens: the key form's record stays the one.
    TagTax stax{}, staxTyped{};
    CodeKeyForm(stax.code, "STAX");
    std::strcpy(stax.name, "formed");
    Typed(staxTyped.code, "STAX");
    std::strcpy(staxTyped.name, "second");
    Insert(kTaxFile, stax);
    Insert(kTaxFile, staxTyped);
    MessageCodeRec m{};
    Typed(m.code, "HI");
    Insert(kMessageCodeFile, m);
    ShipViaRec v{};
    Typed(v.code, "UPS");
    Insert(kShipViaFile, v);

    // The record's own code is already in key form; the four short codes it names are typed, so
    // each of them has to be rewritten in both files.
    for (int file : {kCustomerFile, kVendorFile}) {
      TagCustVend c{};
      CodeKeyForm(c.code, "C1");
      Typed(c.taxCode, "ST");
      Typed(c.termsCode, "N60");
      Typed(c.messageCode, "HI");
      Typed(c.shipViaCode, "UPS");
      Insert(file, c);
    }
    AltAddressRec a{};
    CodeKeyForm(a.ownerCode, "C1");
    Typed(a.shipVia, "UPS");
    Insert(kCustAddressFile, a);
    // tax2 stays all zero on purpose: the first test checks that an empty code is not filled out
    // into a key form.
    TagBiPoHeader h{};
    h.docType = 'O';
    std::strcpy(h.docNumber, "1");
    Typed(h.termsCode, "N60");
    Typed(h.tax1.code, "STAX");
    Insert(kDocOrderHeaderFile, h);
    DefaultsPref d{};
    std::memcpy(d.key, kPrefKeyDefaults, sizeof d.key);
    Typed(d.customer.termsCode, "N60");
    Typed(d.vendor.taxCode, "ST");
    PutPref(kPrefKeyDefaults, &d, sizeof d);
  }
  // Faults are cleared here too, because an assertion that fails early would leave one armed while
  // the base class cleans up.
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
};

TEST_F(OldCompany, EveryCodeAndEveryRecordNamingOneTakesTheKeyFormOnce) {
  ASSERT_EQ(ShortCodesKeyForm(), 0);

  std::vector<std::string> terms;
  for (const TermsRec& t : All<TermsRec>(kTermsFile)) terms.push_back(Bytes(t.code, 5));
  EXPECT_EQ(terms, (std::vector<std::string>{Formed("DUE", 5), Formed("N60", 5)}));
  std::vector<std::string> taxes;
  for (const TagTax& t : All<TagTax>(kTaxFile)) taxes.push_back(Bytes(t.code, 5) + t.name);
  // The typed STAX keeps its bytes, since a record with its key form is already there; ST has no
  // such twin and is converted. With a zero after its last letter, the typed STAX is listed ahead
  // of the formed one.
  EXPECT_EQ(taxes, (std::vector<std::string>{Formed("ST", 5) + "typed", Bytes("STAX\0", 5) + "second",
                                             Formed("STAX", 5) + "formed"}));
  EXPECT_EQ(Bytes(All<MessageCodeRec>(kMessageCodeFile)[0].code, 5), Formed("HI", 5));
  EXPECT_EQ(Bytes(All<ShipViaRec>(kShipViaFile)[0].code, 15), Formed("UPS", 15));

  for (int file : {kCustomerFile, kVendorFile}) {
    const TagCustVend c = All<TagCustVend>(file)[0];
    EXPECT_EQ(Bytes(c.taxCode, 5), Formed("ST", 5));
    EXPECT_EQ(Bytes(c.termsCode, 5), Formed("N60", 5));
    EXPECT_EQ(Bytes(c.messageCode, 5), Formed("HI", 5));
    EXPECT_EQ(Bytes(c.shipViaCode, 15), Formed("UPS", 15));
  }
  EXPECT_EQ(Bytes(All<AltAddressRec>(kCustAddressFile)[0].shipVia, 15), Formed("UPS", 15));
  const TagBiPoHeader h = All<TagBiPoHeader>(kDocOrderHeaderFile)[0];
  EXPECT_EQ(Bytes(h.termsCode, 5), Formed("N60", 5));
  EXPECT_EQ(Bytes(h.tax1.code, 5), Formed("STAX", 5));
  EXPECT_EQ(h.tax2.code[0], 0) << "no code stays none";
  DefaultsPref d{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyDefaults, &d));
  EXPECT_EQ(Bytes(d.customer.termsCode, 5), Formed("N60", 5));
  EXPECT_EQ(Bytes(d.vendor.taxCode, 5), Formed("ST", 5));

  // Nothing is left to convert: a second run writes nothing at all.
  ASSERT_EQ(NxFaultSet("ZORTERM.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
  // Each fault hits the first write on its file, so a single rewrite of a term or a customer would
  // turn the 0 expected below into kIoError.
  ASSERT_EQ(NxFaultSet("ZORCUST.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
  EXPECT_EQ(ShortCodesKeyForm(), 0);
}

TEST_F(OldCompany, AFailedWriteKeepsNothingAndTheNextOpenConvertsAll) {
  ASSERT_EQ(NxFaultSet("ZORVEND.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
  EXPECT_EQ(ShortCodesKeyForm(), nx::kIoError);
  NxFaultClear();
  // DUE sorts ahead of N60, hence index 1. The literal holds N60, two written zeros and the
  // compiler's own: exactly the six bytes that a width of 5 reads.
  EXPECT_EQ(Bytes(All<TermsRec>(kTermsFile)[1].code, 5), Bytes("N60\0\0", 5)) << "the re-keyed terms rolled back";
  EXPECT_EQ(Bytes(All<TagCustVend>(kCustomerFile)[0].termsCode, 5), Bytes("N60\0\0", 5));

  // With the fault gone the same call starts over from the typed records and converts the vendors
  // as well, so the failed run left nothing that marks the company as done.
  ASSERT_EQ(ShortCodesKeyForm(), 0);
  EXPECT_EQ(Bytes(All<TagCustVend>(kVendorFile)[0].termsCode, 5), Formed("N60", 5));
}

// A data file put back from a copy taken before the company was formed (a
// restore, a copy from another folder) is formed at the next run.
TEST_F(OldCompany, AFileBroughtBackFromAnOlderCopyIsFormedAtTheNextRun) {
  const std::string vendors = FilePath(kVendorFile);
  const std::string older = dir_ + "/OLDER";
  ASSERT_TRUE(std::filesystem::create_directory(older));
  // The copy has to be taken before the first conversion, while the vendor still holds typed
  // codes.
  ASSERT_EQ(NxCopy(vendors.c_str(), (older + "/ZORVEND.DB").c_str()), 0);
  ASSERT_EQ(ShortCodesKeyForm(), 0);
  ASSERT_EQ(Bytes(All<TagCustVend>(kVendorFile)[0].termsCode, 5), Formed("N60", 5));

  ASSERT_EQ(NxCopy((older + "/ZORVEND.DB").c_str(), vendors.c_str(), 1), 0);
  // Proves that the typed bytes are really back; otherwise the checks after the next run would
  // pass on the records formed earlier.
  ASSERT_EQ(Bytes(All<TagCustVend>(kVendorFile)[0].termsCode, 5), Bytes("N60\0\0", 5));
  ASSERT_EQ(ShortCodesKeyForm(), 0);
  EXPECT_EQ(Bytes(All<TagCustVend>(kVendorFile)[0].termsCode, 5), Formed("N60", 5));
  EXPECT_EQ(Bytes(All<TagCustVend>(kVendorFile)[0].shipViaCode, 15), Formed("UPS", 15));
}

}  // namespace codekeystest
