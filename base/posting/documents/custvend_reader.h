// Holders of one customer or vendor record and of the quote files, for the
// document screens of the Transactions library.
#pragma once
#include <cstdint>

#include "core/filehandle.h"
#include "core/filesets.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"

namespace ns_BASECSVD {

// Reads an account by code on slot 0: ZORCUST opened by TableOpen, or the
// caller's open customer or vendor handle set with SetHdl (never closed
// here). A copy reads on its original's handles and closes none of them.
class CBaseCustVend {
 public:
  CBaseCustVend();
  ~CBaseCustVend();
  CBaseCustVend(const CBaseCustVend&) = default;
  CBaseCustVend& operator=(const CBaseCustVend&) = default;

  // True at once when already opened; else opens ZORCUST.
  bool TableOpen();
  void TableClose();
  void SetHdl(short handle);
  short CustHdl() const { return cust_.get(); }
  short GetHdl(int slot) const;
  // Up to 254 characters of the key text.
  void SetKey(const char* key);
  const char* GetKey() const { return key_; }
  // Get-equal on slot 0's key path with the key text; true when status 0.
  bool ReadCust();
  bool ReadCust(const char* key);
  short GetResult() const { return status_; }
  TagCustVend* GetCustPtr() { return &record_; }

 private:
  TagCustVend record_;
  SharedOnCopy<FileSet> files_;
  SharedOnCopy<FileHandle> cust_;  // slot 0
  int16_t status_ = 0;
  bool opened_ = false;
  char key_[255];
};

}  // namespace ns_BASECSVD

namespace ns_BASEQUOTES {

// The quote files ZORINQH (slot 0) and ZORINQD (slot 1) with one header and
// one line record.
class CBaseQuotes {
 public:
  CBaseQuotes();
  ~CBaseQuotes();
  CBaseQuotes(const CBaseQuotes&) = default;
  CBaseQuotes& operator=(const CBaseQuotes&) = default;

  bool TableOpen();
  void TableClose();
  void SetError(int error) { error_ = error; }
  int GetError() const { return error_; }
  short GetResult() const { return status_; }
  short GetHdl(int slot) const { return slot >= 0 && slot < kFileSetSize ? files_[slot] : 0; }
  short HdrHdl() const { return files_[0]; }
  short DtlHdl() const { return files_[1]; }
  TagBiPoDetail* GetQteDtlPtr() { return &line_; }
  TagBiPoHeader* GetQteHdrPtr() { return &header_; }

 private:
  TagBiPoHeader header_;
  TagBiPoDetail line_;
  SharedOnCopy<FileSet> files_;
  int16_t status_ = 0;
  int32_t error_ = 0;
  bool opened_ = false;
};

}  // namespace ns_BASEQUOTES
