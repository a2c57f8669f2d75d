// Integrity repair of the entries the on-line updaters wrote for unposted
// transactions: register entries (CBaseCheckRegExt) and ledger transactions
// (CBaseGLExt) whose source is gone or no longer matches are voided or
// removed, each repair logged to an optional log file and to the Message Log.
//
// Use: construct, SetFileHandle (optional), FixIntegrity, then the
// updater's own Verify to write what is missing. Each repair of one entry
// lands whole; the repairs of a walk are committed in groups, and a repair's
// log line waits for its group's commit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/filehandle.h"
#include "posting/ledger/basegl.h"
#include "posting/register/checkreg.h"
#include "records/gltran_record.h"

namespace checkreg {
class RepairGroup;
}

class CBaseCheckRegExt : public CBaseCheckReg {
 public:
  CBaseCheckRegExt();
  ~CBaseCheckRegExt();
  CBaseCheckRegExt(const CBaseCheckRegExt&) = delete;
  CBaseCheckRegExt& operator=(const CBaseCheckRegExt&) = delete;

  bool OpenAllTables();
  void CloseAllTables();
  bool FixIntegrity();
  bool FixIntegrityOfCashHeadTran();
  bool FixIntegrityOfCashDtlTran();
  bool FixIntegrityOfBillingTran();
  bool FixIntegrityOfLedgerDtl(int detailFile);  // ledger, receivables or payables lines
  bool DeleteCheckRecord();
  bool CashHdrVoidCheck();
  void LogEvent(const char* format);

  // The caller owns the file; the previous one is returned.
  std::FILE* SetFileHandle(std::FILE* file);
  std::FILE* GetFileHandle() const { return log_; }
  int GetNumRecords() const { return lines_; }

  int16_t GetChkRgHdl() const { return Hdl(kReg); }
  int16_t GetGnrlHdl() const { return gnrl_.IsOpen() ? gnrl_.get() : int16_t(-1); }
  int16_t GetCHHdrHdl() const { return Hdl(kCashHdr); }
  int16_t GetCHDtlHdl() const { return Hdl(kCashDtl); }
  int16_t GetGLDtlHdl() const { return Hdl(kGLDtl); }
  int16_t GetARDtlHdl() const { return Hdl(kARDtl); }
  int16_t GetAPDtlHdl() const { return Hdl(kAPDtl); }
  int16_t GetBIHdrHdl() const { return Hdl(kBIHdr); }
  const TagCheckRegister& WorkEntry() const { return work_; }

  enum Table { kCashHdr, kCashDtl, kGLDtl, kARDtl, kAPDtl, kBIHdr, kReg, kTableCount };

 private:
  int16_t Hdl(int t) const { return files_[t].IsOpen() ? files_[t].get() : int16_t(-1); }
  bool CheckSource(int table);
  // The void or delete of DeleteCheckRecord, neither shown nor logged: 0 or
  // the failing status.
  int16_t RemoveEntry(bool voidable);
  int16_t VoidEntry();  // the write of CashHdrVoidCheck
  std::string RemovalText(bool voided, bool ok) const;

  TagCheckRegister work_{};
  FileHandle files_[kTableCount];
  FileHandle gnrl_;
  bool indexed_[kTableCount] = {};
  int32_t lines_ = 0;
  std::FILE* log_ = nullptr;
  checkreg::RepairGroup* repairs_ = nullptr;  // of the walk under way
};

class CBaseGLExt : public CBaseGL {
 public:
  CBaseGLExt();
  ~CBaseGLExt() override;
  CBaseGLExt(const CBaseGLExt&) = delete;
  CBaseGLExt& operator=(const CBaseGLExt&) = delete;

  bool OpenAllTables();
  void CloseAllTables();
  bool FixIntegrity();
  bool FixIntegrityOfCashTran();
  bool FixIntegrityOfBiPoTran(int headerFile);  // invoices or receivings
  bool FixIntegrityOfArApTran(int headerFile);  // receivables or payables
  bool DeleteGLRecord();
  void LogEvent(const char* format);

  std::FILE* SetFileHandle(std::FILE* file);
  std::FILE* GetFileHandle() const { return log_; }
  int GetNumRecords() const { return lines_; }

  int16_t GetARHdrHdl() const { return Hdl(kARHdr); }
  int16_t GetARDtlHdl() const { return Hdl(kARDtl); }
  int16_t GetAPHdrHdl() const { return Hdl(kAPHdr); }
  int16_t GetAPDtlHdl() const { return Hdl(kAPDtl); }
  int16_t GetBIHdrHdl() const { return Hdl(kBIHdr); }
  int16_t GetBIDtlHdl() const { return Hdl(kBIDtl); }
  int16_t GetPOHdrHdl() const { return Hdl(kPOHdr); }
  int16_t GetPODtlHdl() const { return Hdl(kPODtl); }
  const TagGLHeader& WorkHeader() const { return work_; }

  enum Table { kARHdr, kARDtl, kAPHdr, kAPDtl, kBIHdr, kBIDtl, kPOHdr, kPODtl, kTableCount };

 private:
  int16_t Hdl(int t) const { return files_[t].IsOpen() ? files_[t].get() : int16_t(-1); }
  bool CheckSource(int16_t handle, bool indexed, size_t keyOffset, int recordSize);
  std::string EventText(const char* format) const;

  TagGLHeader work_{};
  FileHandle files_[kTableCount];
  bool indexed_[kTableCount] = {};
  bool cashIndexed_ = false;
  bool tablesOpen_ = false;
  int32_t lines_ = 0;
  std::FILE* log_ = nullptr;
  checkreg::RepairGroup* repairs_ = nullptr;  // of the walk under way
};
