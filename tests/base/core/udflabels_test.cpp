// User-defined field labels in ZORGNRL: default records, label reads and
// writes through the manager, the manager's life, and another station's
// locks after an update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "company.h"
#include "core/filehandle.h"
#include "core/udflabels.h"
#include "gnrlfile.h"
#include "peer.h"
#include "udfform.h"

namespace {

const char* const kKeys[4] = {kPrefKeyUDFCustomer, kPrefKeyUDFVendor, kPrefKeyUDFProduct, kPrefKeyUDFService};

// A label can fill its field without a terminating NUL, so the length is bounded by the field
// size.
std::string Label(const char* field) { return std::string(field, strnlen(field, kUDFLabelSize)); }

class UDFLabels : public company::CompanyFolder {
 protected:
  // The manager's state is static and outlives a test, so it is reset here as well as in TearDown.
  // The general file starts without label records; tests that need them call Defaults.
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kFileGnrl});
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
  void TearDown() override {
    // The manager is reset while the company folder still stands, before the base class tears it
    // down.
    CKyUDFSMngr::ResetForTests();
    CompanyFolder::TearDown();
  }
  // The four default records, written as company creation writes them.
  void Defaults() {
    ASSERT_TRUE(CKyUDFSMngr::Create());
    ASSERT_TRUE(CKyUDFSMngr::InitializeAll(dir_.c_str()));
    // With the manager gone, a test has to read the labels back from the file and not from memory.
    CKyUDFSMngr::Destroy();
  }
  // Gives the label, or "<refused>" when GetLabel returns false. The buffer is filled with 'x'
  // first so that an untouched buffer cannot pass for an empty label. size must not exceed the 64
  // bytes of out.
  static std::string Get(char entity, int kind, int index, unsigned size = 64) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    if (!CKyUDFSMngr::GetLabel(entity, kind, index, out, size)) return "<refused>";
    return out;
  }
};

TEST_F(UDFLabels, InitializeAllWritesTheFourDefaultRecordsOnce) {
  Defaults();
  EXPECT_FALSE(CKyUDFSMngr::IsActive());
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    TagUDFSettings r{};
    ASSERT_TRUE(gnrlfile::Stored(key, &r));
    EXPECT_STREQ(r.key, key);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Label(r.textLabels[i]), "Text Label " + std::to_string(i + 1) + ":");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Label(r.amountLabels[i]), "Amount Label " + std::to_string(i + 1) + ":");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Label(r.dateLabels[i]), "Date Label " + std::to_string(i + 1) + ":");
  }
  // A record already there is kept as it stands.
  auto renamed = gnrlfile::Keyed<TagUDFSettings>(kPrefKeyUDFVendor);
  // Changes one vendor label in the file, so that a second InitializeAll overwriting existing
  // records would show.
  std::strcpy(renamed.textLabels[0], "Region");
  gnrlfile::Put(renamed);
  Defaults();
  TagUDFSettings r{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyUDFVendor, &r));
  EXPECT_STREQ(r.textLabels[0], "Region");
  // Initialize loads all four.
  ASSERT_TRUE(CKyUDFSMngr::Initialize());
  EXPECT_EQ(Get(kUDFVendor, kUDFKindText, 0), "Region");
  EXPECT_EQ(Get(kUDFService, kUDFKindDate, 1), "Date Label 2:");
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Indexes count from 0 within each kind: six texts, four amounts and two dates. The default
// caption is one higher, so text index 5 reads "Text Label 6:". An index outside its kind or an
// unknown kind is refused.
TEST_F(UDFLabels, LabelsByKindAndIndex) {
  Defaults();
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFCustomer));
  struct {
    int kind, index;
    const char* label;
  } cases[] = {
      {kUDFKindAmount, 0, "Amount Label 1:"}, {kUDFKindText, 5, "Text Label 6:"},
      {kUDFKindDate, 1, "Date Label 2:"},     {kUDFKindAmount, 4, "<refused>"},
      {kUDFKindText, -1, "<refused>"},        {kUDFKindDate, 2, "<refused>"},
      {7, 0, "<refused>"},                    {0, 0, "<refused>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(kUDFCustomer, c.kind, c.index), c.label) << c.kind << "/" << c.index;
  // Size 5 leaves room for four characters and the NUL.
  EXPECT_EQ(Get(kUDFCustomer, kUDFKindAmount, 0, 5), "Amou") << "at most size - 1 characters";
  EXPECT_EQ(Get(kUDFVendor, kUDFKindText, 0), "<refused>") << "no vendor object";
  EXPECT_EQ(Get('X', kUDFKindText, 0), "<refused>");
}

// The field is 31 characters wide. Of the forty characters given, the first 30 are kept and the
// last place is a blank, so a label set this way fills its field with no NUL.
TEST_F(UDFLabels, SetLabelKeepsThirtyCharactersBlankPaddedAndUpdateWritesThem) {
  Defaults();
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFCustomer));
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  ASSERT_TRUE(CKyUDFSMngr::SetLabel(kUDFCustomer, kUDFKindText, 2, forty.c_str()));
  EXPECT_FALSE(CKyUDFSMngr::SetLabel(kUDFCustomer, 8, 0, "x"));
  TagUDFSettings r{};
  ASSERT_TRUE(CKyUDFSMngr::CloneCustStruct(r));
  EXPECT_EQ(std::string(r.textLabels[2], kUDFLabelSize), forty.substr(0, 30) + " ");
  ASSERT_TRUE(CKyUDFSMngr::UpdateCust());
  TagUDFSettings stored{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyUDFCustomer, &stored));
  EXPECT_EQ(std::memcmp(&stored, &r, sizeof r), 0);
  // Drops the object in memory, so the label checked next must come from the stored record.
  CKyUDFSMngr::DestroyOneEntity(kUDFCustomer, true);

  // Read again by a fresh object.
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFCustomer));
  EXPECT_EQ(Get(kUDFCustomer, kUDFKindText, 2), forty.substr(0, 30) + " ");
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Initializing an entity succeeds even when its record is missing. The first save then inserts the
// record, and the second finds it there and has to update it.
TEST_F(UDFLabels, SaveWritesARecordTheFileLacks) {
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFService));
  EXPECT_EQ(Get(kUDFService, kUDFKindText, 0), "") << "no record: the labels stay empty";
  ASSERT_TRUE(CKyUDFSMngr::SetLabel(kUDFService, kUDFKindDate, 0, "Renewal"));
  ASSERT_TRUE(CKyUDFSMngr::SaveServ());
  TagUDFSettings r{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyUDFService, &r));
  EXPECT_STREQ(r.key, kPrefKeyUDFService);
  // The seven letters of "Renewal" and 24 blanks make the 31 characters of the field.
  EXPECT_EQ(Label(r.dateLabels[0]), "Renewal" + std::string(24, ' '));
  ASSERT_TRUE(CKyUDFSMngr::SaveServ()) << "the second save updates";
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Destroying an entity with true also ends the manager, but only if no other entity is left. With
// false the manager stays even when it is empty, and Destroy is then needed to end it.
TEST_F(UDFLabels, TheManagerLivesWhileAnEntityDoes) {
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFProduct));
  EXPECT_TRUE(CKyUDFSMngr::IsActive());
  CKyUDFSMngr::DestroyOneEntity(kUDFProduct, true);
  EXPECT_FALSE(CKyUDFSMngr::IsActive());

  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFProduct));
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFCustomer));
  CKyUDFSMngr::DestroyOneEntity(kUDFProduct, true);
  EXPECT_TRUE(CKyUDFSMngr::IsActive()) << "the customer's object is left";
  EXPECT_FALSE(CKyUDFSMngr::CreateOneEntity('X'));
  EXPECT_TRUE(CKyUDFSMngr::IsActive()) << "a wrong letter leaves the manager alone";
  CKyUDFSMngr::DestroyOneEntity(kUDFCustomer, false);
  EXPECT_TRUE(CKyUDFSMngr::IsActive()) << "without the flag";
  CKyUDFSMngr::Destroy();
  EXPECT_FALSE(CKyUDFSMngr::IsActive());
}

// A false result does not mean that the record was rejected: the customer object takes the vendor
// record's labels all the same. Only the key comparison fails.
TEST_F(UDFLabels, SetStructTakesTheLabelsAndSaysWhetherTheKeyIsItsOwn) {
  ASSERT_TRUE(CKyUDFSMngr::Create());
  auto vendor = gnrlfile::Keyed<TagUDFSettings>(kPrefKeyUDFVendor);
  std::strcpy(vendor.amountLabels[3], "Deposit");
  EXPECT_FALSE(CKyUDFSMngr::SetCustStruct(vendor));
  TagUDFSettings r{};
  ASSERT_TRUE(CKyUDFSMngr::CloneCustStruct(r));
  // The label is taken as it stands, without the blank padding that SetLabel adds.
  EXPECT_STREQ(r.amountLabels[3], "Deposit");
  EXPECT_TRUE(CKyUDFSMngr::SetVendStruct(vendor));
}

TEST_F(UDFLabels, LabelsGoToTheScreenAndBack) {
  Defaults();
  ASSERT_TRUE(CKyUDFSMngr::InitializeOneEntity(kUDFVendor));
  // All twelve fields must be text, because captions such as "Amount Label 1:" would not fit the
  // amount and date formats of the default form.
  udfform::Form form(true);
  CKyUDFSMngr::VendStructToScreen(form.get(), 1);
  EXPECT_EQ(form.Text(1), "Text Label 1:");
  EXPECT_EQ(form.Text(7), "Amount Label 1:");
  EXPECT_EQ(form.Text(12), "Date Label 2:");
  // Fields 1 to 6 are the texts, 7 to 10 the amounts and 11 to 12 the dates, so field 8 is amount
  // index 1.
  PkFieldSet(form.get()->fields, 8, "Freight");
  CKyUDFSMngr::VendScreenToStruct(form.get(), 1);
  EXPECT_EQ(Get(kUDFVendor, kUDFKindAmount, 1), "Freight" + std::string(24, ' '));
  // Reading the screen back pads labels that nobody edited too: 13 characters and 18 blanks make
  // 31.
  EXPECT_EQ(Get(kUDFVendor, kUDFKindText, 0), "Text Label 1:" + std::string(18, ' '));
}

// The Part's updater kept its lock while the file stayed open; other
// stations must be able to lock the labels as soon as an update is done.
TEST_F(UDFLabels, AnUpdateLeavesNoLockForOtherStations) {
  Defaults();
  // The editor keeps its customer object alive while this side tries the lock. The letters set the
  // order: U after the update, N to go on, F after the failed write and Q to finish.
  Peer editor([](Peer& p) {
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
    PEER_CHECK(CKyUDFSMngr::InitializeOneEntity(kUDFCustomer));
    PEER_CHECK(CKyUDFSMngr::SetLabel(kUDFCustomer, kUDFKindText, 0, "Branch"));
    PEER_CHECK(CKyUDFSMngr::UpdateCust());
    p.Send('U');
    PEER_CHECK(p.Recv() == 'N');
    // A write that fails releases its locks too.
    PEER_CHECK(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kDiskFull) == 0);
    PEER_CHECK(CKyUDFSMngr::SetLabel(kUDFCustomer, kUDFKindText, 0, "Lost"));
    PEER_CHECK(!CKyUDFSMngr::UpdateCust());
    // The fault is lifted before F is sent, so it covers only the update that is meant to fail.
    NxFaultClear();
    p.Send('F');
    PEER_CHECK(p.Recv() == 'Q');
    CKyUDFSMngr::DestroyOneEntity(kUDFCustomer, true);
    return 0;
  });
  // Reads with a lock that does not wait, so a lock left by the editor shows at once as a nonzero
  // status.
  auto lockedRead = [] {
    FileHandle h;
    EXPECT_EQ(h.Open(kFileGnrl), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeyUDFCustomer, 15);
    TagUDFSettings r{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get(), key, &r, sizeof r), 0);
    // The lock must be gone before the editor's next update, which is meant to fail because of the
    // planted fault and not because of this reader.
    NxUnlock(nx::kOpUnlockAll, h.get(), 0);
    h.Close();
    // The stored label is padded with blanks, so only the six letters of "Branch" are compared.
    return Label(r.textLabels[0]).substr(0, 6);
  };
  ASSERT_EQ(editor.Recv(), 'U');
  EXPECT_EQ(lockedRead(), "Branch");
  editor.Send('N');
  ASSERT_EQ(editor.Recv(), 'F');
  // The failed update also leaves the stored label as it was; "Lost" never reaches the file.
  EXPECT_EQ(lockedRead(), "Branch");
  editor.Send('Q');
  EXPECT_EQ(editor.Join(), 0);
}

}  // namespace
