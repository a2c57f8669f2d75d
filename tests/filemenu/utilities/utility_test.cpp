// The file utilities: the file code of field 1, recovery of a file (its
// record fix-ups, keys, percent, reject file and failures, each leaving the
// file as it was), index dropping, every file of a company, two processes,
// and the screen run through command 116.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "builders.h"
#include "cash_keys.h"
#include "ownprog.h"
#include "commandtable.h"
#include "core/sharedstate.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/filestatus.h"
#include "core/statuswin.h"
#include "layoutcheck.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "helpcheck.h"
#include "filemenu.h"
#include "filenew.h"
#include "panelkit/util.h"
#include "usersfolder.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "utilities/filerecover.h"
#include "utilities/utility_screen.h"
#include "transmenu.h"
#include "zormenu.h"

namespace utilitytest {

using company::Opened;

// Raw on purpose: the records a recovery mends are an older program's or a
// damaged file's (active flags blank or zero, no period date, a key taken
// twice); the program's saves never write them. A plain party is typed.
TagCustVend OlderCustomer(const char* code, char active, const char* name = nullptr) {
  build::Party p;
  p.code = code;
  p.name = name;
  TagCustVend r = build::PartyRecord(p);
  r.activeFlag = active;
  return r;
}

// Raw: an older file's check, its period date blank or of its own.
TagCashHeader OlderCheck(const char* number, int32_t date, int32_t periodDate) {
  TagCashHeader h{};
  std::snprintf(h.transNumber, sizeof h.transNumber, "%10s", number);
  h.transDate = date;
  h.periodDate = periodDate;
  return h;
}

std::string Text(const char* member, size_t size) { return FieldTextOf(member, size); }

// The keys of an open file as its statistics give them: for each key, the
// flags of its last segment.
std::vector<int16_t> KeyFlags(int file) {
  FileHandle h = Opened(file);
  std::vector<uint8_t> buffer(4096);
  uint16_t length = 0;
  EXPECT_EQ(NxStat(h.get(), buffer.data(), uint16_t(buffer.size()), &length), 0);
  nx::NxFileSpec spec{};
  std::memcpy(&spec, buffer.data(), sizeof spec);
  std::vector<int16_t> keys;
  int segments = (length - 16) / 16;
  if ((length - 16) % 16) segments = (length - 16 - nx::kCollatingSequenceSize) / 16;
  for (int i = 0; i < segments; ++i) {
    nx::NxKeySpec seg{};
    std::memcpy(&seg, buffer.data() + 16 + 16 * i, sizeof seg);
    if (!(seg.flags & nx::kKeySegmented)) keys.push_back(seg.flags);
  }
  return keys;
}

int16_t AddSupplementalKey(int file, int16_t position, int16_t length) {
  FileHandle h = Opened(file);
  nx::NxKeySpec seg{};
  seg.position = position;
  seg.length = length;
  seg.flags = nx::kKeyDuplicates | nx::kKeyModifiable;
  return NxSupIndexCreate(h.get(), sizeof seg, &seg);
}

// A company made by File > New on 15 March 2024 (the twelve months of
// 2024), a supervisor signed on.
class Utilities : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Utility Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    ASSERT_EQ(FileStatusCheck(nullptr), 1);
    FileStatusCopyLoad();
    FileStatusCopy(const_cast<FileStatusEntry*>(FileStatusCopyEntries()));
  }
  void TearDown() override {
    NxFaultClear();
    FileStatusRelease();
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  // A file of customers whose key was free to repeat, C1 in it twice and C2
  // once, recovered twice: the second C1 goes to the reject file once.
  void RejectsKept();

  // A recovery as a group run makes it: under the status window, never asking.
  static int Recover(int file, RecoverNotes* notes = nullptr) {
    EXPECT_TRUE(UtilityStatusOpen(kUtilityRecover, false));
    int cancel = 0;
    const int result = FileRecover(nullptr, file, &cancel, 1, notes);
    StatusWindowClose();
    return result;
  }
  static std::string Work(const char* extension) {
    std::string p = FilePath(kCustomerFile);
    return p.substr(0, p.rfind('.') + 1) + extension;
  }
  // A run over every file recovers the program-wide files too.
  void OwnProgramFolders() { ownprog::Use(dir_); }
  // The interface accounts the customer screen asks for, typed. Only the
  // tests that type customers have them: a group run stops in the first
  // file that holds records.
  static void CustomerAccountsTyped() {
    mastertyped::Accounts({{"1200", "Receivables", "A"},
                           {"1300", "Inventory", "A"},
                           {"4000", "Sales", "R"},
                           {"4100", "Sales returns", "R"},
                           {"5000", "Cost of sales", "E"}});
    settingstyped::Interface({{kIfaceReceivables, "1200"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}});
  }
  // A check of 40.00 to a ledger payee typed on the Checks screen on bank
  // account 1000 (the accounts and interface accounts the screen asks for
  // typed first). The check as stored.
  static TagCashHeader TypedCheck() {
    mastertyped::Accounts({{"1000", "Bank", "A"},
                           {"1200", "Receivables", "A"},
                           {"2000", "Payables", "L"},
                           {"4900", "Discounts taken", "R"},
                           {"5900", "Discounts given", "E"},
                           {"6000", "Expenses", "E"}});
    mastertyped::BankAccount("1000", 1044);
    settingstyped::Interface({{kIfaceCash, "1000"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceReceiptDiscounts, "4900"},
                              {kIfacePaymentDiscounts, "5900"}});
    ScreenRecorder keys(cashkeys::LedgerPayee(kCashKindCheck, "1000", "40", {{"6000", "40"}}, "Walk-in", "1044"));
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    // The older check put first has no payee.
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.payeeType != 0) return h;
    ADD_FAILURE() << "no check saved\n" << keys.All();
    return {};
  }
  // A customer typed on its screen, named as given (its code when none).
  static void Typed(const char* code, const char* name = nullptr) {
    mastertyped::Customer(code, {{kCVFieldName, name ? name : code}, {kCVFieldMethod, "C"}, {kCFieldControlAcct, "1200"}});
  }
  static std::vector<std::string> CustomerCodes() {
    std::vector<std::string> codes;
    for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) codes.push_back(Text(c.code, sizeof c.code));
    return codes;
  }
};

TEST_F(Utilities, FieldOneSelectsAFileOrAGroup) {
  const struct {
    const char* text;
    int id;
  } cases[] = {{"7", 7}, {"90", -4}, {"94", 93}, {"C", -103}, {"c", -103}, {"5C", 5}, {" 22 ", 22},
               {"A", -100}, {"I", -105}, {"98", 0}, {"0", 0}, {"X", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(UtilityFileCodeParse(c.text), c.id) << '"' << c.text << '"';
}

TEST_F(Utilities, AnUnknownCodeBeepsBlanksTheFieldAndKeepsTheCursor) {
  for (const char* code : {"98", "0", "X"}) {
    SCOPED_TRACE(code);
    std::string shown = "?";
    // One read per character typed, then the one after Enter.
    const int afterEnter = int(std::strlen(code)) + 1;
    FormProbe screens("\"" + std::string(code) + "\" Enter Esc");
    screens.probe = [&](int read, TagForm* form) {
      if (read == afterEnter) shown = PkFieldText(form->fields, 1);
    };
    EXPECT_EQ(UtilityScreen(), 0);
    ASSERT_GT(screens.visited.size(), size_t(afterEnter)) << screens.All();
    EXPECT_EQ(screens.visited[size_t(afterEnter)], 1) << "the cursor stays on the file";
    EXPECT_EQ(shown.find_first_not_of(' '), std::string::npos) << '"' << shown << '"';
    EXPECT_EQ(screens.Beeps(), 1);
  }
}

TEST_F(Utilities, RecoverMendsRecordsDropsAddedIndexesAndKeepsTheFilesOwnKeys) {
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  Insert(kCustomerFile, OlderCustomer("C2", 0));
  Insert(kCustomerFile, OlderCustomer("C3", 'I'));
  Insert(kCashHeaderFile, OlderCheck("9", 20240315, 0));
  const TagCashHeader typed = TypedCheck();
  ASSERT_EQ(typed.periodDate, 20240301) << "the check screen dates its period";
  const std::vector<int16_t> own = KeyFlags(kCustomerFile);
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 12, 20), 0);
  ASSERT_EQ(KeyFlags(kCustomerFile).size(), own.size() + 1);

  RecoverNotes notes;
  EXPECT_EQ(Recover(kCustomerFile, &notes), 0);
  EXPECT_EQ(Recover(kCashHeaderFile, &notes), 0);
  EXPECT_EQ(Recover(kTermsFile, &notes), 0) << "an empty file";

  std::string flags;
  for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) flags += c.activeFlag;
  EXPECT_EQ(flags, "AAI");
  EXPECT_EQ(KeyFlags(kCustomerFile), own);
  const std::vector<TagCashHeader> cash = All<TagCashHeader>(kCashHeaderFile);
  ASSERT_EQ(cash.size(), 2u);
  for (const TagCashHeader& h : cash) {
    const bool older = std::memcmp(h.transNumber, typed.transNumber, sizeof h.transNumber) != 0;
    if (older) {
      EXPECT_EQ(h.periodDate, 20240301) << "the period of March 15th";
    } else {
      EXPECT_EQ(std::memcmp(&h, &typed, sizeof h), 0) << "the typed check stays as saved";
    }
  }
  EXPECT_EQ(All<TagCustVend>(kTermsFile).size(), 0u);
  EXPECT_EQ(NxExists(FilePath(kTermsFile)), 0);
  EXPECT_EQ(notes.rejects, 0);
  EXPECT_FALSE(notes.noPeriods);
  EXPECT_EQ(NxExists(Work("NEW").c_str()), nx::kFileNotFound);
  EXPECT_EQ(NxExists(Work("REJ").c_str()), nx::kFileNotFound);
  EXPECT_EQ(NxVerify(FilePath(kCustomerFile)), 0);
}

// A key the file was made to take twice, that the program's keys make unique:
// the first record stays, the second goes to the reject file, not lost.
// A company whose files live on the tests' database server: it keeps no
// database file in its folder, and the utilities work on it all the same.
class UtilitiesOnServer : public Utilities {
 protected:
  void SetUp() override {
    engine_ = Engine::kServer;
    Utilities::SetUp();
  }
};

TEST_F(Utilities, ARecordWithAKeyTakenAlreadyIsKeptInTheRejectFile) { RejectsKept(); }

TEST_F(UtilitiesOnServer, ARecordWithAKeyTakenAlreadyIsKeptInTheRejectFile) {
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + nx::kServerLinkFile));
  RejectsKept();
}

void Utilities::RejectsKept() {
  int keys = 0, count = 0;
  nx::NxKeySpec segs[kMaxKeySegments] = {};
  ASSERT_EQ(FileKeySpecsRead("ZORCUST", 0, &keys, segs, kMaxKeySegments, &count), 0);
  for (int i = 0; i < count; ++i) segs[i].flags |= nx::kKeyDuplicates;
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(TagCustVend);
  spec.pageSize = 4096;
  spec.keyCount = int16_t(keys);
  ASSERT_EQ(NxCreate(FilePath(kCustomerFile), &spec, segs, int16_t(count * sizeof(nx::NxKeySpec)), 1), 0);
  CustomerAccountsTyped();
  Typed("C1", "First");
  // Planted: the key taken twice, which the screen's save refuses.
  Insert(kCustomerFile, OlderCustomer("C1", 'A', "Second"));
  Typed("C2", "Other");

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    RecoverNotes notes;
    EXPECT_EQ(Recover(kCustomerFile, &notes), 0);
    EXPECT_EQ(notes.rejects, run == 1 ? 1 : 0);
    std::vector<std::string> names;
    for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) names.push_back(Text(c.address.name, sizeof c.address.name));
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Other"}));
  }
  FileHandle rejects;
  ASSERT_EQ(rejects.OpenPath(Work("REJ").c_str()), 0);
  TagCustVend kept{};
  uint8_t key[nx::kMaxKeyLength + 1];
  ASSERT_EQ(NxRead(nx::kOpGetFirst, rejects.get(), key, &kept, sizeof kept), 0);
  EXPECT_EQ(Text(kept.address.name, sizeof kept.address.name), "Second");
  EXPECT_EQ(NxRecordCount(rejects.get()), 1);
  EXPECT_FALSE(ReportedOn(nx::kDuplicateKey, "ZORCUST")) << "no box per record: the end message counts them";
}

TEST_F(Utilities, ThePercentIsWrittenOnlyWhenItIsAMultipleOfTen) {
  CustomerAccountsTyped();
  for (int i = 1; i <= 250; ++i) {
    char code[11];
    std::snprintf(code, sizeof code, "C%03d", i);
    Typed(code);
  }
  ASSERT_EQ(All<TagCustVend>(kCustomerFile).size(), 250u);
  static std::vector<std::string> writes;
  writes.clear();
  const StatusTextHook previous = StatusWindowSetHook([](int, const char* text) { writes.push_back(text); });
  EXPECT_EQ(Recover(kCustomerFile), 0);
  StatusWindowSetHook(previous);
  // Record numbers are six wide, the percent three.
  std::set<int> at;
  int record = 0;
  for (const std::string& w : writes) {
    if (w.size() == 6) record = std::stoi(w);
    if (w.size() == 3 && record > 0) at.insert(record);
  }
  std::set<int> expected = {1, 249, 250};
  for (int k = 1; k <= 9; ++k) expected.insert({25 * k - 1, 25 * k, 25 * k + 1});
  EXPECT_EQ(at, expected);
}

// A failure anywhere from the new file to the swap leaves the file as it was
// and no work file; so does a process killed in the middle.
TEST_F(Utilities, AFailureOrAKillLeavesTheFileAsItWasAndNoWorkFile) {
  for (const char* code : {"C1", "C2", "C3", "C4"}) Insert(kCustomerFile, OlderCustomer(code, ' '));
  const std::vector<std::string> before = CustomerCodes();
  const struct {
    const char* what;
    const char* file;
    int32_t nth;
  } faults[] = {
      {"the third insert (the creation is the new file's first write)", "ZORCUST.NEW", 4},
      {"the removal of the old file", "ZORCUST.DB", 1},
      {"the rename into its place", "ZORCUST.DB", 2},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    corefiles::Reports().clear();
    ASSERT_EQ(NxFaultSet(f.file, nx::kFaultWrite, f.nth, nx::kDiskFull), 0);
    EXPECT_EQ(Recover(kCustomerFile), nx::kDiskFull);
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORCUST")) << "reported once the transaction is over";
    EXPECT_EQ(CustomerCodes(), before);
    for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) EXPECT_EQ(c.activeFlag, ' ');
    EXPECT_EQ(NxExists(Work("NEW").c_str()), nx::kFileNotFound);
  }
  NxIdle();
  const pid_t child = fork();
  if (child == 0) {
    NxFaultSet("ZORCUST.NEW", nx::kFaultWrite, 3, nx::kFaultKill);
    _exit(Recover(kCustomerFile) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "killed at the second insert";
  EXPECT_EQ(CustomerCodes(), before);
  EXPECT_EQ(NxExists(Work("NEW").c_str()), nx::kFileNotFound);
}

TEST_F(Utilities, UnreadablePeriodsRecoverTheFileWithoutPeriodDatesAndSaySo) {
  Insert(kCashHeaderFile, OlderCheck("1", 20240315, 0));
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  DeletePref(kPrefKeyPeriods);
  RecoverNotes notes;
  EXPECT_EQ(Recover(kCustomerFile, &notes), 0);
  EXPECT_FALSE(notes.noPeriods) << "customers take no period dates";
  EXPECT_EQ(All<TagCustVend>(kCustomerFile)[0].activeFlag, 'A') << "recovered, not passed over";
  EXPECT_EQ(Recover(kCashHeaderFile, &notes), 0);
  EXPECT_TRUE(notes.noPeriods);
  EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile)[0].periodDate, 0);
}

TEST_F(Utilities, DropIndexesRemovesEverySupplementalKeyAndAnswersFourWithoutAny) {
  const std::vector<int16_t> own = KeyFlags(kCustomerFile);
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 12, 20), 0);
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 40, 10), 0);
  ASSERT_EQ(KeyFlags(kCustomerFile).size(), own.size() + 2);
  int cancel = 0;
  EXPECT_EQ(DropIndexes(nullptr, kCustomerFile, &cancel), 0);
  EXPECT_EQ(KeyFlags(kCustomerFile), own);
  EXPECT_EQ(DropIndexes(nullptr, kCustomerFile, &cancel), nx::kKeyNotFound);
  // The product file lost from the folder.
  ASSERT_EQ(NxDelete(FilePath(kProductFile)), 0);
  EXPECT_EQ(DropIndexes(nullptr, kProductFile, &cancel), nx::kFileNotFound) << "a file that must exist";
}

TEST_F(Utilities, AFileAnotherProcessHoldsOpenIsReportedAndLeftAlone) {
  for (const char* code : {"C1", "C2"}) Insert(kCustomerFile, OlderCustomer(code, ' '));
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 12, 20), 0);
  const std::vector<int16_t> keys = KeyFlags(kCustomerFile);
  const std::string path = FilePath(kCustomerFile);
  NxIdle();
  Peer peer([path](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, path.c_str(), nx::kModeNormal) == 0);
    self.Send('o');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  EXPECT_EQ(Recover(kCustomerFile), nx::kFileLocked);
  int cancel = 0;
  EXPECT_EQ(DropIndexes(nullptr, kCustomerFile, &cancel), nx::kFileLocked);
  EXPECT_EQ(KeyFlags(kCustomerFile), keys);
  for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) EXPECT_EQ(c.activeFlag, ' ');

  corefiles::Reports().clear();
  users::Screens screens("\"22\" Tab \"R\" F10 Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(ReportedOn(nx::kFileLocked, "ZORCUST")) << screens.All();
  bool open = false;
  for (const auto& r : corefiles::Reports()) open = open || (r.status == nx::kFileLocked && r.operation == -100);
  EXPECT_TRUE(open) << "an open error";
  EXPECT_FALSE(screens.SawMessage(1201)) << screens.All();
  peer.Send('x');
  EXPECT_EQ(peer.Join(), 0);
}

TEST_F(Utilities, RecoverAllFilesPassesOverMissingFiles) {
  OwnProgramFolders();
  if (HasFatalFailure()) return;
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  Insert(kVendorFile, OlderCustomer("V1", 0));
  // The product file lost from the folder.
  ASSERT_EQ(NxDelete(FilePath(kProductFile)), 0);
  corefiles::Reports().clear();
  EXPECT_EQ(RecoverAllFiles(), 0);
  EXPECT_EQ(All<TagCustVend>(kCustomerFile)[0].activeFlag, 'A');
  EXPECT_EQ(All<TagCustVend>(kVendorFile)[0].activeFlag, 'A');
  EXPECT_TRUE(corefiles::Reports().empty()) << corefiles::Reports()[0].path;
}

TEST_F(Utilities, TheScreenRecoversAFileAndDropsIndexes) {
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 12, 20), 0);
  {
    users::Screens screens("\"22\" Tab \"R\" F10 Enter Esc");
    EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
    EXPECT_TRUE(screens.SawMessage(1201)) << screens.All();
    EXPECT_TRUE(screens.Saw("Customers")) << "the description beside the code\n" << screens.All();
  }
  EXPECT_EQ(All<TagCustVend>(kCustomerFile)[0].activeFlag, 'A');
  ASSERT_EQ(AddSupplementalKey(kCustomerFile, 12, 20), 0);
  for (int run = 0; run < 2; ++run) {
    users::Screens screens("\"22\" Tab \"D\" F10 Enter Esc");
    EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
    EXPECT_TRUE(screens.SawMessage(1327)) << "with and without indexes to drop\n" << screens.All();
  }
  {
    users::Screens screens("\"22\" Tab \"V\" F10 Enter Esc");
    EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
    EXPECT_TRUE(screens.SawMessage(593)) << "customers are not verified\n" << screens.All();
  }
}

TEST_F(Utilities, EachFunctionNeedsItsRight) {
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  users::SecurityOn();
  AddUser("CLERK", "pw", {12});
  SignedOnAs(kAccessUser, "CLERK");
  {
    users::Screens screens("\"22\" Tab \"R\" F10 Enter Esc");
    EXPECT_EQ(UtilityScreen(), 0);
    EXPECT_TRUE(screens.SawMessage(1501)) << screens.All();
    EXPECT_FALSE(screens.SawMessage(1201)) << screens.All();
  }
  EXPECT_EQ(All<TagCustVend>(kCustomerFile)[0].activeFlag, ' ');
  users::Screens screens("\"22\" Tab \"D\" F10 Enter Esc");
  EXPECT_EQ(UtilityScreen(), 0);
  EXPECT_TRUE(screens.SawMessage(1327)) << "right 12 drops indexes\n" << screens.All();
}

// A file in the file's place that the record manager cannot open is said so
// and left exactly as it is.
TEST_F(Utilities, AFileTheRecordManagerCannotOpenIsLeftAsItIs) {
  ASSERT_EQ(NxDelete(FilePath(kCustomerFile)), 0);
  const std::string plain = dir_ + "/ZORCUST.DB";
  corefiles::TouchPlain(plain);
  users::Screens screens{kPkKeyEnter};
  EXPECT_EQ(Recover(kCustomerFile), nx::kNotRecordManagerFile);
  EXPECT_TRUE(screens.SawMessage(301)) << screens.All();
  EXPECT_EQ(std::filesystem::file_size(plain), 1u);
  EXPECT_EQ(NxExists(Work("NEW").c_str()), nx::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ZORCUST.OLD"));
}

// A key waiting during a group run: answered Yes, the current file is
// finished, the run stops after it and says so. The key after F10 is typed
// while the run goes on; the rest wait for their screens.
class KeyDuringRun : public ScreenRecorder {
 public:
  explicit KeyDuringRun(const std::string& script) : ScreenRecorder(script) {}
  bool KeyWaiting() override { return typedAhead_; }
  int32_t ReadKey() override {
    const int32_t key = ScreenRecorder::ReadKey();
    typedAhead_ = key == kPkKeyF10;
    return key;
  }

 private:
  bool typedAhead_ = false;
};

TEST_F(Utilities, AYesToStoppingFinishesTheCurrentFileAndStopsTheGroup) {
  Insert(kCustomerFile, OlderCustomer("C1", ' '));
  Insert(kVendorFile, OlderCustomer("V1", ' '));
  // Group C (banking) holds customers (22) and vendors (66), customers first.
  KeyDuringRun screens("\"C\" Tab \"R\" F10 \"x\" Right Enter Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(screens.SawMessage(1573)) << screens.All();
  EXPECT_TRUE(screens.SawMessage(1571)) << screens.All();
  EXPECT_FALSE(screens.SawMessage(1201)) << screens.All();
  EXPECT_EQ(All<TagCustVend>(kCustomerFile)[0].activeFlag, 'A') << "the current file is finished";
  EXPECT_EQ(All<TagCustVend>(kVendorFile)[0].activeFlag, ' ') << "the run stopped after it";
}

TEST(UtilityScreenLayout, FieldsFitTheWindowAndOpenATopic) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSUtilityScreen", 3, 4, 14, 76, kPkFrameDouble, FieldTableOf(UtilityFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  helpcheck::ExpectEveryFieldOpensATopic("RSUtilityScreen", UtilityFieldTable());
}

}  // namespace utilitytest
