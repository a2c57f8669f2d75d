// The substitute time-billing libraries at work (not recording), reached
// through the forwarders as the program reaches them: a time-billing folder
// made by its tool, its codes, rights and posting, and the positions of its
// tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "links/chrolink.h"
#include "nexdb/nexdb.h"
#include "posting/cash/cash_post.h"
#include "posting/cash/cash_tran.h"
#include "records/recpay_record.h"
#include "run.h"

namespace chrolinksubstitutetest {

namespace fs = std::filesystem;

// Drives the substitute libraries against real files in a temporary directory of the test's own.
// SetUp loads the libraries, has the ctfolder tool make a time-billing folder and opens it; the
// tests then call the forwarders and check return codes, current records and table positions. Much
// of the state, such as the open database, the current slip, the active link and the path, belongs
// to the process and not to the fixture object. So what a call answers often depends on the call
// before it, and tests that change such settings put them back at their end.
class Substitute : public testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs. The tool must have finished
  // before CTDbOpen, since the open needs the folder it makes.
  void SetUp() override {
    // mkdtemp writes over the six X's, so the name has to be a writable array and not a string
    // literal.
    char name[] = "/tmp/ctsubXXXXXX";
    dir_ = mkdtemp(name);
    // The folder set here outlasts ChrolinkUnload: the tests that play a restart call ChrolinkLoad
    // again without setting it a second time.
    ChrolinkFolderSet(VANTREL_TIMELINK_DIR);
    ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
    folder_ = dir_ + "/TB";
    const testrun::Result r = testrun::Run({VANTREL_PROG_DIR "/ctfolder", folder_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(CTDbOpen(folder_.c_str(), nullptr), 0);
  }
  // The database is closed while its library is still loaded. Some tests have closed or released
  // it already, so CTDbClose is also reached with nothing open and its answer is not checked.
  void TearDown() override {
    CTDbClose();
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
    fs::remove_all(dir_);
  }
  // folder_ lies inside dir_, as do the company folders the tests make, so removing dir_ clears
  // them all.
  std::string dir_, folder_;
};

// A 108-byte client, user or activity record: code at 0, full name at 47.
struct CodeRecord {
  // The zero fill supplies the terminators, as strncpy adds none to a text that fills its count: a
  // full code ends at byte 29 and a full name at byte 106, leaving bytes 30 and 107 zero.
  char bytes[108] = {};
  CodeRecord(const char* code, const char* name) {
    std::strncpy(bytes, code, 30);
    std::strncpy(bytes + 47, name, 60);
  }
};

TEST_F(Substitute, TheFolderItsToolMakesHoldsCodesRightsAndTakesPostings) {
  EXPECT_NE(CTDbExists(folder_.c_str()), 0);
  // A directory that exists but holds no database counts as absent.
  EXPECT_EQ(CTDbExists(dir_.c_str()), 0);
  const testrun::Result again = testrun::Run({VANTREL_PROG_DIR "/ctfolder", folder_});
  EXPECT_NE(again.exitCode, 0);  // a folder is never made over

  EXPECT_NE(ChrolinkClientExists("ACME"), 0);
  EXPECT_EQ(ChrolinkClientExists("NOBODY"), 0);
  EXPECT_NE(ChrolinkUserExists("ADMIN"), 0);
  EXPECT_NE(ChrolinkActivityExists("CONSULT"), 0);
  // An id of 0 is a valid one, with -1 for an unknown code, while the Exists calls use 0 for no.
  EXPECT_GE(ChrolinkGetClientID("BARTON"), 0);
  EXPECT_EQ(ChrolinkGetClientID("NOBODY"), -1);
  EXPECT_NE(ChrolinkFundAcctExists("ACME", "TRUST"), 0);
  EXPECT_EQ(ChrolinkFundAcctExists("BARTON", "TRUST"), 0);

  CodeRecord client("DELTA", "Delta Freight");
  EXPECT_EQ(CTDbCreateClient(client.bytes), 0);
  EXPECT_NE(ChrolinkClientExists("DELTA"), 0);
  EXPECT_EQ(CTDbCreateClient(client.bytes), 1);  // the code is taken
  // Zeroed first, so the check below fails if no message is written.
  char text[256] = {};
  ChrolinkGetErrorMsg(text, sizeof text);
  EXPECT_STRNE(text, "");
  CodeRecord user("KIM", "Kim Park"), activity("AUDIT", "Audit work");
  EXPECT_EQ(CTDbCreateUser(user.bytes), 0);
  EXPECT_EQ(CTDbCreateActivity(activity.bytes), 0);

  // Every right is held at first.
  EXPECT_EQ(ChrolinkTestPostSecurity(), 1);
  for (int16_t right : {21, 22, 23}) EXPECT_NE(DB_CTTestSecurity(ChrolinkGetCurrentDatabase(), right, 1), 0);

  char detail[249] = {};
  // Posting is a session: a slip is refused with 1 before CTDbPostInit, and so is a second
  // CTDbPostClose once the first has ended it.
  EXPECT_EQ(CTDbCreateSlip(detail), 1);  // posting not started
  EXPECT_EQ(CTDbPostInit(), 0);
  EXPECT_EQ(CTDbCreateSlip(detail), 0);
  EXPECT_EQ(CTDbCreateWithdrawal(detail), 0);
  EXPECT_EQ(CTDbPostClose(), 0);
  EXPECT_EQ(CTDbPostClose(), 1);

  EXPECT_EQ(CTDbClose(), 0);
  EXPECT_EQ(ChrolinkGetCurrentDatabase(), nullptr);
  // With no database open a lookup answers 0, the same as for an unknown code, so a caller cannot
  // tell the two apart by this result.
  EXPECT_EQ(ChrolinkClientExists("ACME"), 0);
  EXPECT_EQ(CTDbOpen(dir_.c_str(), nullptr), 0);  // no database there
}

// Walks the three clients the tool puts into a new folder, reading the row after each move, to
// show that a move which fails leaves both position and row as they were.
TEST_F(Substitute, TablePositionsEndTheListConsistently) {
  void* db = ChrolinkGetCurrentDatabase();
  ASSERT_NE(db, nullptr);
  void* table = DB_GetTable(db, 22);
  void* tmpl = DB_NewTemplate(db, 22);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(tmpl, nullptr);
  // A text field takes its length plus a terminator in the row buffer. The 30-byte field fills
  // bytes 0 to 30 and the 60-byte field starts at 31, which gives the 92 bytes of row below.
  EXPECT_EQ(DB_AddFieldTemplate(tmpl, 22, 101, 30), 0);
  EXPECT_EQ(DB_AddFieldTemplate(tmpl, 22, 103, 60), 0);
  EXPECT_EQ(DB_CTNameIndexAndRange(table, 4, 1), 0);
  EXPECT_EQ(DB_AttachTemplate(table, tmpl), 0);
  ASSERT_EQ(DB_GetNumRecords(table), 3);
  ASSERT_EQ(DB_GetTemplateBufferSize(tmpl), 31 + 61);
  char row[92];
  auto Read = [&] {
    // Filled with x before each read, so text left from the previous row cannot pass for a fresh
    // result.
    std::memset(row, 'x', sizeof row);
    EXPECT_EQ(DB_ReadWTmplt(tmpl, row), 0);
    return std::string(row) + "|" + std::string(row + 31);
  };

  // The steps run in order and each starts where the one before it ended. With three rows the
  // positions are 0 to 2: "next" at 2 answers 9 and stays at 2, and "set 3" is out of range, so
  // the position stays at the 1 that "set 1" gave.
  const struct {
    const char* move;
    int result;  // 0 moved; else the list ended and the position stayed
    int position;
    const char* row;
  } steps[] = {
      {"first", 0, 0, "ACME|Acme Supply Company"},   {"previous", 9, 0, "ACME|Acme Supply Company"},
      {"next", 0, 1, "BARTON|Barton and Sons"},      {"last", 0, 2, "CORVID|Corvid Holdings"},
      {"next", 9, 2, "CORVID|Corvid Holdings"},      {"set 1", 0, 1, "BARTON|Barton and Sons"},
      {"set 3", 9, 1, "BARTON|Barton and Sons"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.move);
    const std::string m = s.move;
    // For the "set" moves the last character is the position, so "set 3" calls DB_SetPosition with
    // 3.
    const int r = m == "first"      ? DB_First(table, 1)
                  : m == "last"     ? DB_Last(table, 1)
                  : m == "next"     ? DB_Next(table, 1)
                  : m == "previous" ? DB_Previous(table, 1)
                                    : DB_SetPosition(table, m.back() - '0', 1);
    EXPECT_EQ(r, s.result);
    // The table keeps the result of its last move, and DB_ErrCode gives it back after the move has
    // returned.
    EXPECT_EQ(DB_ErrCode(table), s.result);
    EXPECT_EQ(DB_GetPosition(table), s.position);
    EXPECT_EQ(Read(), s.row);
  }

  // A search by name lands on the first name not before the text.
  void* list = DB_NewKeyLookupList(1001, 1, 1);
  char text[30] = {};
  std::strncpy(text, "bb", sizeof text);
  EXPECT_EQ(DB_AddToKeyLookupList(list, 101, text, 30), 0);
  EXPECT_EQ(DB_SetIndex(table, 4), 0);
  // "bb" falls between Barton and Corvid only when case is ignored; by plain byte values a small b
  // comes after a capital C. The answer is 3 and not 0 although a row was reached, as the name
  // landed on is not the text itself.
  EXPECT_EQ(DB_GotoKey(table, list, 1), 3);
  EXPECT_EQ(Read(), "CORVID|Corvid Holdings");
  EXPECT_EQ(DB_DisposeKeyLookupList(list), 0);

  // A client's fund accounts: the range of its id.
  void* funds = DB_GetTable(db, 47);
  const int32_t acme = ChrolinkGetClientID("ACME");
  // Low and high hold the same id, which narrows the table to the rows of one client. ACME has the
  // single account TRUST, hence the count of 1.
  void* low = DB_NewKeyLookupList(100, acme, 4);
  void* high = DB_NewKeyLookupList(100, acme, 4);
  EXPECT_EQ(DB_SetIndex(funds, 2), 0);
  EXPECT_EQ(DB_SetRange(funds, low, high), 0);
  EXPECT_EQ(DB_GetNumRecords(funds), 1);
  DB_DisposeKeyLookupList(low);
  DB_DisposeKeyLookupList(high);

  EXPECT_EQ(DB_DisposeTemplate(tmpl), 0);
  EXPECT_EQ(DB_ReleaseTable(table), 0);
  EXPECT_EQ(DB_ReleaseTable(funds), 0);
  // A handle once released, or never handed out, is refused.
  EXPECT_EQ(DB_GetNumRecords(table), 0);
  EXPECT_EQ(DB_ReadWTmplt(tmpl, row), 1);
}

TEST_F(Substitute, TheCurrentSlipHeaderAndDetailAndTheSlipKey) {
  char header[324];
  // No byte is zero to begin with, so the clearing checked further down shows over the whole
  // length.
  std::memset(header, 'h', sizeof header);
  CLDbSetSlipHeader(header);
  // This pointer leads to the library's own current header, not to a copy, so later calls change
  // what it shows.
  char* current = static_cast<char*>(CLDbGetSlipHeader());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(std::memcmp(current, header, sizeof header), 0);
  CLDbInitSlipHeader();
  EXPECT_EQ(CLDbGetSlipHeader(), current);  // one current header, cleared in place
  EXPECT_EQ(std::string(current, 324), std::string(324, '\0'));
  char* detail = static_cast<char*>(CLDbGetSlipDetail());
  ASSERT_NE(detail, nullptr);
  detail[20] = 'W';
  CLDbInitSlipDetail();
  EXPECT_EQ(detail[20], 0);

  // Journal code in 7 bytes, transaction number in 11, each ending inside.
  char key[20];
  std::memset(key, 'x', sizeof key);
  // The key is 18 bytes: "CH" and five zeros make 7, then ten characters and a zero make 11. Byte
  // 18 must keep its x, which shows that nothing is written past the key.
  CLDbCreatePrimaryIndex(key, "CH", "    900001");
  EXPECT_EQ(std::string(key, 18), std::string("CH\0\0\0\0\0    900001\0", 18));
  EXPECT_EQ(key[18], 'x');
  CLDbCreatePrimaryIndex(key, "TOOLONGJOURNAL", "12345678901234");
  // Texts too long are cut to 6 and 10 characters to keep the terminators. The literal is in two
  // pieces because \0 followed directly by 12 would be read as one octal escape.
  EXPECT_EQ(std::string(key, 18), std::string("TOOLON\0" "1234567890\0", 18));
}

// A slip header of a payables transaction, not yet allocated.
struct SlipHeader {
  // The header begins with the 18-byte slip key, so these bytes can also be handed to CLDbReadSlip
  // as the key.
  char bytes[324] = {};
  explicit SlipHeader(const char* number) {
    CLDbCreatePrimaryIndex(bytes, "AP", number);
    // Byte 301 marks the allocation. A slip with N here counts as waiting in DB_HeaderRecords
    // until it is rewritten with Y.
    bytes[301] = 'N';
  }
};

// Collects byte 20, the kind, of each detail of a slip in reading order. Operation 12 reads the
// first detail and 6 the next, each replacing the current detail, until a status other than 0 ends
// the walk. That status must be 9, the end of the list; another one is reported as a failure.
std::vector<char> DetailKinds(void* header) {
  std::vector<char> kinds;
  int st = CLDbReadSlipDetail(12, header, nullptr);
  for (; st == 0; st = CLDbReadSlipDetail(6, header, nullptr))
    kinds.push_back(static_cast<char*>(CLDbGetSlipDetail())[20]);
  EXPECT_EQ(st, 9);
  return kinds;
}

TEST_F(Substitute, SlipsAndDetailsAreKeptInTheCompanyFolderAndSurviveARestart) {
  const std::string company = dir_ + "/CO";
  fs::create_directories(company);
  // With 1 as its last argument the connect works on a folder that has no link files yet, and on
  // one that has them it keeps the slips already there, as the second connect below shows.
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  EXPECT_NE(CLDbGetHandle(1), 0);
  EXPECT_EQ(DB_HeaderRecords(), 0);

  SlipHeader slip("    000123"), other("    000124");
  ASSERT_EQ(CLDbModifySlip(3, 2, slip.bytes), 0);
  ASSERT_EQ(CLDbModifySlip(3, 2, other.bytes), 0);
  EXPECT_NE(DB_HeaderRecords(), 0);  // slips wait for their allocation
  int16_t number = 10;
  for (char kind : {'E', 'W'}) {
    char d[249] = {};
    // The detail's number sits at bytes 18 and 19, right behind the room for the slip key: 10 for
    // the E detail and 15 for the W one. The key bytes stay zero, as the header passed along says
    // which slip the detail belongs to.
    std::memcpy(d + 18, &number, sizeof number);
    number = static_cast<int16_t>(number + 5);
    d[20] = kind;
    ASSERT_EQ(CLDbModifySlipDetail(2, slip.bytes, d), 0);
  }
  char d[249] = {};
  d[20] = 'E';
  ASSERT_EQ(CLDbModifySlipDetail(2, other.bytes, d), 0);
  EXPECT_EQ(DetailKinds(slip.bytes), (std::vector<char>{'E', 'W'}));

  // A restart: the session closed, the libraries freed and bound again.
  CLDbDisconnect(3, 0);
  // Unloading drops the current records held in memory, so what is read afterwards comes from the
  // files in the company folder.
  ChrolinkUnload();
  ASSERT_EQ(ChrolinkLoad(0, 0), 0);
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  char key[18];
  CLDbCreatePrimaryIndex(key, "AP", "    000123");
  // Operation 5 reads the slip with exactly this key and makes it the current header.
  // CLDbSlipDetailsExist below asks about that current header, so the read has to come first.
  ASSERT_EQ(CLDbReadSlip(3, 5, nullptr, key), 0);
  EXPECT_EQ(std::memcmp(CLDbGetSlipHeader(), slip.bytes, sizeof slip.bytes), 0);
  EXPECT_NE(CLDbSlipDetailsExist(), 0);
  EXPECT_EQ(DetailKinds(slip.bytes), (std::vector<char>{'E', 'W'}));

  // Allocated slips no longer wait; deleting one slip's details leaves the
  // other's.
  static_cast<char*>(CLDbGetSlipHeader())[301] = 'Y';
  // A null header stands for the current one, whose mark was changed in place just above. The
  // other slip is still waiting, so DB_HeaderRecords stays nonzero until that one is rewritten
  // too.
  EXPECT_EQ(CLDbModifySlip(3, 3, nullptr), 0);
  EXPECT_NE(DB_HeaderRecords(), 0);
  other.bytes[301] = 'Y';
  EXPECT_EQ(CLDbModifySlip(3, 3, other.bytes), 0);
  EXPECT_EQ(DB_HeaderRecords(), 0);
  EXPECT_EQ(CLDbDeleteSlipDetail(slip.bytes), 0);
  EXPECT_TRUE(DetailKinds(slip.bytes).empty());
  EXPECT_EQ(DetailKinds(other.bytes), (std::vector<char>{'E'}));
  // Both the check for details and the delete with a null header work on the current slip. Without
  // this line they could act on whichever slip was used last.
  CLDbSetSlipHeader(slip.bytes);
  EXPECT_EQ(CLDbSlipDetailsExist(), 0);
  EXPECT_EQ(CLDbModifySlip(3, 4, nullptr), 0);
  EXPECT_EQ(CLDbReadSlip(3, 5, nullptr, key), 4);  // gone
  CLDbDisconnect(3, 0);
  EXPECT_EQ(CLDbGetHandle(1), 0);
}

// Two processes are needed to show the conflict. The child takes the lock and waits, the parent
// tries the same slip, and two pipes keep the steps in order.
TEST_F(Substitute, ASlipLockedInOneProcessAnswers80InAnother) {
  const std::string company = dir_ + "/CO";
  fs::create_directories(company);
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  SlipHeader slip("    000777");
  ASSERT_EQ(CLDbModifySlip(3, 2, slip.bytes), 0);
  // The session is closed before the fork, so the child starts without an inherited one and each
  // process opens its own.
  CLDbDisconnect(3, 0);

  int held[2], done[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    int st = CLDbConnect(3, company.c_str(), company.c_str(), 1);
    // Operation 205 is the equal read, 5, with 200 added to take a lock on the record.
    if (st == 0) st = CLDbReadSlip(3, 205, nullptr, slip.bytes);
    c = static_cast<char>(st);
    (void)!write(held[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // _exit leaves at once. A normal return would carry the child on into TearDown, which would
    // delete the folder the parent is still using.
    _exit(0);
  }
  char c = 1;
  // Blocks until the child has sent its status, so the parent's attempt cannot come before the
  // lock.
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_EQ(c, 0);
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  EXPECT_EQ(CLDbReadSlip(3, 205, nullptr, slip.bytes), 80);
  EXPECT_EQ(CLDbReadSlip(3, 5, nullptr, slip.bytes), 0);  // a read without a lock is not held up
  (void)!write(done[1], &c, 1);
  int status = 0;
  // The child does not disconnect, so its lock goes with its exit. Waiting for that end keeps the
  // next read from coming too early.
  waitpid(child, &status, 0);
  EXPECT_EQ(CLDbReadSlip(3, 205, nullptr, slip.bytes), 0);  // free once the other has gone
  CLDbDisconnect(3, 0);
  for (int fd : {held[0], held[1], done[0], done[1]}) close(fd);
}

// A company link: status, name (19 at 1), folder (40 at 20).
struct CompanyLink {
  // The name takes at most 18 characters, which leaves byte 19 as its terminator. The folder has
  // no terminator: it is padded with blanks to 40 bytes, and a longer path is cut there.
  char bytes[60] = {};
  CompanyLink(char status, const char* name, const std::string& folder) {
    bytes[0] = status;
    std::strncpy(bytes + 1, name, 18);
    std::memset(bytes + 20, ' ', 40);
    std::memcpy(bytes + 20, folder.data(), std::min<size_t>(folder.size(), 40));
  }
};

TEST_F(Substitute, OneCompanyLinkIsActiveAndItsFolderOpensTheTimeBillingDatabase) {
  const std::string company = dir_ + "/CO";
  fs::create_directories(company);
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  EXPECT_NE(CLDbGetHandle(0), 0);
  EXPECT_NE(CLDbGetHandle(0), CLDbGetHandle(1));
  EXPECT_NE(CLDbIsEmptyCID(), 0);
  EXPECT_EQ(CLDbReadActiveCID(), 9);  // none yet

  // The branch's folder does not exist, and its link can still be stored and made active; only
  // opening a database needs a real folder.
  CompanyLink main('N', "Main office", folder_), branch('N', "Branch", dir_ + "/NONE");
  ASSERT_EQ(CLDbModifyCID(2, main.bytes), 0);
  ASSERT_EQ(CLDbModifyCID(2, branch.bytes), 0);
  EXPECT_EQ(CLDbChangeActiveCID(branch.bytes), 0);
  // Making main active has to take the mark from branch. The read after the restart finds main,
  // which shows that the change was written to the file.
  EXPECT_EQ(CLDbChangeActiveCID(main.bytes), 0);  // only one stays active
  CLDbSetCID(branch.bytes);

  // A restart finds the active link again.
  CLDbDisconnect(3, 0);
  ChrolinkUnload();
  ASSERT_EQ(ChrolinkLoad(0, 0), 0);
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 1), 0);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  EXPECT_EQ(CLDbIsEmptyCID(), 0);
  // The path comes back without the blanks that pad it in the record, so it can go straight to
  // CTDbOpen.
  EXPECT_EQ(std::string(CLDbGetCIDPath()), folder_);
  EXPECT_EQ(static_cast<char*>(CLDbGetCID())[0], 'A');
  EXPECT_NE(CTDbOpen(CLDbGetCIDPath(), nullptr), 0);

  EXPECT_EQ(CLDbModifyCID(4, main.bytes), 0);
  // Deleting the active link does not promote the one that remains: branch is still stored, but
  // none is active.
  EXPECT_EQ(CLDbReadActiveCID(), 9);
  CompanyLink unknown('N', "Nobody", folder_);
  EXPECT_NE(CLDbChangeActiveCID(unknown.bytes), 0);
  CLDbDisconnect(3, 0);
}

TEST_F(Substitute, TheLinksOwnStateLinkInfoPathDefaultAndRelease) {
  const std::string company = dir_ + "/CO";
  fs::create_directories(company);
  // The path is kept for the whole process, so this answer depends on no earlier test having left
  // one set. The last line of this test clears it for that reason.
  EXPECT_EQ(CLDbCreate(3), 1);  // no path yet
  CLDbSetPath(company.c_str());
  ASSERT_EQ(CLDbCreate(3), 0);
  // NxExists answers 0 when the file is there, the reverse of CTDbExists.
  EXPECT_EQ(NxExists((company + "/KYCTCID.DB").c_str()), 0);
  ASSERT_EQ(CLDbConnect(3, "", "", 0), 0);  // the path stands for a folder not given

  CLDbInitLinkInfo();
  EXPECT_NE(CLDbEmptyDatabaseName(), 0);
  char info[144] = {};
  EXPECT_EQ(CLDbReadLinkInfo(info), 9);  // no active link
  // Here 0 means that no default was found and nonzero that one was, while CLDbReadLinkInfo and
  // CLDbReadActiveCID answer 0 for success.
  EXPECT_EQ(CLDbReadCIDDefault(), 0);
  CompanyLink main('N', "Main office", folder_);
  ASSERT_EQ(CLDbModifyCID(2, main.bytes), 0);
  EXPECT_NE(CLDbChangeCIDDefault(main.bytes), 0);
  EXPECT_NE(CLDbReadCIDDefault(), 0);
  ASSERT_EQ(CLDbReadLinkInfo(info), 0);
  EXPECT_EQ(std::string(info), folder_);
  EXPECT_EQ(CLDbEmptyDatabaseName(), 0);

  // The link info's folder becomes the active link's; one too long is refused.
  const std::string moved = dir_ + "/TB2";
  // The text is written straight into the library's current link info, which CLDbModifyLinkInfo
  // then stores in the active link.
  std::strcpy(static_cast<char*>(CLDbGetLinkInfo()), moved.c_str());
  ASSERT_EQ(CLDbModifyLinkInfo(), 0);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  EXPECT_EQ(std::string(CLDbGetCIDPath()), moved);
  // Sixty characters without a break cannot fit the 40-byte folder of a link, so the change must
  // be refused.
  std::memset(CLDbGetLinkInfo(), 'x', 60);
  EXPECT_NE(CLDbModifyLinkInfo(), 0);

  // Reset forgets the current records; release closes sessions and database.
  ChrolinkReset();
  EXPECT_NE(CLDbIsEmptyCID(), 0);
  EXPECT_NE(CLDbEmptyDatabaseName(), 0);
  EXPECT_NE(ChrolinkInit(), 0);  // ready
  EXPECT_EQ(ChrolinkRelease(), 0);
  EXPECT_EQ(ChrolinkGetCurrentDatabase(), nullptr);
  EXPECT_EQ(CLDbGetHandle(0), 0);

  // The sessions are closed by the release above, so the files are no longer in use when they are
  // deleted.
  EXPECT_EQ(CLDbDelete(3), 0);
  EXPECT_EQ(NxExists((company + "/KYCTCID.DB").c_str()), nx::kFileNotFound);
  EXPECT_EQ(NxExists((company + "/KYCTSLHD.DB").c_str()), nx::kFileNotFound);
  CLDbSetPath(nullptr);
}

TEST_F(Substitute, GetDatabaseGivesTheOneOpenedLast) {
  // The database that SetUp opened with CTDbOpen does not count here; the answers follow those
  // opened with DB_CTOpenDefaultDatabase.
  EXPECT_EQ(DB_GetDatabase(0), nullptr);
  void* first = DB_CTOpenDefaultDatabase(folder_.c_str(), nullptr);
  void* second = DB_CTOpenDefaultDatabase(folder_.c_str(), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DB_GetDatabase(0), second);
  // The argument is no index into the open databases: 1 gives null even while two are open.
  // Releasing the newest makes the one before it the answer again.
  EXPECT_EQ(DB_GetDatabase(1), nullptr);
  EXPECT_EQ(DB_ReleaseDatabase(second), 0);
  EXPECT_EQ(DB_GetDatabase(0), first);
  EXPECT_EQ(DB_ReleaseDatabase(first), 0);
  EXPECT_EQ(DB_GetDatabase(0), nullptr);
}

// The cash screen asks whether the link is active before it connects: the
// company folder the record manager was given answers.
TEST_F(Substitute, ACashTransactionBecomesASlipAndPostsIntoTimeBilling) {
  const std::string company = dir_ + "/CO";
  fs::create_directories(company);
  unsigned char saved[nx::kPathBlockSize], block[nx::kPathBlockSize] = {};
  // The path block is shared by the whole process, so the old one is saved here and put back in
  // the last line of the test.
  NxGetPathBlock(saved);
  // The company folder goes at byte 432 of the block, in 144 bytes, with a slash at its end.
  std::snprintf(reinterpret_cast<char*>(block) + 432, 144, "%s/", company.c_str());
  ASSERT_EQ(NxSetPathBlock(block), 0);
  EXPECT_EQ(ChrolinkActive(), 0);  // no link file yet
  ASSERT_EQ(CLDbConnect(2, company.c_str(), company.c_str(), 1), 0);
  CompanyLink main('N', "Main office", folder_);
  ASSERT_EQ(CLDbModifyCID(2, main.bytes), 0);
  EXPECT_EQ(ChrolinkActive(), 0);  // none active
  ASSERT_EQ(CLDbChangeActiveCID(main.bytes), 0);
  CLDbDisconnect(2, 0);
  EXPECT_EQ(ChrolinkActive(), 1);
  ASSERT_EQ(CLDbConnect(2, company.c_str(), company.c_str(), 1), 0);
  EXPECT_EQ(ChrolinkActive(), 1);

  TagCashHeader cash{};
  // The number is right-aligned and fills all 11 bytes, nine blanks and two digits, so it has no
  // terminator and is compared with memcmp further down.
  std::memcpy(cash.transNumber, "         42", 11);
  std::memcpy(cash.custVendCode, "ACME", 4);
  std::memcpy(cash.reference, "R-7", 3);
  std::memcpy(cash.memo, "Filing fees", 11);
  cash.transDate = 20260115;
  cash.amount = 125.5;
  bool slip = false;
  ASSERT_EQ(CashSlipHook(nx::kOpInsert, true, &slip, &cash), 0);
  EXPECT_TRUE(slip);
  EXPECT_TRUE(CashSlipExists(cash));
  const char* made = static_cast<const char*>(CLDbGetSlipHeader());
  // Kept under journal CH, where the allocation looks for a check's slip.
  EXPECT_STREQ(made, "CH");
  EXPECT_EQ(std::memcmp(made + 7, cash.transNumber, 11), 0);
  EXPECT_EQ(made[302], 'C');
  EXPECT_STREQ(made + 29, "ACME");
  EXPECT_STREQ(made + 18, "R-7");
  EXPECT_STREQ(made + 41, "Filing fees");
  int32_t date;
  double amount;
  // Date and amount lie as raw bytes in a character buffer, so they are copied out and not read
  // through a cast pointer. The amount takes bytes 316 to 323, the last of the 324-byte header.
  std::memcpy(&date, made + 304, 4);
  std::memcpy(&amount, made + 316, 8);
  EXPECT_EQ(date, 20260115);
  EXPECT_DOUBLE_EQ(amount, 125.5);
  EXPECT_NE(made[301], 'Y');
  EXPECT_NE(DB_HeaderRecords(0, 0), 0);  // it waits for its allocation

  // Rewritten, the slip follows the transaction.
  cash.amount = 80;
  ASSERT_EQ(CashSlipHook(nx::kOpUpdate, true, &slip, &cash), 0);
  ASSERT_TRUE(CashSlipExists(cash));
  std::memcpy(&amount, static_cast<const char*>(CLDbGetSlipHeader()) + 316, 8);
  EXPECT_DOUBLE_EQ(amount, 80);

  // Posting moves its details into time billing and removes the slip.
  char detail[249] = {};
  detail[kSlipDetailKindAt] = kSlipDetailExpense;
  ASSERT_EQ(CLDbModifySlipDetail(2, CLDbGetSlipHeader(), detail), 0);
  ASSERT_NE(CTDbOpen(folder_.c_str(), nullptr), 0);
  // The time-billing database must be open and posting started before CashTimeBillingPost, because
  // slips are refused outside a posting session.
  ASSERT_EQ(CTDbPostInit(), 0);
  EXPECT_EQ(CashTimeBillingPost(&cash), 0);
  EXPECT_EQ(CTDbPostClose(), 0);
  EXPECT_FALSE(CashSlipExists(cash));
  EXPECT_EQ(DB_HeaderRecords(0, 0), 0);

  // A payables transaction's slip is kept under journal AP.
  TagRecPayHeader payable{};
  std::memcpy(payable.transNumber, "         42", 11);
  payable.transTotal = 60;
  CLDbDisconnect(2, 0);
  ASSERT_EQ(CLDbConnect(1, company.c_str(), company.c_str(), 1), 0);
  // Session 1 takes the payables transaction itself where session 3 takes a ready slip header. The
  // slip is built from its fields: 60 from transTotal, the journal AP and P at byte 302, where the
  // cash slip has C.
  ASSERT_EQ(CLDbModifySlip(1, nx::kOpInsert, &payable), 0);
  EXPECT_EQ(CLDbReadSlip(1, nx::kOpGetEqual, &payable, nullptr), 0);
  made = static_cast<const char*>(CLDbGetSlipHeader());
  EXPECT_STREQ(made, "AP");
  EXPECT_EQ(std::memcmp(made + 7, payable.transNumber, 11), 0);
  EXPECT_EQ(made[302], 'P');
  EXPECT_EQ(made[300], 'V');
  std::memcpy(&amount, made + 316, 8);
  EXPECT_DOUBLE_EQ(amount, 60);
  CLDbDisconnect(1, 0);
  NxSetPathBlock(saved);
}

TEST_F(Substitute, TheToolGivenACompanyFolderSwitchesTheLinkOnThere) {
  const std::string company = dir_ + "/CO", second = dir_ + "/TB2";
  fs::create_directories(company);
  const testrun::Result r = testrun::Run({VANTREL_PROG_DIR "/ctfolder", second, company});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The last argument can be 0 here, as the tool has already made the link files in the company
  // folder.
  ASSERT_EQ(CLDbConnect(3, company.c_str(), company.c_str(), 0), 0);
  EXPECT_EQ(ChrolinkActive(), 1);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  EXPECT_EQ(std::string(CLDbGetCIDPath()), second);
  EXPECT_NE(CTDbOpen(CLDbGetCIDPath(), nullptr), 0);
  CLDbDisconnect(3, 0);
  // A link that cannot be written leaves no folder behind, so the same
  // command given rightly afterwards makes it.
  const std::string longer = dir_ + "/" + std::string(40, 'x');
  // The directory is 16 characters, so with the slash and forty x's the path comes to 57, more
  // than the 40 a link can hold.
  const testrun::Result tooLong = testrun::Run({VANTREL_PROG_DIR "/ctfolder", longer, company});
  EXPECT_NE(tooLong.exitCode, 0);
  EXPECT_FALSE(fs::exists(longer));
  const std::string third = dir_ + "/TB3";
  const testrun::Result noCompany = testrun::Run({VANTREL_PROG_DIR "/ctfolder", third, dir_ + "/NOCO"});
  EXPECT_NE(noCompany.exitCode, 0);
  EXPECT_NE(noCompany.err.find("nothing was made"), std::string::npos) << noCompany.err;
  EXPECT_FALSE(fs::exists(third));
  // Once the company folder exists, the command that failed above succeeds unchanged. A
  // time-billing folder left by the failed run would have made it fail again, since the tool
  // refuses one that is already there.
  fs::create_directories(dir_ + "/NOCO");
  EXPECT_EQ(testrun::Run({VANTREL_PROG_DIR "/ctfolder", third, dir_ + "/NOCO"}).exitCode, 0);
}

}  // namespace chrolinksubstitutetest
