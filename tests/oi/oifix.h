// A company folder with both open-item files and both header files, and the
// writer's side of the header protocol: write a detail, then tell KyOIHeader.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "corefiles.h"
#include "screens.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/oiheader.h"
#include "posting/openinvoice.h"

namespace oitest {

using Recorder = EscRecorder;

// Plays the part of a program that writes open items: it changes a detail record and has
// KyOIHeader bring the matching invoice header up to date. Tests describe a detail with Item, Make
// turns it into a stored record, and the OIFolder methods write it and run the header steps in the
// order the operation needs. Header and Headers read the result back for comparison. The four file
// handles are shared by these methods, and tests that fork through InProcesses must call CloseAll
// first and OpenAll in whatever process goes on using the files.
inline std::string Pad(const char* text) {
  char out[kOICodeSize];
  PkTextPadCopy(out, text, kOICodeSize - 1);
  return std::string(out, kOICodeSize);
}

// One open item; the precedence follows the file as every writer sets it.
struct Item {
  int file = kOIFileReceivables;
  const char* code = "ACME";
  const char* invoice = "1001";
  char type = kOITypeInvoice;
  int32_t id = 0;
  int32_t date = 20240110;
  double amount = 0;
  double discountTaken = 0;
  // Zero means no date of its own: Make then derives the due date from date.
  int32_t due = 0;
  double discountAvailable = 0;
  const char* reference = "";
};

// The side does not influence the result; a type other than the three memo and payment types
// counts as an invoice.
inline char KindOf(char type, int file) {
  switch (type) {
    case kOITypeDebitMemo: return kOIKindDebitMemo;
    case kOITypeCreditMemo: return kOIKindCreditMemo;
    case kOITypePayment: return kOIKindPayment;
    default: (void)file; return kOIKindInvoice;
  }
}

// Starts from a zeroed record, so fields not set here have a known content. The kind must be set
// before the precedence, which is looked up from it together with the file.
inline TagOpenInvoice Make(const Item& it) {
  TagOpenInvoice d{};
  std::memcpy(d.code, Pad(it.code).data(), kOICodeSize);
  std::memcpy(d.invoiceNumber, Pad(it.invoice).data(), kOICodeSize);
  PkTextPadCopy(d.salesperson, "", 5);
  PkTextPadCopy(d.reference2, "", 10);
  PkTextPadCopy(d.reference, it.reference, 10);
  d.type = it.type;
  d.source = kOISourceArAp;
  d.kind = KindOf(it.type, it.file);
  d.recordId = it.id;
  d.dueDate = it.due ? it.due : it.date + 30;
  d.discountDate = it.date + 10;
  d.documentDate = it.date;
  d.otherDate = it.date;
  d.amount = it.amount;
  d.discountAvailable = it.discountAvailable;
  d.discountTaken = it.discountTaken;
  d.origin = kOIOriginCash;
  d.precedence = KyOIHeader::GetPrecedence(it.file, d.kind);
  return d;
}

class OIFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    corefiles::FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    // The account file is created along with the others, but OpenAll does not open it.
    for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables, kAcctFile})
      ASSERT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n;
    OpenAll();
  }
  void TearDown() override {
    // The handles are closed before the base class takes down the folder they point into.
    CloseAll();
    corefiles::FolderTest::TearDown();
  }
  void OpenAll() {
    for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables})
      ASSERT_EQ(NxOpen(&Hdl(n), FilePath(n), 0), 0) << n;
  }
  void CloseAll() {
    for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables}) {
      // A handle of -1 means closed, so calling this twice is harmless and TearDown works after a
      // test that already closed the files.
      if (Hdl(n) != -1) NxClose(Hdl(n));
      Hdl(n) = -1;
    }
  }
  // Returns a reference, because NxOpen stores the new handle through it and CloseAll resets it
  // the same way. An unlisted number falls to the receivables header.
  int16_t& Hdl(int file) {
    switch (file) {
      case kOIFilePayables: return apDtl_;
      case kOIFileReceivables: return arDtl_;
      case kOIHdrFilePayables: return apHdr_;
      default: return arHdr_;
    }
  }
  int16_t DtlHdl(int file) { return Hdl(KyOIHeader::GetDtlFileId(file)); }
  int16_t HdrHdl(int file) { return Hdl(KyOIHeader::GetHdrFileId(file)); }

  // The writer's steps, each with a fresh object as the writers use it.
  bool Insert(const Item& it) {
    TagOpenInvoice d = Make(it);
    // The detail is written first; the header object is then told about a record that is already
    // in the file.
    EXPECT_EQ(NxWrite(nx::kOpInsert, DtlHdl(it.file), nullptr, &d, sizeof d), 0);
    KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), HdrHdl(it.file), DtlHdl(it.file));
    return oih.Init() && oih.UpdateDtlInsertion(d);
  }
  // Looks the detail up by record id and then makes the invoice key the default again. The status
  // is kept in a variable so that the key is reset after a failed read too.
  bool ReadById(int file, int32_t id, TagOpenInvoice* out) {
    int16_t h = DtlHdl(file);
    NxSetDefaults(h, kOIKeyRecordId, -1);
    char key[255] = {};
    std::memcpy(key, &id, sizeof id);
    int st = NxRead(nx::kOpGetEqual, h, key, out, sizeof *out);
    NxSetDefaults(h, kOIKeyInvoice, -1);
    return st == 0;
  }
  // Rewrites the stored detail with this id as the item says.
  bool Modify(int32_t id, const Item& it) {
    // The old detail is handed over before the write, because afterwards the file no longer holds
    // the values it had. The new one is reported once it is stored.
    TagOpenInvoice stored{};
    if (!ReadById(it.file, id, &stored)) return false;
    KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), HdrHdl(it.file), DtlHdl(it.file));
    if (!oih.Init() || !oih.SaveDtlBeforeModification(stored, false)) return false;
    TagOpenInvoice d = Make(it);
    // The stored id wins over the one in the item, so the update cannot turn the detail into a
    // different record.
    d.recordId = id;
    // Reads the detail again just before the update, which names no key and so depends on the
    // record the handle stands on. The header object works with the same handle.
    if (!ReadById(it.file, id, &stored)) return false;
    EXPECT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(it.file), nullptr, &d, sizeof d), 0);
    return oih.UpdateDtlModification(d);
  }
  // Rewrites the stored detail unchanged.
  bool Rewrite(int file, int32_t id) {
    TagOpenInvoice stored{};
    if (!ReadById(file, id, &stored)) return false;
    KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
    if (!oih.Init() || !oih.SaveDtlBeforeModification(stored, false)) return false;
    EXPECT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(file), nullptr, &stored, sizeof stored), 0);
    // The result is kept so that the lock check runs whether the update succeeded or not.
    bool ok = oih.UpdateDtlModification(stored);
    EXPECT_FALSE(oih.IsLocked());
    return ok;
  }
  bool Delete(int file, int32_t id) {
    TagOpenInvoice stored{};
    // Keeps a copy of the detail before deleting it, since the header update needs its contents
    // after the record is gone.
    if (!ReadById(file, id, &stored)) return false;
    EXPECT_EQ(NxWrite(nx::kOpDelete, DtlHdl(file), nullptr, &stored, sizeof stored), 0);
    KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
    return oih.Init() && oih.UpdateDtlDeletion(stored, false);
  }

  // The stored header of an invoice; false when there is none.
  bool Header(int file, const char* code, const char* invoice, TagOpenInvoiceHdr* out) {
    int16_t h = HdrHdl(file);
    NxSetDefaults(h, kOIHdrKeyInvoice, -1);
    char key[255] = {};
    // The key is the padded code followed directly by the padded invoice number, each kOICodeSize
    // bytes long including its terminator.
    std::memcpy(key, Pad(code).data(), kOICodeSize);
    std::memcpy(key + kOICodeSize, Pad(invoice).data(), kOICodeSize);
    return NxRead(nx::kOpGetEqual, h, key, out, sizeof *out) == 0;
  }
  // Every header of a side in key-0 order.
  std::vector<TagOpenInvoiceHdr> Headers(int file) {
    std::vector<TagOpenInvoiceHdr> all;
    int16_t h = HdrHdl(file);
    NxSetDefaults(h, kOIHdrKeyInvoice, -1);
    TagOpenInvoiceHdr rec{};
    char key[255] = {};
    // Any non-zero status ends the walk, not just the end of the file, so an error gives a shorter
    // list rather than a failure.
    for (int st = NxRead(nx::kOpGetFirst, h, key, &rec, sizeof rec); st == 0;
         st = NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec))
      all.push_back(rec);
    return all;
  }
  void DeleteAllHeaders(int file) {
    int16_t h = HdrHdl(file);
    TagOpenInvoiceHdr rec{};
    char key[255] = {};
    // Asks for the first record each time, because deleting it makes the following one the first.
    // The assertion also ends the loop when a delete fails, which would otherwise repeat forever.
    while (NxRead(nx::kOpGetFirst, h, key, &rec, sizeof rec) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, h, nullptr, &rec, sizeof rec), 0);
  }

  int16_t apDtl_ = -1, arDtl_ = -1, apHdr_ = -1, arHdr_ = -1;
};

// Runs fn in n forked processes (none may inherit an open file: close them
// first); true when every one exited 0.
template <typename Fn>
bool InProcesses(int n, Fn fn) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    // _exit ends the child without running the exit handlers and static destructors copied from
    // the parent. The value from fn becomes the exit status, so it must return 0 for success.
    if (pid == 0) _exit(fn(i));
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as failed as well. The loop waits for the remaining
    // children even after a failure, so they are not left behind.
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

}  // namespace oitest
