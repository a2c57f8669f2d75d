/*
 * Reads and writes the user-defined field values that belong to one customer, vendor, product or
 * service code. CKyUDFDBase does the work on a record of which it knows only the size, the code at
 * its start and the place of the values; the derived classes own the buffer and give the base
 * pointers into it, which must be set anew after each copy. Updates and deletes apply to the
 * record the handle stands on, so Update, Save and Delete position on the buffer's code with a
 * scratch read.
 */
#include "core/udfvalues.h"

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

bool Quiet(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

int ValueFileOf(int masterFile) {
  switch (masterFile) {
    case kCustomerFile: return kUDFCustomerFile;
    case kVendorFile: return kUDFVendorFile;
    case kProductFile: return kUDFProductFile;
    case kServiceFile: return kUDFServiceFile;
    default: return -1;
  }
}

// The code as keys hold it: at most size - 1 characters, blank-padded, NUL.
void KeyForm(char* out, const char* code, unsigned size) {
  // The code is copied to a string first, so out and code may be the same buffer, as in
  // PositionOnCode. With size 7, AB followed by blanks becomes AB, four blanks and a NUL.
  std::string text(code, strnlen(code, size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > size - 1) text.resize(size - 1);
  std::memset(out, ' ', size - 1);
  std::memcpy(out, text.data(), text.size());
  out[size - 1] = 0;
}

FieldTableEntry* MainTable(TagForm* form) {
  if (!form) return nullptr;
  return form->sections[0].fields ? form->sections[0].fields : form->fields;
}

}  // namespace

// The derived buffer is not constructed yet at this point, so the pointers may only be stored
// here.
CKyUDFDBase::CKyUDFDBase(int masterFile, void* record, TagUDFData* values)
    : values_(values), record_(record), masterFile_(masterFile), valueFile_(ValueFileOf(masterFile)) {}

CKyUDFDBase::~CKyUDFDBase() = default;

bool CKyUDFDBase::Open() {
  if (valueFile_ == -1) return false;
  if (file_.IsOpen()) return true;
  result_ = file_.Open(valueFile_, nx::kModeNormal, OpenReport::kAll);
  return result_ == 0;
}

void CKyUDFDBase::Close() { file_.Close(); }

// A borrowed handle is taken only while no file is open and only if it is positive.
void CKyUDFDBase::SetHandle(int16_t handle) {
  if (!file_.IsOpen() && handle > 0) file_ = FileHandle::Borrow(handle);
}

void CKyUDFDBase::InitStruct(const char* code) {
  std::memset(record_, 0, GetStructSize());
  if (code) KeyForm(static_cast<char*>(record_), code, GetCodeSize());
}

void CKyUDFDBase::SetStruct(const void* record) {
  if (record) std::memcpy(record_, record, GetStructSize());
}

// A null argument asks about the object's own values. Texts of blanks, amounts that PkIsZero
// accepts and zero dates count as empty; Save relies on this to delete the record.
bool CKyUDFDBase::IsStructEmpty(const TagUDFData* values) const {
  const TagUDFData* v = values ? values : values_;
  for (const auto& text : v->texts)
    for (size_t i = 0; i < sizeof text && text[i]; ++i)
      if (text[i] != ' ') return false;
  for (double amount : v->amounts)
    if (!PkIsZero(amount)) return false;
  for (int32_t date : v->dates)
    if (date != 0) return false;
  return true;
}

// A null code keeps the key of the read before, which ReadNext needs to go on from there. A
// scratch read positions the handle and leaves the buffer's values alone.
int CKyUDFDBase::TableRead(const char* code, int16_t operation, bool scratch) {
  if (code) {
    std::memset(key_, 0, sizeof key_);
    KeyForm(key_, code, GetCodeSize());
  }
  std::string block;
  void* target = record_;
  if (scratch) {
    block.assign(GetStructSize(), '\0');
    target = block.data();
  }
  result_ = NxRead(operation, file_.get(), key_, target, int32_t(GetStructSize()));
  return result_;
}

// A record that is not there gives false without a report; other failures are reported.
bool CKyUDFDBase::Judge(int status, int16_t operation) {
  if (status != 0 && !Quiet(status)) MsgDbError(status, 1, operation, valueFile_, 0);
  return status == 0;
}

bool CKyUDFDBase::Find(const char* code) { return Judge(TableRead(code, nx::kOpGetEqual, false), nx::kOpGetEqual); }

bool CKyUDFDBase::ReadFirst() {
  char none[nx::kMaxKeyLength + 1] = {};
  std::memset(key_, 0, sizeof key_);
  return Judge(TableRead(none, nx::kOpGetFirst, false), nx::kOpGetFirst);
}

bool CKyUDFDBase::ReadNext() { return Judge(TableRead(nullptr, nx::kOpGetNext, false), nx::kOpGetNext); }

bool CKyUDFDBase::TableWrite(bool insert) {
  int16_t op = insert ? nx::kOpInsert : nx::kOpUpdate;
  result_ = NxWrite(op, file_.get(), key_, record_, int32_t(GetStructSize()));
  if (result_ != 0) MsgDbError(result_, 1, op, valueFile_, 0);
  return result_ == 0;
}

bool CKyUDFDBase::Insert() {
  KeyForm(static_cast<char*>(record_), Code(), GetCodeSize());
  return TableWrite(true);
}

int CKyUDFDBase::PositionOnCode() {
  char* code = static_cast<char*>(record_);
  KeyForm(code, code, GetCodeSize());
  return TableRead(code, nx::kOpGetEqual, true);
}

// A missing record is a success: nothing is left to delete.
bool CKyUDFDBase::Delete() {
  int st = PositionOnCode();
  if (st == 0) st = result_ = NxWrite(nx::kOpDelete, file_.get(), nullptr, record_, 0);
  if (Quiet(st)) return true;
  if (st != 0) MsgDbError(st, 1, nx::kOpDelete, valueFile_, 0);
  return st == 0;
}

bool CKyUDFDBase::Update(bool) {
  // The update always goes to the record of the buffer's code, reread or not.
  if (PositionOnCode() != 0) return false;
  return TableWrite(false);
}

bool CKyUDFDBase::Save() {
  // Empty values are kept as no record at all, so clearing every field removes it.
  if (IsStructEmpty()) return Delete();
  int st = PositionOnCode();
  if (st == 0) return TableWrite(false);
  if (Quiet(st)) return TableWrite(true);
  MsgDbError(st, 1, nx::kOpGetEqual, valueFile_, 0);
  return false;
}

// Field numbers run on from first: texts, then amounts, then dates. ScreenToStruct counts the same
// way, so an order changed here must change there.
void CKyUDFDBase::StructToScreen(TagForm* form, int first) const {
  FieldTableEntry* table = MainTable(form);
  if (!table) return;
  int n = first;
  for (const auto& text : values_->texts) PkFieldSet(table, n++, std::string(text, strnlen(text, sizeof text)).c_str());
  for (double amount : values_->amounts) {
    char shown[64];
    PkFieldSet(table, n++, PkNumberFormat(amount, 2, 0, shown, sizeof shown));
  }
  for (int32_t date : values_->dates) PkFieldSetDate(table, n++, date);
}

void CKyUDFDBase::ScreenToStruct(TagForm* form, int first) {
  FieldTableEntry* table = MainTable(form);
  if (!table) return;
  int n = first;
  for (auto& text : values_->texts) {
    char typed[256] = {};
    PkFieldGet(table, n++, typed, sizeof typed);
    PkTextCopy(text, sizeof text, typed);
  }
  // Amounts are kept to two decimals: 12.346 typed becomes 12.35.
  for (double& amount : values_->amounts) amount = PkRound(PkFieldNumber(table, n++), 2);
  for (int32_t& date : values_->dates) date = PkFieldDate(table, n++);
}

// ---- customers and vendors, products and services ----------------------------

CKyUDFDCV::CKyUDFDCV(int masterFile) : CKyUDFDBase(masterFile, &buffer_, &buffer_.values) {
  // A product or service file's records do not fit this record.
  if (masterFile != kCustomerFile && masterFile != kVendorFile) valueFile_ = -1;
}

CKyUDFDCV::CKyUDFDCV(const CKyUDFDCV& other) : CKyUDFDBase(other), buffer_(other.buffer_) {
  // The base copy brought along pointers into other's buffer; without this call both objects would
  // work on the same record.
  Repoint(&buffer_, &buffer_.values);
}

CKyUDFDCV& CKyUDFDCV::operator=(const CKyUDFDCV& other) {
  if (this == &other) return *this;
  CKyUDFDBase::operator=(other);
  buffer_ = other.buffer_;
  Repoint(&buffer_, &buffer_.values);
  return *this;
}

CKyUDFDCV::~CKyUDFDCV() = default;

CKyUDFDPS::CKyUDFDPS(int masterFile) : CKyUDFDBase(masterFile, &buffer_, &buffer_.values) {
  // Only product and service records fit this buffer; with -1 Open refuses.
  if (masterFile != kProductFile && masterFile != kServiceFile) valueFile_ = -1;
}

CKyUDFDPS::CKyUDFDPS(const CKyUDFDPS& other) : CKyUDFDBase(other), buffer_(other.buffer_) {
  Repoint(&buffer_, &buffer_.values);
}

CKyUDFDPS& CKyUDFDPS::operator=(const CKyUDFDPS& other) {
  if (this == &other) return *this;
  CKyUDFDBase::operator=(other);
  buffer_ = other.buffer_;
  Repoint(&buffer_, &buffer_.values);
  return *this;
}

CKyUDFDPS::~CKyUDFDPS() = default;
