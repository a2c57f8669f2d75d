// KyOIHeader keeps one open-invoice header in step with its details. Every
// writer of open items calls it after it inserts, changes or deletes a
// detail:
//   KyOIHeader oih(KyOIHeader::GetHdrFileId(detailFile), -1, detailHandle);
//   if (!oih.Init()) ...;
//   insert:  write the detail, then oih.UpdateDtlInsertion(detail);
//   change:  oih.SaveDtlBeforeModification(stored, false), update the detail,
//            then oih.UpdateDtlModification(detail);
//   delete:  delete the detail, then oih.UpdateDtlDeletion(old, false);
//   a false result: report GetResultError() on the header file.
// A header is read with a multiple-record lock with wait before it changes
// and released once written, so stations updating one invoice take turns.
// The object closes only the files it opened, gives handed-in handles their
// key paths back, and releases only the header lock it took itself.
#pragma once
#include <cstdint>

#include "core/filehandle.h"
#include "records/openinvoice_record.h"

class CProgress;

class KyOIHeader {
 public:
  static const int32_t m_iINVALID_FILE_ID;        // -1
  static const int32_t m_iINVALID_FILE_HDL;       // -1
  static const int32_t m_iDTL_PRECEDENCE_LT_HDR;  // -1: the detail ranks lower
  static const int32_t m_iDTL_PRECEDENCE_GT_HDR;  // 1: the detail ranks higher
  static const int32_t m_iDTL_PRECEDENCE_EQ_HDR;  // 0

  // File numbers and record tests.
  static bool IsValidFileId(int file);  // 2, 5, 71, 72
  static bool IsHdrFileId(int file);    // 71, 72
  static bool IsDtlFileId(int file);    // 2, 5
  static int GetHdrFileId(int file);    // same side; -1 for others
  static int GetDtlFileId(int file);
  static bool IsValidTranStruct(const TagOpenInvoice& detail);
  static bool IsValidTranStruct(const TagOpenInvoiceHdr& header);
  // Whether (code, invoice) is not after (endCode, endInvoice).
  static bool IsInRange(const char* endCode, const char* endInvoice, const char* code, const char* invoice);
  static bool IsInRange(const char* endCode, const char* endInvoice, const TagOpenInvoice& detail);
  static bool IsDtlFromThisHdr(const char* code, const char* invoice, const TagOpenInvoiceHdr& header);
  static bool IsDtlFromThisHdr(const TagOpenInvoice& detail, const TagOpenInvoiceHdr& header);
  // The kind digit, with '2' and '3' exchanged in the payables detail file.
  static char GetPrecedence(int detailFile, char kind);

  // file: a header or detail file number; a handle of -1 is opened by Init.
  KyOIHeader(int file, short hdrHandle, short dtlHandle);
  KyOIHeader() : KyOIHeader(-1, -1, -1) {}
  KyOIHeader(const KyOIHeader&) = default;
  KyOIHeader& operator=(const KyOIHeader&) = default;
  virtual ~KyOIHeader();

  // Adopts or opens both files and puts the header handle on key 0.
  bool Init();
  // The constructor's work again; files the object opened are closed first.
  void ResetAll(int file, short hdrHandle, short dtlHandle);
  void Reset(short hdrHandle, short dtlHandle);
  // Only the state: record, keys, status; the header lock is released.
  void ResetAllButHandles();

  // -1 when the file is not open. A handle set is the caller's; one the
  // object held is closed first when the object opened it.
  short GetHdrHdl() const { return HandleOrNone(hdrHandle_); }
  short GetDtlHdl() const { return HandleOrNone(dtlHandle_); }
  void SetHdrHdl(short handle);
  void SetDtlHdl(short handle);
  int GetHdrFileId() const { return hdrFile_; }
  int GetDtlFileId() const { return dtlFile_; }
  void SetHdrFileId(int file);
  void SetDtlFileId(int file);
  // Whether the object closes the file: it opened it, or was told to.
  bool GetNeedToCloseHdr() const { return hdrHandle_.Owns(); }
  bool GetNeedToCloseDtl() const { return dtlHandle_.Owns(); }
  bool GetNeedToClose(int file) const;
  void SetNeedToCloseHdr(bool value) { SetNeedToClose(hdrFile_, value); }
  void SetNeedToCloseDtl(bool value) { SetNeedToClose(dtlFile_, value); }
  void SetNeedToClose(int file, bool value);
  int GetOldKey(int file) const;
  int GetTypeDateKey(int file) const;
  int GetInvKey(int file) const;
  int GetResult() const { return result_; }
  int GetResultError() const { return result_ == 0 ? 4 : result_; }
  void SetResult(short status) { result_ = status; }
  void GetData(TagOpenInvoiceHdr& out) const { out = hdr_; }
  void GetDataPtr(const TagOpenInvoiceHdr*& out) const { out = &hdr_; }
  void SetData(const TagOpenInvoiceHdr& header) { hdr_ = header; }
  bool IsNewHeader() const { return isNew_; }
  bool IsLocked() const { return locked_; }
  bool IsMainDtl(const TagOpenInvoice& detail) const { return detail.recordId == hdr_.mainRecordId; }
  // -1 the detail ranks below the header's main detail, 1 above, 0 equal.
  int PrecedenceCompare(const TagOpenInvoice& detail) const;

  // Header records. Read adds 300 to the operation when locking.
  bool Read(short operation, const char* code, const char* invoice, bool lock);
  bool HdrExists(const char* code, const char* invoice, bool lock);
  bool HdrExists(const TagOpenInvoice& detail, bool lock);
  bool Save();    // rounds, then inserts a new header or updates the current one
  bool Delete();  // the current header; not found counts as done
  bool DoDataCorrections();
  bool InitializeData();
  bool InitNewHdr();
  bool InitializeFromDtl(const TagOpenInvoice& detail);  // code and invoice number
  bool SetTypesFromDtl(const TagOpenInvoice& detail);    // precedence, kind, type
  bool CopyButTypeFromDtl(const TagOpenInvoice& detail);
  bool CopyFromDtl(const TagOpenInvoice& detail);
  bool CopyInfoFromDtl(const TagOpenInvoice& detail);    // everything

  // Details and totals.
  bool UpdateDtlInsertion(const TagOpenInvoice& detail);
  bool SaveDtlBeforeModification(const TagOpenInvoice& detail, bool reread);
  bool UpdateDtlModification(const TagOpenInvoice& detail);
  bool UpdateDtlDeletion(const TagOpenInvoice& detail, bool skipFirst);
  bool ApplyTotalsFromDtl(const TagOpenInvoice& detail, bool subtract);
  bool ApplyDtlModification(const TagOpenInvoice& detail);
  bool GetMainDtl(TagOpenInvoice& out, bool skipFirst);
  bool CreateNewFromExistingDtl(const TagOpenInvoice& detail);
  bool CreateNewFromExistingDtlEx(const TagOpenInvoice& detail);
  // Rebuilds, as new records, the headers of the invoices from (startCode,
  // startInvoice) to (endCode, endInvoice); null or empty texts leave that
  // end open. Headers of the range must not be on file.
  bool CompressFromExistingDtl(const char* startCode, const char* startInvoice, const char* endCode,
                               const char* endInvoice, CProgress* progress);
  bool CompressDtl(const char* startCode, const char* startInvoice, const char* endCode,
                   const char* endInvoice, CProgress* progress);

 protected:
  // Opens the header or detail file unless its handle is open.
  bool OpenTable(int file);
  bool OpenTableHdr() { return OpenTable(hdrFile_); }
  bool OpenTableDtl() { return OpenTable(dtlFile_); }
  // Gives the handle its key path as found by Init back; closes it when
  // the object opened it.
  bool CloseTable(int file);
  bool CloseTableHdr();
  bool CloseTableDtl() { return CloseTable(dtlFile_); }
  bool IsValidTranStruct() const { return IsValidTranStruct(hdr_); }
  bool IsDtlFromThisHdr(const TagOpenInvoice& detail) const { return IsDtlFromThisHdr(detail, hdr_); }

 private:
  FileHandle* HandleOf(int file);
  static short HandleOrNone(const FileHandle& handle);
  void TakeDates(const TagOpenInvoice& detail);
  bool SaveHeader(bool reportDuplicate);
  void ReleaseHdrLock();
  bool Rebuild(const char* startCode, const char* startInvoice, const char* endCode, const char* endInvoice,
               CProgress* progress, bool ex);

  int32_t hdrFile_ = -1;
  int32_t dtlFile_ = -1;
  // A copy works on its original's handles and never closes them.
  SharedOnCopy<FileHandle> hdrHandle_;
  SharedOnCopy<FileHandle> dtlHandle_;
  int32_t oldKeyHdr_ = 0;
  int32_t oldKeyDtl_ = 0;
  int32_t oldLockHdr_ = 0;
  int32_t oldLockDtl_ = 0;
  short result_ = 0;
  char keyBuf_[255] = {};
  char searchKey_[kOIKeyInvoiceLength] = {};
  TagOpenInvoiceHdr hdr_ = {};
  TagOpenInvoice saved_ = {};
  bool isNew_ = true;
  bool locked_ = false;
  bool mainInfo_ = false;
  // Whether Init recorded each handle's key path (only then is it given back).
  bool keyRecordedHdr_ = false;
  bool keyRecordedDtl_ = false;
  uint32_t lockPos_ = 0;  // position of the header this object locked
};
