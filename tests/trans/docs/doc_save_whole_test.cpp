// Saving and posting a document is one user action: its open items,
// history, header, audit entry, register entry and GL transaction land in one
// commit. A failure of the register or the ledger leaves every file as it was
// and says so once nothing is held; a station killed at any write of the save
// leaves the document whole or untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bookscheck.h"
#include "company.h"
#include "peer.h"
#include "doc_session_fixture.h"
#include "posting/documents/doc_post.h"
#include "screens.h"

namespace docsavewholetest {

using DocSaveWholeTest = docsessiontest::DocSessionFixture;

TEST_F(DocSaveWholeTest, ARegisterOrLedgerFailureLeavesEveryFileAsBeforeAndTellsTheUser) {
  const struct {
    const char* file;
    int message;
  } cases[] = {{"ZORCHCK.DB", kMsgDocRegisterFailed}, {"ZORGLTH.DB", kMsgDocLedgerFailed},
               {"ZORGLTD.DB", kMsgDocLedgerFailed}};
  // Typed without an advance; one of 100.00 handed to the save as the
  // footer hands it.
  const TagBiPoHeader stored = TypedInvoice(0);
  OnWindow(kDocInvoice, stored, [&] {
    S().header.advPayment = 100;
    const auto before = Snapshot();
    const TagBiPoHeader session = S().header;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      ASSERT_EQ(NxFaultSet(c.file, nx::kFaultWrite, 1, nx::kDiskFull), 0);
      {
        ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
        EXPECT_EQ(Save(), 32) << "the footer stays open";
        EXPECT_TRUE(screen.SawMessage(c.message)) << screen.All();
      }
      NxFaultClear();
      EXPECT_TRUE(Snapshot() == before) << "nothing of the save is kept";
      EXPECT_EQ(S().header.openItemId, session.openItemId);
      EXPECT_EQ(S().header.advOpenItemId, session.advOpenItemId);
      EXPECT_EQ(S().header.glTranKey, session.glTranKey);
      EXPECT_EQ(S().header.regTranKey, 0);
      EXPECT_EQ(S().auditOp, nx::kOpUpdate) << "the audit entry is still to be made";
    }
    // Once the files take writes again the same save goes through whole.
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    ASSERT_EQ(Save(), 1) << screen.All();
    EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
    EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
    EXPECT_EQ(OnFile(stored).glTranKey, S().header.glTranKey);
  });
  EXPECT_BOOKS_AGREE(dir_);
}

// The save run in a child killed at its nth write, for every n until one
// save finishes: each killed save leaves the files as they were.
TEST_F(DocSaveWholeTest, ASaveKilledAtAnyWriteLeavesTheDocumentWholeOrUntouched) {
  // Typed without an advance; the child saves it with one of 100.00.
  const TagBiPoHeader typed = TypedInvoice(0);
  const auto before = Snapshot();
  int killed = 0;
  for (int32_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int32_t saved = 0;
      OnWindow(kDocInvoice, typed, [&] {
        S().header.advPayment = 100;
        ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
        if (NxFaultSet(nullptr, nx::kFaultWrite, nth, nx::kFaultKill) != 0) _exit(3);
        saved = Save();
        NxFaultClear();
      });
      _exit(saved == 1 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
      ++killed;
      ASSERT_TRUE(Snapshot() == before) << "a part of the save was kept";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    break;
  }
  EXPECT_GT(killed, 0);
  const TagBiPoHeader stored = OnFile(typed);
  EXPECT_GT(stored.glTranKey, 0);
  EXPECT_GT(stored.regTranKey, 0);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A window keeps its ledger between saves: each save's GL transaction is
// built afresh (its lines numbered from 1) and, once saved, no record of the
// ledger's files stays locked against another station.
TEST_F(DocSaveWholeTest, EachSaveOfAWindowPostsItsOwnTransactionAndHoldsNoLedgerLockAfterIt) {
  const std::string invoice = "Enter \"011524\" Enter \"C1\" Enter F10 " + Row("P1", 2) + Row("SRV", 1) + " F10 " +
                              InvoiceFooter(10, 0, "") + " F10 ";
  FormProbe keys(invoice + invoice + invoice + "Esc Esc");
  std::vector<int> refused;  // locked records seen by the other station after each save
  size_t checked = 0;
  keys.probe = [&](int, TagForm*) {
    const size_t saved = All<TagGLHeader>(kGLHeaderFile).size();
    if (saved == checked) return;
    checked = saved;
    Peer peer([](Peer&) {
      int locked = 0;
      for (int file : {kGLHeaderFile, kGLLineFile, kJournalFile, kAcctFile, kDocInvoiceHeaderFile, kCustomerFile}) {
        FileHandle f = company::Opened(file);
        char key[nx::kMaxKeyLength] = {};
        char record[4096];
        for (int st = NxRead(nx::kOpGetFirst + nx::kLockMultipleNoWait, f.get(), key, record, sizeof record);
             st != nx::kEndOfFile; st = NxRead(nx::kOpGetNext + nx::kLockMultipleNoWait, f.get(), key, record, sizeof record)) {
          if (st == nx::kRecordLocked || st == nx::kFileLocked) ++locked;
          else if (st != nx::kOk) return 200;
        }
      }
      return locked;
    });
    refused.push_back(peer.Join());
  };
  EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
  EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  EXPECT_EQ(refused, std::vector<int>(3, 0)) << "a record the window no longer needs stays locked";

  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 3u);
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  for (const TagGLHeader& h : headers) {
    SCOPED_TRACE(std::string(h.transNumber, sizeof h.transNumber));
    std::vector<int> numbers;
    for (const TagLedgerDetail& l : lines)
      if (std::memcmp(l.transNumber, h.transNumber, sizeof l.transNumber) == 0 &&
          std::memcmp(l.journalCode, h.journalCode, sizeof l.journalCode) == 0)
        numbers.push_back(l.lineNumber);
    ASSERT_FALSE(numbers.empty());
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docsavewholetest
