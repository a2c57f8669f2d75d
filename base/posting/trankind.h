// The kinds of saved transactions (cash, documents, ledger, receivables and
// payables, assembly) in one table: their files, where each record keeps its
// number, marks and keys, and how a line names its transaction. The check
// register, removal, the on-line ledger's repair and the code change walk
// the kinds through this table instead of a copy of the walk per kind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/datafiletable.h"
#include "records/gltran_record.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/recpay_record.h"

// One field of a packed record, taken from its struct by TRAN_FIELD; size 0
// where the kind has no such field.
struct RecField {
  int16_t offset = 0;
  int16_t size = 0;

  constexpr bool Has() const { return size > 0; }
  const char* In(const void* record) const { return static_cast<const char*>(record) + offset; }
  char* In(void* record) const { return static_cast<char*>(record) + offset; }
  // A one-byte mark; 0 when the kind has none.
  char Flag(const void* record) const { return Has() ? *In(record) : '\0'; }
  // A 4-byte key; 0 when the kind has none.
  int32_t Int(const void* record) const {
    int32_t v = 0;
    if (Has()) std::memcpy(&v, In(record), sizeof v);
    return v;
  }
  void SetInt(void* record, int32_t v) const {
    if (Has()) std::memcpy(In(record), &v, sizeof v);
  }
};

#define TRAN_FIELD(Rec, member) \
  RecField { static_cast<int16_t>(offsetof(Rec, member)), static_cast<int16_t>(sizeof(Rec::member)) }

enum class TranKind : uint8_t { kCash, kInvoice, kReceiving, kOrder, kGL, kReceivables, kPayables, kAssembly };
inline constexpr int kTranKindCount = 8;

struct TranKindDesc {
  TranKind kind;
  int headerFile;
  int lineFile;
  int16_t headerSize;
  int16_t lineSize;
  int16_t headerKeySize;     // key 0 of the header
  RecField number;           // the transaction's number
  RecField date;
  RecField posted;
  RecField deleted;
  RecField reference;        // takes deletedText when a removal keeps the header
  const char* deletedText;   // null: a removal leaves the reference as it is
  RecField party;            // the customer's or vendor's code
  RecField glKey;            // the on-line GL transaction the source made
  RecField regKey;           // the header's check-register entry...
  RecField bank;             // ...and the bank account it moves money through
  RecField openItem;         // the open items the transaction made
  RecField openItem2;
  int oiFile;                // their file; 0 none (cash lines choose by their source)
  const char* journal;       // the journal code of the kind's GL transactions; null none
  // Lines.
  RecField lineTran;         // the bytes of a line that name its transaction...
  int16_t lineTranAt;        // ...and where they stand in the header's key 0
  RecField lineNumber;       // the transaction's number in a line
  RecField lineJournal;      // where a line's key carries the kind's journal code
  RecField lineRegKey;       // a line's own check-register entry
  RecField lineAccount;
  RecField lineParty;
};

// The journal code and number of a ledger line are one run of bytes.
static_assert(offsetof(TagLedgerDetail, transNumber) ==
              offsetof(TagLedgerDetail, journalCode) + sizeof(TagLedgerDetail::journalCode));
static_assert(offsetof(TagCashHeader, transNumber) == offsetof(TagCashDetail, transNumber));

namespace trankind_detail {

constexpr TranKindDesc Document(TranKind kind, int headerFile, int lineFile, int oiFile, const char* journal) {
  return {kind, headerFile, lineFile, sizeof(TagBiPoHeader), sizeof(TagBiPoDetail), kBiPoHeaderKeySize,
          TRAN_FIELD(TagBiPoHeader, docNumber), TRAN_FIELD(TagBiPoHeader, docDate),
          TRAN_FIELD(TagBiPoHeader, posted), TRAN_FIELD(TagBiPoHeader, deleted), {}, nullptr,
          TRAN_FIELD(TagBiPoHeader, custVendCode), TRAN_FIELD(TagBiPoHeader, glTranKey),
          kind == TranKind::kInvoice ? TRAN_FIELD(TagBiPoHeader, regTranKey) : RecField{},
          kind == TranKind::kInvoice ? TRAN_FIELD(TagBiPoHeader, advBankAcct) : RecField{},
          TRAN_FIELD(TagBiPoHeader, openItemId), TRAN_FIELD(TagBiPoHeader, advOpenItemId), oiFile, journal,
          RecField{0, kBiPoHeaderKeySize}, 0, TRAN_FIELD(TagBiPoDetail, DocNumber), {}, {}, {},
          TRAN_FIELD(TagBiPoDetail, CustVendCode)};
}

constexpr TranKindDesc RecPay(TranKind kind, int headerFile, int lineFile, int oiFile, const char* journal) {
  return {kind, headerFile, lineFile, sizeof(TagRecPayHeader), sizeof(TagLedgerDetail),
          sizeof(TagRecPayHeader::transNumber), TRAN_FIELD(TagRecPayHeader, transNumber),
          TRAN_FIELD(TagRecPayHeader, transDate), TRAN_FIELD(TagRecPayHeader, posted),
          TRAN_FIELD(TagRecPayHeader, deleted), TRAN_FIELD(TagRecPayHeader, reference), kDocDeletedRef,
          TRAN_FIELD(TagRecPayHeader, custVendCode), TRAN_FIELD(TagRecPayHeader, glTranKey), {}, {},
          TRAN_FIELD(TagRecPayHeader, openItemId), {}, oiFile, journal,
          TRAN_FIELD(TagLedgerDetail, transNumber), offsetof(TagRecPayHeader, transNumber),
          TRAN_FIELD(TagLedgerDetail, transNumber), TRAN_FIELD(TagLedgerDetail, journalCode),
          TRAN_FIELD(TagLedgerDetail, registerKey), TRAN_FIELD(TagLedgerDetail, account), {}};
}

}  // namespace trankind_detail

// In the order of TranKind.
inline constexpr TranKindDesc kTranKinds[kTranKindCount] = {
    {TranKind::kCash, kCashHeaderFile, kCashLineFile, sizeof(TagCashHeader), sizeof(TagCashDetail), kCashKeySize,
     TRAN_FIELD(TagCashHeader, transNumber), TRAN_FIELD(TagCashHeader, transDate), TRAN_FIELD(TagCashHeader, posted),
     TRAN_FIELD(TagCashHeader, deleted), TRAN_FIELD(TagCashHeader, reference), kCashDeletedReference,
     TRAN_FIELD(TagCashHeader, custVendCode), TRAN_FIELD(TagCashHeader, glTranKey),
     TRAN_FIELD(TagCashHeader, regTranKey), TRAN_FIELD(TagCashHeader, bankAccount), {}, {}, 0, "CH",
     TRAN_FIELD(TagCashDetail, transNumber), offsetof(TagCashHeader, transNumber),
     TRAN_FIELD(TagCashDetail, transNumber), {}, TRAN_FIELD(TagCashDetail, regTranKey),
     TRAN_FIELD(TagCashDetail, account), TRAN_FIELD(TagCashDetail, custVendCode)},
    trankind_detail::Document(TranKind::kInvoice, kDocInvoiceHeaderFile, kDocInvoiceLineFile, kOIFileReceivables,
                              "BI"),
    trankind_detail::Document(TranKind::kReceiving, kDocReceivingHeaderFile, kDocReceivingLineFile,
                              kOIFilePayables, "PO"),
    trankind_detail::Document(TranKind::kOrder, kDocOrderHeaderFile, kDocOrderLineFile, 0, nullptr),
    {TranKind::kGL, kGLHeaderFile, kGLLineFile, sizeof(TagGLHeader), sizeof(TagLedgerDetail), kGLTranKeySize,
     TRAN_FIELD(TagGLHeader, transNumber), TRAN_FIELD(TagGLHeader, transDate), TRAN_FIELD(TagGLHeader, postedFlag),
     TRAN_FIELD(TagGLHeader, deletedFlag), TRAN_FIELD(TagGLHeader, reference), kGLDeletedReference, {}, {}, {}, {},
     {}, {}, 0, nullptr, RecField{offsetof(TagLedgerDetail, journalCode), kGLTranKeySize}, 0,
     TRAN_FIELD(TagLedgerDetail, transNumber), {}, TRAN_FIELD(TagLedgerDetail, registerKey),
     TRAN_FIELD(TagLedgerDetail, account), {}},
    trankind_detail::RecPay(TranKind::kReceivables, kRecHeaderFile, kRecLineFile, kOIFileReceivables, "AR"),
    trankind_detail::RecPay(TranKind::kPayables, kPayHeaderFile, kPayLineFile, kOIFilePayables, "AP"),
    {TranKind::kAssembly, kAssemblyHeaderFile, kAssemblyLineFile, sizeof(TagAssmHeader), sizeof(TagAssmDetail),
     kAssmTranNumberSize, TRAN_FIELD(TagAssmHeader, TranNumber), TRAN_FIELD(TagAssmHeader, TranDate),
     TRAN_FIELD(TagAssmHeader, PostedFlag), TRAN_FIELD(TagAssmHeader, DeletedFlag),
     TRAN_FIELD(TagAssmHeader, Reference), kAssmDeletedReference, {}, {}, {}, {}, {}, {}, 0, nullptr,
     TRAN_FIELD(TagAssmDetail, TranNumber), 0, TRAN_FIELD(TagAssmDetail, TranNumber), {}, {}, {}, {}},
};

constexpr const TranKindDesc& TranKindOf(TranKind kind) { return kTranKinds[static_cast<int>(kind)]; }

// The kind whose header (or line) file this is; null for any other file.
constexpr const TranKindDesc* TranKindByHeaderFile(int file) {
  for (const TranKindDesc& k : kTranKinds)
    if (k.headerFile == file) return &k;
  return nullptr;
}
constexpr const TranKindDesc* TranKindByLineFile(int file) {
  for (const TranKindDesc& k : kTranKinds)
    if (k.lineFile == file) return &k;
  return nullptr;
}

// The header's key 0 of the transaction a line belongs to, in key (zeros
// around it).
inline void TranKeyOfLine(const TranKindDesc& k, const void* line, char* key, size_t keySize) {
  std::memset(key, 0, keySize);
  std::memcpy(key + k.lineTranAt, k.lineTran.In(line), static_cast<size_t>(k.lineTran.size));
}

// The same key from the header: only the bytes that name the transaction.
inline void TranKeyOfHeader(const TranKindDesc& k, const void* header, char* key, size_t keySize) {
  std::memset(key, 0, keySize);
  std::memcpy(key + k.lineTranAt, static_cast<const char*>(header) + k.lineTranAt,
              static_cast<size_t>(k.lineTran.size));
}

// The header is marked posted or removed: its transaction has no GL
// transaction of its own to build or take away.
inline bool TranClosed(const TranKindDesc& k, const void* header) {
  auto set = [](char flag) { return flag == 'Y' || flag == 'y' || flag == 1; };
  return set(k.posted.Flag(header)) || set(k.deleted.Flag(header));
}

// Whether a line belongs to the transaction of this header.
inline bool TranLineOf(const TranKindDesc& k, const void* header, const void* line) {
  return std::memcmp(k.lineTran.In(line), static_cast<const char*>(header) + k.lineTranAt,
                     static_cast<size_t>(k.lineTran.size)) == 0;
}

// The key that starts the walk of a transaction's lines (the line numbers
// below it left zero).
void TranFirstLineKey(const TranKindDesc& k, const void* header, char* key, size_t keySize);
