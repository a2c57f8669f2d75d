// The check register: one entry per money movement through a bank account
// (checks, deposits, transfers, paid documents, ledger lines on bank
// accounts) in ZORCHCK (data file 14), and the class that writes entries for
// the rest of the system.
//
// When the register is not kept on line (option 27 of "0System") the
// operations that would create entries write nothing and report success, so
// callers need not test the option themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/datafiletable.h"
#include "core/export.h"
#include "core/filehandle.h"
#include "records/checkreg_record.h"

struct TagCashHeader;
struct TagCashDetail;
struct TagBiPoHeader;
struct TagGLHeader;
struct TagLedgerDetail;
struct TagRecPayHeader;
class AcctPostBatch;
namespace checkreg {
struct RegisterSource;
struct SaveForm;
}

// The type digit that goes with a type letter (0 for any other letter).
char CheckRegTypeDigit(char typeLetter);

// Used by value. The object closes what it opened itself, in TableClose or
// when it goes; a copy works on the open handles of the object it was copied
// from and never closes them. An operation that finds the register closed
// opens it for itself and closes it again on every way out.
class CBaseCheckReg {
 public:
  ZORBASE_API CBaseCheckReg();
  // On a preference file the caller holds open (a handle): the on-line
  // switch is read through it, and it serves as the object's ZORGNRL.
  ZORBASE_API explicit CBaseCheckReg(int16_t preferences);
  // The same where the caller has just reloaded the settings cache from it
  // within the same save: the switch is taken from the cache.
  ZORBASE_API CBaseCheckReg(int16_t preferences, bool settingsLoaded);
  ZORBASE_API ~CBaseCheckReg();
  CBaseCheckReg(const CBaseCheckReg&) = default;
  CBaseCheckReg& operator=(const CBaseCheckReg&) = default;
  CBaseCheckReg(CBaseCheckReg&&) noexcept = default;
  CBaseCheckReg& operator=(CBaseCheckReg&&) noexcept = default;

  // ZORCHCK and ZORGNRL; true at once when they are open.
  bool TableOpen();
  // A source header file and detail file by data-file number (each only when
  // not open yet), then TableOpen(). A failure closes everything.
  bool TableOpen(int headerFile, int detailFile);
  // Closes everything the object has open; safe at any time.
  void TableClose();
  // For the next on-save update: the caller's open source header, lines and
  // accounts (handles), used in place of files of its own. Their positions
  // and key paths are given back. The header is locked and let go as on a
  // file of its own: every lock on that handle ends with the update, so
  // only a caller whose locks on it end there anyway (a posting) gives it.
  ZORBASE_API void SourceFilesGiven(int16_t header, int16_t lines, int16_t accounts);
  // For the next on-save update of a GL transaction, by the posting that has
  // just written its header and read its lines within the same record-manager
  // transaction: the bank flags of the accounts it locked and read (others
  // are read), the header as written and the lines as read with their
  // positions (none read again), and the posting's handles left where the
  // update puts them, as it reads by key only. All must outlive the update.
  // keys, in place of positions: the lines are not on file yet; a bank
  // line's new entry key goes into keys at the line's index, and the caller
  // inserts the line with it.
  void PostingGiven(const AcctPostBatch* accounts, const TagGLHeader* header,
                    const std::vector<TagLedgerDetail>* lines, const std::vector<uint32_t>* positions,
                    std::vector<int32_t>* keys = nullptr) {
    postedAccounts_ = accounts;
    postedHeader_ = header;
    postedLines_ = lines;
    postedPositions_ = positions;
    postedKeys_ = keys;
  }
  // The caller's open ZORCHCK (a handle), used in place of opening it; with
  // the preferences given at construction nothing is opened.
  void RegisterGiven(int16_t reg) { regFile_ = FileHandle::Borrow(reg); }

  // Inserts the current entry as a new one (its key comes back in it).
  bool Update();
  // Replaces the entry with this key by the current entry, keeping its key
  // and its cleared status while the amount is unchanged. A key not on file
  // inserts a new entry unless updateOnly.
  bool Update(int32_t key, bool updateOnly);
  bool Update(const TagCheckRegister& reg);
  bool Update(const TagCheckRegister& reg, int32_t key);
  // Changes the check number (first 8 characters) of the entry with this key.
  ZORBASE_API bool Update(int32_t key, const char* checkNumber);
  // Update() with the on-line switch forced on for the call.
  ZORBASE_API bool InsertReg();
  bool InsertReg(const TagCheckRegister& reg);
  // Marks the entry posted; a reference text given replaces the transaction
  // reference (first 14 characters). The on-line switch is not consulted.
  bool Post(int32_t key, const char* reference);
  ZORBASE_API bool Delete(int32_t key);

  // The current entry from a source (cleared first). A text given replaces
  // the source's number as the transaction reference (first 14 characters).
  void Populate(const TagCashHeader& h);
  void Populate(const TagCashHeader& h, const TagCashDetail& line);
  void Populate(const TagBiPoHeader& h, const char* text);
  void Populate(const TagGLHeader& h, const TagLedgerDetail& line, const char* text);
  // detailFile: ZORARTD (6) makes receivables entries, any other payables.
  void Populate(const TagRecPayHeader& h, const TagLedgerDetail& line, int detailFile, const char* text);

  // After a save: the entries of the transaction on file (the header's and
  // those of its bank-account lines) and their keys stored in the source
  // records, all in one record-manager transaction. The caller's buffer does
  // not receive the keys. Off line: true, nothing written.
  bool UpdateFromCashTran(TagCashHeader& h);
  bool UpdateFromBiTran(TagBiPoHeader& h);
  // A posted transaction saved again (an import) only gains entries for the
  // bank lines that have none.
  ZORBASE_API bool UpdateFromGLTran(TagGLHeader& h);
  // headerFile: ZORARTH (7) or ZORAPTH (4).
  bool UpdateFromRPTran(TagRecPayHeader& h, int headerFile);

  // Entries for every unposted transaction of one source, keys stored.
  bool VerifyWithCashHeader();
  bool VerifyWithCashDetail();
  bool VerifyWithBiHeader();
  bool VerifyWithGLDetail();
  bool VerifyWithRPDetail(int detailFile);  // 6 or 3
  // All of them under a progress dialog; the register is closed after.
  bool Verify();

  // The entries of every unposted transaction of one source go, keys cleared.
  bool UndoWithCashHeader();
  bool UndoWithCashDetail();
  bool UndoWithBiHeader();
  bool UndoWithGLDetail();
  bool UndoWithRPDetail(int detailFile);  // 6 or 3
  // Every entry not posted goes, also those no source knows.
  bool UndoAll();
  // All of them under a progress dialog; the register is closed after.
  bool Undo();

  // Deletes the cleared, posted entries of the purge account dated on or
  // before the purge date, writing their check numbers into the top status
  // window, which it closes. The caller opens that window.
  bool Purge();
  bool Purge(int32_t date, const char* bankAccount);

  ZORBASE_API void SetReg(const TagCheckRegister& reg);
  TagCheckRegister* GetRegPtr() { return &reg_; }
  int32_t GetTranKey() const { return reg_.tranKey; }
  int16_t GetResult() const { return result_; }

  // 0 (register, ZORGNRL) or -1 (source files) when not open.
  int16_t RegHdl() const { return regFile_.get(); }
  int16_t GenHdl() const { return genFile_.get(); }
  int16_t HdrHdl() const { return hdrFile_.IsOpen() ? hdrFile_.get() : int16_t(-1); }
  int16_t DtlHdl() const { return dtlFile_.IsOpen() ? dtlFile_.get() : int16_t(-1); }
  const int16_t* RegHdlPtr() const { return regFile_.Address(); }
  const int16_t* GenHdlPtr() const { return genFile_.Address(); }

  // Reloads "0System" and takes the on-line switch from option 27.
  ZORBASE_API void SetOnLine();
  void SetOnLine(bool onLine) { onLine_ = onLine; }
  bool IsOnLine() const { return onLine_; }

  void StatusClearedOn() { clearedDefault_ = true; }
  void StatusClearedOff() { clearedDefault_ = false; }
  bool OverrideStatusDefault() const { return clearedDefault_; }

  void SetPurgeDate(int32_t date) { purgeDate_ = date; }
  int32_t GetPurgeDate() const { return purgeDate_; }
  void SetPurgeAcct(const char* account);
  char* GetPurgeAcct() { return purgeAcct_; }
  uint32_t GetPurgeCount() const { return purgeCount_; }

 private:
  bool TablesOpen() const { return regFile_.IsOpen() && genFile_.IsOpen(); }
  // The register and ZORGNRL for one operation: the object's own when open,
  // else opened into reg and gen for the call.
  bool CallFiles(FileHandle* reg, FileHandle* gen);
  // Inserts the current entry on the register handle (nothing off line).
  bool Insert(int16_t reg);
  // Get-equal on key path 2 into out; the result keeps the status.
  bool ReadByKey(int16_t reg, int32_t key, TagCheckRegister* out);
  // Opens one source file unless it is open already.
  bool SourceOpen(int fileNumber, FileHandle* file);
  // An open that gets one more try; only status 0 counts.
  bool OpenAgain(int fileNumber, FileHandle* file);
  // The register for a pass: *opened tells whether this call opened it.
  bool RegisterForPass(bool* opened);
  // The entry writing step: the current entry replaces the one under the
  // 4-byte key at key (or is inserted); the key then holds its key.
  bool WriteEntry(void* key);
  // The verification (or undo) of one source file's entries.
  bool SourcePass(const checkreg::RegisterSource& source, bool verify);
  bool RunPasses(bool verify);
  // The on-save update of the transaction of the given header.
  bool SaveUpdate(const checkreg::SaveForm& form, const void* given);
  // Status 'O', or 'C' once after StatusClearedOn.
  void TakeStatus();
  // Update (3) and get-next (6) with one more try after a failure; the
  // second try also succeeds with 9.
  bool UpdateAgain(int16_t handle, void* record, int size);
  bool NextAgain(int16_t handle, void* key, void* record, int size);

  TagCheckRegister reg_;
  int32_t purgeDate_ = 0;
  char purgeAcct_[11] = {};
  SharedOnCopy<FileHandle> regFile_;
  SharedOnCopy<FileHandle> genFile_;
  SharedOnCopy<FileHandle> hdrFile_;
  SharedOnCopy<FileHandle> dtlFile_;
  int16_t acctGiven_ = 0;  // the caller's accounts for the next on-save update
  // The posting's, for the next on-save update (PostingGiven).
  const AcctPostBatch* postedAccounts_ = nullptr;
  const TagGLHeader* postedHeader_ = nullptr;
  const std::vector<TagLedgerDetail>* postedLines_ = nullptr;
  const std::vector<uint32_t>* postedPositions_ = nullptr;
  std::vector<int32_t>* postedKeys_ = nullptr;
  int16_t result_ = 0;
  bool clearedDefault_ = false;
  bool onLine_ = false;
  uint32_t purgeCount_ = 0;
};
