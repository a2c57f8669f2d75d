/*
 * Opens the customer file and the two quote files, and fetches an account record by its code. Slot
 * 0 must first get a handle, from TableOpen or SetHdl; then a key is set and read, and the record
 * and status stay in the object for the accessors. The quote holder reads nothing itself.
 */
#include "posting/documents/custvend_reader.h"

#include <cstring>

#include "core/datafiletable.h"
#include "nexdb/nexdb.h"

namespace ns_BASECSVD {

CBaseCustVend::CBaseCustVend() : record_{}, key_{} {}

CBaseCustVend::~CBaseCustVend() { TableClose(); }

bool CBaseCustVend::TableOpen() {
  if (opened_) return true;
  status_ = static_cast<int16_t>(files_.Open({kCustomerFile}));
  if (status_ != 0) return false;
  cust_ = FileHandle::Borrow(files_[0]);
  opened_ = true;
  return true;
}

void CBaseCustVend::TableClose() {
  // A handle given through SetHdl alone leaves opened_ false, so the close passes it by.
  if (!opened_) return;
  cust_ = FileHandle{};
  files_.Close();
  opened_ = false;
}

void CBaseCustVend::SetHdl(short handle) { cust_ = FileHandle::Borrow(handle); }

short CBaseCustVend::GetHdl(int slot) const {
  if (slot == 0) return cust_.get();
  return slot > 0 && slot < kFileSetSize ? files_[slot] : 0;
}

void CBaseCustVend::SetKey(const char* key) {
  std::memset(key_, 0, sizeof key_);
  if (key) std::memcpy(key_, key, strnlen(key, sizeof key_ - 1));
}

bool CBaseCustVend::ReadCust() {
  char key[sizeof key_];
  // The read gets a copy because it overwrites its key buffer; key_ keeps the code asked for.
  std::memcpy(key, key_, sizeof key);
  status_ = NxRead(nx::kOpGetEqual, cust_.get(), key, &record_, sizeof record_);
  return status_ == 0;
}

bool CBaseCustVend::ReadCust(const char* key) {
  SetKey(key);
  return ReadCust();
}

}  // namespace ns_BASECSVD

namespace ns_BASEQUOTES {

CBaseQuotes::CBaseQuotes() : header_{}, line_{} {}

CBaseQuotes::~CBaseQuotes() { TableClose(); }

bool CBaseQuotes::TableOpen() {
  if (opened_) return true;
  status_ = static_cast<int16_t>(files_.Open({kDocQuoteHeaderFile, kDocQuoteLineFile}));
  opened_ = status_ == 0;
  return opened_;
}

void CBaseQuotes::TableClose() {
  if (!opened_) return;
  files_.Close();
  opened_ = false;
}

}  // namespace ns_BASEQUOTES
