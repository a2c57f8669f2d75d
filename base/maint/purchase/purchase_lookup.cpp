/*
 * Finds the receiving header that belongs to a purchasing document key. A complete key is read
 * directly; otherwise the matching headers are copied into a temporary data file, which then feeds
 * a pick list. The copying loop, the optional row for a new receiving and the list window share
 * that file, and its owner object deletes it when the selection returns. The caller's header is
 * filled by the direct read, by the single-match shortcut or by a picked row, so the result must
 * be checked before the header is used.
 */
#include "maint/purchase/purchase_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"

namespace {

constexpr int kListRowsMin = 4;
constexpr int kListRowsMax = 18;
constexpr int kNameTries = 100;

// Copies the struct byte for byte, so out needs room for sizeof key; the callers here pass zeroed
// buffers.
void KeyOf(char* out, const PurchDocKey& key) { std::memcpy(out, &key, sizeof key); }

bool NumberBlank(const char* number) {
  for (int i = 0; i < 10 && number[i]; ++i)
    if (number[i] != ' ') return false;
  return true;
}

// The whole number field is compared, padding included, so "12" padded with spaces differs from
// "12" padded with nulls. The sequence is not compared, which lets all receivings of one document
// match.
bool SameDocument(const TagBiPoHeader& h, const PurchDocKey& key) {
  return h.docType == key.type && std::memcmp(h.docNumber, key.number, sizeof key.number) == 0;
}

// The list of one order's receivings: a data file of its own in the company
// folder, made under a name no other file has and removed on every way out.
class ReceivingList {
 public:
  ~ReceivingList() { Remove(); }

  // 0, -1 when no fresh name could be made, or the failing status (reported).
  int Create() {
    nx::NxFileSpec spec{};
    spec.recordLength = kBiPoHeaderSize;
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec seg{};
    // offsetof counts from 0 and key positions from 1: offset 20 would become position 21.
    seg.position = offsetof(TagBiPoHeader, receiptNumber) + 1;
    seg.length = sizeof(int32_t);
    seg.flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType;
    // Unsigned order places a receipt number of -1 at 4294967295, behind the ordinary ones.
    seg.type = nx::kTypeUnsignedBinary;
    std::string folder = DataPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Lasts across calls, so the next list in this process starts from another seed.
    static unsigned counter = 0;
    for (int tries = 0; tries < kNameTries; ++tries) {
      // "IF" and six characters, as the temporary-name template has it.
      unsigned seed = static_cast<unsigned>(getpid()) * 7919u + (++counter) * 104729u + tries;
      char name[16] = "IF";
      const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      // Writes the seed in base 36, lowest digit first: process id 1000, counter 1 and tries 0
      // give 8023729 and the name IFD5ZR40.
      for (int i = 0; i < 6; ++i) {
        name[2 + i] = digits[seed % 36];
        seed /= 36;
      }
      std::string path = folder + name + ".db";
      int16_t st = NxCreate(path.c_str(), &spec, &seg, sizeof seg, 0);
      if (st == nx::kFileExists) continue;
      if (st != 0) {
        MsgDbErrorPath(st, 1, -100, path.c_str(), 0);
        return st;
      }
      // Stored only after the create succeeded, so Remove deletes no file made elsewhere, and
      // before the open, so a failed open still leaves a path to delete.
      path_ = path;
      st = file_.OpenPath(path_.c_str(), nx::kModeAccelerated);
      if (st != 0) MsgDbError(st, 1, -100, kDocReceivingHeaderFile, nx::kModeAccelerated);
      return st;
    }
    return -1;
  }

  void Remove() {
    file_.Close();
    if (!path_.empty()) NxDelete(path_.c_str());
    path_.clear();
  }

  int16_t get() const { return file_.get(); }

 private:
  FileHandle file_;
  std::string path_;
};

// Numbers and dates of the receivings, as the invoices' dictionary names them.
const FlyList kReceivings{
    .file = kDocReceivingHeaderFile, .recordLength = kBiPoHeaderSize,
    .columnsFile = kDocInvoiceHeaderFile, .columnRows = 4, .fields = {2, 3, 9},
    .keyNumber = 0,
    .readRecord = &LookupReadRecord,
    .rowPosition = &LookupReadPos,
};

int ShowList(int16_t listHandle, int count, TagBiPoHeader* chosen) {
  char title[kPkTextMaxChars + 1] = {};
  PkTextGet(kTextReceivingList, title, sizeof title);
  std::string full = std::string(title) + "- Mrpoutil ";
  if (full.size() > kPkTextMaxChars) full.resize(kPkTextMaxChars);

  // A dictionary that fails leaves the headings blank; the list still runs.
  FlyFrame frame(kReceivings, listHandle);
  frame.Title(full.c_str());
  NxSetDefaults(listHandle, 0, -1);
  // The height follows the row count within limits: 2 rows give 4, 30 rows give 18.
  frame.Window(3, 10, std::clamp(count, kListRowsMin, kListRowsMax), 50);
  if (!frame.Run()) return kRecvLeft;
  const auto* row = reinterpret_cast<const TagBiPoHeader*>(frame.Row());
  // The offer row is known by its text in the number field and is tested before the copy, so
  // chosen stays untouched.
  if (std::strncmp(row->docNumber, kReceivingAddNew, sizeof row->docNumber) == 0) return kRecvNoneOrNew;
  std::memcpy(chosen, row, sizeof *chosen);
  return kRecvChosen;
}

}  // namespace

int PurchRecvDocSelect(int16_t receivingHandle, const PurchDocKey* key, TagBiPoHeader* header, int offerNew) {
  if (!NumberBlank(key->number) && key->sequence > 0) {
    char buf[nx::kMaxKeyLength] = {};
    KeyOf(buf, *key);
    int16_t st = NxRead(nx::kOpGetEqual, receivingHandle, buf, header, sizeof *header);
    if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kDocReceivingHeaderFile, 0);
    return st;
  }

  ReceivingList list;
  if (int st = list.Create(); st != 0) return st;

  int16_t path = 0, bias = 0;
  // The default path is remembered here because the loop needs the number key; the exits below put
  // it back.
  NxGetDefaults(receivingHandle, &path, &bias);
  NxSetDefaults(receivingHandle, kBiPoHeaderKeyNumber, -1);
  char buf[nx::kMaxKeyLength] = {};
  KeyOf(buf, *key);
  TagBiPoHeader h{};
  int count = 0;
  // Starts at the first record at or after the key and walks on until the document changes.
  int16_t op = nx::kOpGetGreaterOrEqual;
  int16_t st = NxRead(op, receivingHandle, buf, &h, sizeof h);
  while (st == 0 && SameDocument(h, *key)) {
    int16_t ins = NxWrite(nx::kOpInsert, list.get(), nullptr, &h, sizeof h);
    if (ins != 0) {
      MsgShow(kMsgReceivingListFull, 1);
      NxSetDefaults(receivingHandle, path, -1);
      return ins;
    }
    ++count;
    op = nx::kOpGetNext;
    st = NxRead(op, receivingHandle, buf, &h, sizeof h);
  }
  NxSetDefaults(receivingHandle, path, -1);
  // End of file and key not found are ordinary ends of the walk; op still names the read that
  // failed.
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, op, kDocReceivingHeaderFile, 0);
    return st;
  }
  if (count == 0) return kRecvNoneOrNew;

  // A new receiving is offered only if the order with the same number can be read.
  if (offerNew) {
    PurchDocKey orderKey = *key;
    orderKey.type = kDocTypeOrder;
    orderKey.sequence = 0;
    TagBiPoHeader order{};
    if (PurchOrderRead(0, &orderKey, &order) != 0) offerNew = 0;
  }
  // A lone receiving is taken without a window; with the offer there are two rows, so the list is
  // shown.
  if (count == 1 && !offerNew) {
    char k[nx::kMaxKeyLength] = {};
    int16_t r = NxRead(nx::kOpGetFirst, list.get(), k, header, sizeof *header);
    return r == 0 ? kRecvChosen : kRecvNoneOrNew;
  }
  if (offerNew) {
    TagBiPoHeader placeholder{};
    placeholder.docType = kDocTypeInvoice;
    std::memcpy(placeholder.docNumber, kReceivingAddNew, sizeof kReceivingAddNew);
    // Above every receipt number, so that the offer is the last row.
    placeholder.receiptNumber = -1;
    if (NxWrite(nx::kOpInsert, list.get(), nullptr, &placeholder, sizeof placeholder) != 0) {
      MsgShow(kMsgReceivingListFull, 1);
      return kRecvListFailed;
    }
    ++count;
  }
  return ShowList(list.get(), count, header);
}
