/*
 * Keeps two open-item detail files and their header files open for a test and plays the part of a
 * program writing to them. Insert, Modify, Rewrite and Delete write the detail raw and use a fresh
 * KyOIHeader to bring the header into line, while Saved goes through OpenInvInsert instead. A
 * change must show KyOIHeader the stored record before the write as well; an insert or a delete
 * tells it only afterwards.
 */
#include "oifolder.h"

#include "posting/openitems/oihelpers.h"

namespace oitest {

std::string Pad(const char* text) {
  char out[kOICodeSize];
  OIInvoiceNumberPut(out, text);
  // The explicit size keeps all kOICodeSize bytes, where a plain conversion would stop at the
  // first NUL.
  return std::string(out, kOICodeSize);
}

void OIFolder::SetUp() {
  CompanyFolder::SetUp();
  Create({kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables, kAcctFile});
  // A fatal failure inside Create returns only from Create, so it has to be asked for here before
  // files are opened.
  if (HasFatalFailure()) return;
  OpenAll();
}

void OIFolder::TearDown() {
  CloseAll();
  CompanyFolder::TearDown();
}

void OIFolder::OpenAll() {
  for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables})
    ASSERT_EQ(File(n).Open(n), 0) << n;
}

void OIFolder::CloseAll() {
  for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables}) File(n).Close();
}

FileHandle& OIFolder::File(int file) {
  switch (file) {
    case kOIFilePayables: return apDtl_;
    case kOIFileReceivables: return arDtl_;
    case kOIHdrFilePayables: return apHdr_;
    default: return arHdr_;
  }
}

int32_t OIFolder::Saved(const Item& it) {
  TagOpenInvoice d = Make(it);
  // Cleared so that the id returned is one the insert gave, not one the item brought along.
  d.recordId = 0;
  FileHandle gnrl = company::Opened(kFileGnrl);
  EXPECT_EQ(OpenInvInsert(nx::kOpInsert, gnrl.get(), DtlHdl(it.file), it.file, &d, nullptr), 0);
  return d.recordId;
}

// The steps below are a writer's own (the header protocol's test): the
// detail written raw, then KyOIHeader told.
bool OIFolder::Insert(const Item& it) {
  TagOpenInvoice d = Make(it);
  EXPECT_EQ(NxWrite(nx::kOpInsert, DtlHdl(it.file), nullptr, &d, sizeof d), 0);
  KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), HdrHdl(it.file), DtlHdl(it.file));
  return oih.Init() && oih.UpdateDtlInsertion(d);
}

bool OIFolder::ReadById(int file, int32_t id, TagOpenInvoice* out) {
  int16_t h = DtlHdl(file);
  NxSetDefaults(h, kOIKeyRecordId, -1);
  char key[255] = {};
  std::memcpy(key, &id, sizeof id);
  int st = NxRead(nx::kOpGetEqual, h, key, out, sizeof *out);
  // The invoice key is selected again whether or not the record was found, so later reads on this
  // shared handle don't inherit the id key.
  NxSetDefaults(h, kOIKeyInvoice, -1);
  return st == 0;
}

bool OIFolder::Modify(int32_t id, const Item& it) {
  TagOpenInvoice stored{};
  if (!ReadById(it.file, id, &stored)) return false;
  KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), HdrHdl(it.file), DtlHdl(it.file));
  if (!oih.Init() || !oih.SaveDtlBeforeModification(stored, false)) return false;
  TagOpenInvoice d = Make(it);
  // Make builds the record from the item, so the id of the stored record is put back before the
  // update.
  d.recordId = id;
  if (!ReadById(it.file, id, &stored)) return false;
  // The writer's step (see Insert).
  EXPECT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(it.file), nullptr, &d, sizeof d), 0);
  return oih.UpdateDtlModification(d);
}

bool OIFolder::Rewrite(int file, int32_t id) {
  TagOpenInvoice stored{};
  if (!ReadById(file, id, &stored)) return false;
  KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
  if (!oih.Init() || !oih.SaveDtlBeforeModification(stored, false)) return false;
  // The writer's step (see Insert).
  EXPECT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(file), nullptr, &stored, sizeof stored), 0);
  bool ok = oih.UpdateDtlModification(stored);
  // The save before the write and the update after it form a pair: once the second has run, no
  // header lock may remain.
  EXPECT_FALSE(oih.IsLocked());
  return ok;
}

bool OIFolder::Delete(int file, int32_t id) {
  TagOpenInvoice stored{};
  if (!ReadById(file, id, &stored)) return false;
  // The writer's step (see Insert).
  EXPECT_EQ(NxWrite(nx::kOpDelete, DtlHdl(file), nullptr, &stored, sizeof stored), 0);
  KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
  // The copy read before the delete is what tells the header which detail has gone.
  return oih.Init() && oih.UpdateDtlDeletion(stored, false);
}

bool OIFolder::Header(int file, const char* code, const char* invoice, TagOpenInvoiceHdr* out) {
  int16_t h = HdrHdl(file);
  NxSetDefaults(h, kOIHdrKeyInvoice, -1);
  char key[255] = {};
  std::memcpy(key, Pad(code).data(), kOICodeSize);
  // The key is the code followed by the invoice number, each padded to full width, so the second
  // part starts at kOICodeSize however short the code is.
  std::memcpy(key + kOICodeSize, Pad(invoice).data(), kOICodeSize);
  return NxRead(nx::kOpGetEqual, h, key, out, sizeof *out) == 0;
}

std::vector<TagOpenInvoiceHdr> OIFolder::Headers(int file) {
  std::vector<TagOpenInvoiceHdr> all;
  int16_t h = HdrHdl(file);
  NxSetDefaults(h, kOIHdrKeyInvoice, -1);
  TagOpenInvoiceHdr rec{};
  char key[255] = {};
  for (int st = NxRead(nx::kOpGetFirst, h, key, &rec, sizeof rec); st == 0;
       st = NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec))
    all.push_back(rec);
  return all;
}

// The header file emptied, as an older company without headers has it.
void OIFolder::DeleteAllHeaders(int file) {
  int16_t h = HdrHdl(file);
  TagOpenInvoiceHdr rec{};
  char key[255] = {};
  // Each delete makes another record the first, so the loop starts from the front every time and
  // ends when no first record can be read.
  while (NxRead(nx::kOpGetFirst, h, key, &rec, sizeof rec) == 0)
    ASSERT_EQ(NxWrite(nx::kOpDelete, h, nullptr, &rec, sizeof rec), 0);  // the older company's state
}

}  // namespace oitest
