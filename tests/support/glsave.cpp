/*
 * Runs one entry through the ledger writer in a transaction, then returns what fresh file handles
 * read back rather than the values sent. The lookup key comes from the writer's own header after
 * the commit, since the entry passed in does not supply the number. Posting works on the saved
 * header, which is then read again.
 */
#include "glsave.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/basegl.h"
#include "posting/ledger/glpost.h"
#include "records/codeform.h"

namespace glsave {

build::GLEntryRecords Save(const build::GLEntry& e) {
  build::GLEntryRecords out{};
  CBaseGL gl;
  if (!gl.OpenTables() || !gl.BeginTran()) {
    // This failure does not stop the caller, which gets a zeroed header and no lines.
    ADD_FAILURE() << "the ledger writer cannot start: " << gl.GetErrorStr();
    return out;
  }
  TagGLHeader h{};
  CodeFormPut(h.journalCode, e.journal, kJournalCodeChars);
  h.transDate = e.date;
  PkTextPadCopy(h.reference, e.reference, sizeof h.reference - 1);
  h.reversingFlag = e.reversing;
  EXPECT_TRUE(gl.InsertHeader(&h)) << gl.GetErrorStr();
  // Each line through the writer's own setters: the account as typed takes
  // the key form the account screen gives it.
  for (const build::GLLine& l : e.lines) {
    gl.InitDetail();
    gl.SetDetailAcct(l.account);
    gl.SetDetailDesc(l.description);
    gl.SetDtlDbcr(l.side);
    gl.SetDetailAmt(l.amount);
    EXPECT_TRUE(gl.InsertDetail()) << l.account << ": " << gl.GetErrorStr();
  }
  EXPECT_TRUE(gl.Committ(true)) << gl.GetErrorStr();
  gl.EndTran();
  const GLTranKey key = GLTranKeyMake(gl.GetHdrPtr()->journalCode, gl.GetHdrPtr()->transNumber);
  FileHandle headers, lines, accounts, journals;
  EXPECT_EQ(headers.Open(kGLHeaderFile), 0);
  EXPECT_EQ(lines.Open(kGLLineFile), 0);
  // The read takes a writable key, so a copy goes in and key stays intact for the later reads.
  GLTranKey k = key;
  EXPECT_EQ(NxRead(nx::kOpGetEqual, headers.get(), &k, &out.header, sizeof out.header), 0);
  if (e.posted == kGLPosted) {
    EXPECT_EQ(accounts.Open(kAcctFile), 0);
    EXPECT_EQ(journals.Open(kJournalFile), 0);
    EXPECT_EQ(PostGLTransaction(headers.get(), lines.get(), accounts.get(), journals.get(), &out.header), 1);
    k = key;
    EXPECT_EQ(NxRead(nx::kOpGetEqual, headers.get(), &k, &out.header, sizeof out.header), 0);
  }
  GLLineKey lk = GLLinesStart(key);
  TagLedgerDetail d{};
  // Starts at the transaction's first possible line and stops when the leading key bytes, compared
  // from journalCode on, belong to another transaction.
  for (int st = NxRead(nx::kOpGetGreaterOrEqual, lines.get(), &lk, &d, sizeof d);
       st == 0 && std::memcmp(d.journalCode, out.header.journalCode, kGLTranKeySize) == 0;
       st = NxRead(nx::kOpGetNext, lines.get(), &lk, &d, sizeof d))
    out.lines.push_back(d);
  return out;
}

}  // namespace glsave
