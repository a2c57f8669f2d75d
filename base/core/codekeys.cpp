#include "core/codekeys.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "records/altaddress_record.h"
#include "records/custvend_record.h"
#include "records/defaultspref_record.h"
#include "records/doc_record.h"
#include "records/msgcode_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

int16_t CodeRead(int16_t handle, std::string_view code, int width, void* record, uint16_t length) {
  char key[nx::kMaxKeyLength] = {};
  CodeKeyForm(key, code, width);
  return NxRead(nx::kOpGetEqual, handle, key, record, length);
}

namespace {

// A member naming a code of width characters (its code file's, which a
// wider member leaves zeros after).
struct CodeAt {
  uint16_t offset;
  uint8_t width;
};
constexpr uint8_t kTermsWidth = sizeof(TermsRec::code) - 1;
constexpr uint8_t kTaxWidth = sizeof(TagTax::code) - 1;
constexpr uint8_t kMessageWidth = sizeof(MessageCodeRec::code) - 1;
constexpr uint8_t kShipViaWidth = sizeof(ShipViaRec::code) - 1;

// The code files, keyed by the code at the record's start.
struct CodeFile {
  int file;
  int length;
  CodeAt code;
};
const CodeFile kCodeFiles[] = {
    {kTermsFile, sizeof(TermsRec), {0, kTermsWidth}},
    {kTaxFile, sizeof(TagTax), {0, kTaxWidth}},
    {kMessageCodeFile, sizeof(MessageCodeRec), {0, kMessageWidth}},
    {kShipViaFile, sizeof(ShipViaRec), {0, kShipViaWidth}},
};

// The files whose records name codes, and where.
struct NamingFile {
  int file;
  int length;
  std::vector<CodeAt> codes;
};

std::vector<CodeAt> PartyCodes(size_t at) {
  using R = TagCustVend;
  return {{uint16_t(at + offsetof(R, taxCode)), kTaxWidth},
          {uint16_t(at + offsetof(R, termsCode)), kTermsWidth},
          {uint16_t(at + offsetof(R, messageCode)), kMessageWidth},
          {uint16_t(at + offsetof(R, shipViaCode)), kShipViaWidth}};
}

std::vector<NamingFile> NamingFiles() {
  using D = TagBiPoHeader;
  const std::vector<CodeAt> document = {{uint16_t(offsetof(D, termsCode)), kTermsWidth},
                                        {uint16_t(offsetof(D, shipVia)), kShipViaWidth},
                                        {uint16_t(offsetof(D, tax1) + offsetof(TagBiPoHeaderTax, code)), kTaxWidth},
                                        {uint16_t(offsetof(D, tax2) + offsetof(TagBiPoHeaderTax, code)), kTaxWidth}};
  std::vector<NamingFile> files = {
      {kCustomerFile, sizeof(TagCustVend), PartyCodes(0)},
      {kVendorFile, sizeof(TagCustVend), PartyCodes(0)},
      {kCustAddressFile, sizeof(AltAddressRec), {{uint16_t(offsetof(AltAddressRec, shipVia)), kShipViaWidth}}},
      {kVendAddressFile, sizeof(AltAddressRec), {{uint16_t(offsetof(AltAddressRec, shipVia)), kShipViaWidth}}},
  };
  for (int file : {kDocInvoiceHeaderFile, kDocRecurringHeaderFile, kDocOrderHeaderFile, kDocReceivingHeaderFile,
                   kDocQuoteHeaderFile})
    files.push_back({file, sizeof(TagBiPoHeader), document});
  return files;
}

// The code at the member in its key form; false when it is in it already.
// A blank code names nothing and is left as it is.
bool KeyFormed(uint8_t* record, CodeAt at) {
  char* member = reinterpret_cast<char*>(record + at.offset);
  const std::string text(member, strnlen(member, at.width + 1u));
  // Longer than the code can be: no code this system wrote, left alone.
  if (text.size() > at.width) return false;
  char formed[256] = {};
  CodeKeyForm(formed, text, at.width);
  if (formed[0] == 0 || std::memcmp(formed, member, at.width + 1u) == 0) return false;
  std::memcpy(member, formed, at.width + 1u);
  return true;
}

// One pass over the company: counts what needs its key form and, when
// write is set, writes it.
class Pass {
 public:
  explicit Pass(bool write) : write_(write) {}
  int changes = 0;

  int CodeFileKeys(const CodeFile& f) {
    FileHandle h;
    if (int st = Open(h, f.file)) return st > 0 ? st : 0;
    std::vector<uint8_t> rec(size_t(f.length), 0);
    std::vector<std::vector<uint8_t>> found;
    char key[nx::kMaxKeyLength] = {};
    int16_t st = NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), f.length);
    for (; st == nx::kOk; st = NxRead(nx::kOpGetNext, h.get(), key, rec.data(), f.length)) {
      std::vector<uint8_t> formed = rec;
      if (KeyFormed(formed.data(), f.code)) found.push_back(rec);
    }
    if (st != nx::kEndOfFile) return Failed(st, nx::kOpGetNext, f.file);
    for (const std::vector<uint8_t>& old : found) {
      std::vector<uint8_t> formed = old, scratch(size_t(f.length), 0);
      KeyFormed(formed.data(), f.code);
      // A record under the key form already: the other one stays as it is.
      std::memcpy(key, formed.data(), f.code.width + 1u);
      st = NxRead(nx::kOpGetEqual, h.get(), key, scratch.data(), f.length);
      if (st == nx::kOk) continue;
      if (st != nx::kKeyNotFound) return Failed(st, nx::kOpGetEqual, f.file);
      ++changes;
      if (!write_) continue;
      std::memcpy(key, old.data(), f.code.width + 1u);
      if ((st = NxRead(nx::kOpGetEqual, h.get(), key, scratch.data(), f.length))) return Failed(st, nx::kOpGetEqual, f.file);
      if ((st = NxWrite(nx::kOpDelete, h.get(), key, scratch.data(), f.length))) return Failed(st, nx::kOpDelete, f.file);
      if ((st = NxWrite(nx::kOpInsert, h.get(), key, formed.data(), f.length))) return Failed(st, nx::kOpInsert, f.file);
    }
    return 0;
  }

  int NamingRecords(const NamingFile& f) {
    FileHandle h;
    if (int st = Open(h, f.file)) return st > 0 ? st : 0;
    std::vector<uint8_t> rec(size_t(f.length), 0);
    char key[nx::kMaxKeyLength] = {};
    int16_t st = NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), f.length);
    for (; st == nx::kOk; st = NxRead(nx::kOpGetNext, h.get(), key, rec.data(), f.length)) {
      if (!Formed(rec.data(), f.codes)) continue;
      ++changes;
      if (write_ && (st = NxWrite(nx::kOpUpdate, h.get(), key, rec.data(), f.length)))
        return Failed(st, nx::kOpUpdate, f.file);
    }
    return st == nx::kEndOfFile ? 0 : Failed(st, nx::kOpGetNext, f.file);
  }

  // The customers' and vendors' defaults in "0Defaults".
  int Defaults() {
    FileHandle h;
    if (int st = Open(h, kFileGnrl)) return st > 0 ? st : 0;
    DefaultsPref d{};
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, kPrefKeyDefaults, sizeof d.key);
    int16_t st = NxRead(nx::kOpGetEqual, h.get(), key, &d, sizeof d);
    if (st == nx::kKeyNotFound) return 0;
    if (st) return Failed(st, nx::kOpGetEqual, kFileGnrl);
    std::vector<CodeAt> codes = PartyCodes(offsetof(DefaultsPref, customer));
    for (CodeAt c : PartyCodes(offsetof(DefaultsPref, vendor))) codes.push_back(c);
    if (!Formed(reinterpret_cast<uint8_t*>(&d), codes)) return 0;
    ++changes;
    if (write_ && (st = NxWrite(nx::kOpUpdate, h.get(), key, &d, sizeof d))) return Failed(st, nx::kOpUpdate, kFileGnrl);
    return 0;
  }

 private:
  static bool Formed(uint8_t* record, const std::vector<CodeAt>& codes) {
    bool any = false;
    for (CodeAt c : codes) any = KeyFormed(record, c) || any;
    return any;
  }
  // 0 open, -1 a file the company does not hold or one named damaged when
  // the company opened (its codes are formed once it is recovered), else the failure.
  static int Open(FileHandle& h, int file) {
    if (!FileExists(nullptr, file)) return -1;
    const int st = h.Open(file, nx::kModeNormal, OpenReport::kNone);
    if (st == nx::kFileDamaged) return -1;
    if (st) MsgDbError(st, 1, -100, file, nx::kModeNormal);
    return st ? st : 0;
  }
  static int Failed(int16_t st, int16_t operation, int file) {
    MsgDbError(st, 1, operation, file, 0);
    return st;
  }
  bool write_;
};

int Run(Pass& pass) {
  for (const CodeFile& f : kCodeFiles)
    if (int st = pass.CodeFileKeys(f)) return st;
  for (const NamingFile& f : NamingFiles())
    if (int st = pass.NamingRecords(f)) return st;
  return pass.Defaults();
}

}  // namespace

namespace {

// Kept in the company folder once every code is in its key form. The
// record manager drops it when a data file comes into the folder; a writer
// that stores codes as they came drops it in its own transaction.
constexpr char kKeyFormMark[] = "codes.keyform";

std::string CompanyFolderOf(int file) {
  const std::string path = FilePath(file);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Both passes as before: a folder that keeps no marks (on a server, or one
// this user may only read) is looked through at every open.
int Unmarked() {
  Pass look(false);
  if (int st = Run(look)) return st;
  if (look.changes == 0) return 0;
  TxnScope txn(kTermsFile);
  if (int st = txn.Begin()) return st;
  Pass write(true);
  if (int st = Run(write)) return st;  // the scope rolls back
  return txn.Commit();
}

}  // namespace

int ShortCodesKeyForm() {
  const std::string folder = CompanyFolderOf(kTermsFile);
  const int16_t marked = NxFolderMark(folder.c_str(), kKeyFormMark, nx::kMarkGet);
  if (marked == nx::kOk) return 0;
  if (marked != nx::kKeyNotFound) return Unmarked();
  TxnScope txn(kTermsFile);
  if (int st = txn.Begin()) return st;
  // Taking the folder's write lock first: no other station writes a code
  // between this look and the mark.
  if (NxFolderMark(folder.c_str(), kKeyFormMark, nx::kMarkClear) != nx::kOk) {
    txn.Abort();
    return Unmarked();
  }
  Pass pass(true);
  if (int st = Run(pass)) return st;  // the scope rolls back
  if (int st = NxFolderMark(folder.c_str(), kKeyFormMark, nx::kMarkSet)) {
    MsgDbError(st, 1, nx::kOpInsert, kTermsFile, 0);
    return st;
  }
  return txn.Commit();
}

int ShortCodesKeyFormOwed() {
  const int16_t st = NxFolderMark(CompanyFolderOf(kTermsFile).c_str(), kKeyFormMark, nx::kMarkClear);
  // A folder that keeps no marks, or has no database yet, holds none to drop.
  if (st == nx::kOk || st == nx::kInvalidOperation || st == nx::kFileNotFound) return 0;
  MsgDbError(st, 1, nx::kOpDelete, kTermsFile, 0);
  return st;
}
