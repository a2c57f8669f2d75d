// The on-line general-ledger updater. When the company keeps its ledger on
// line ("0System" option 26), every saved cash transaction, billing or
// purchasing document and receivables or payables transaction gets its GL
// transaction (header in ZORGLTH, lines in ZORGLTD) at once, and the new GL
// key is stored in the source header on file. With the option off every
// update method returns true and writes nothing.
//
// A GL transaction is written whole or not at all: the header, its lines and
// the source header's new key go in one record-manager transaction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"

struct TagTax;        // tax-code record of ZORTXTB
struct TranKindDesc;  // a kind of saved transaction (posting/trankind.h)

// Own error codes (GetError), one kind of failure each: an account problem
// (1000), a write that failed (1002, 1004, 1005, 1009), a file or record that
// is not there (1006, 1007), a posted transaction (1008), lines that do not
// balance (1010). Beside the account text of 1000, the error text says what
// failed in words.
inline constexpr int kGLErrAccount = 1000;      // account missing, a heading account, or a party's blank account
inline constexpr int kGLErrLineList = 1001;     // the line could not be kept
inline constexpr int kGLErrLineWrite = 1002;    // a line could not be inserted
inline constexpr int kGLErrNumber = 1003;       // no next number from the journal
inline constexpr int kGLErrHeaderWrite = 1004;  // the header could not be inserted, or the whole not committed
inline constexpr int kGLErrRemove = 1005;       // the old GL transaction could not be removed
inline constexpr int kGLErrFileOpen = 1006;     // a file could not be opened (last file; operation -100)
inline constexpr int kGLErrRecord = 1007;       // a record needed is not on file or unreadable (last file)
inline constexpr int kGLErrPosted = 1008;       // the GL transaction is posted: never replaced nor removed
inline constexpr int kGLErrSourceWrite = 1009;  // the source header could not take its new GL key
inline constexpr int kGLErrUnbalanced = 1010;   // the source's lines do not come to its amount

// "0System" option that keeps the ledger on line.
inline constexpr int kSysOptOnlineGL = 26;

// Slots of the updater's file set.
inline constexpr int kGLSetSlots = 30;
enum GLSetSlot : int {
  kGLSlotHeader = 0,   // ZORGLTH
  kGLSlotLines = 1,    // ZORGLTD
  kGLSlotJournal = 2,  // ZORGLJL
  kGLSlotAccount = 3,  // ZORACCT
  kGLSlotTax = 4,      // ZORTXTB
  kGLSlotProduct = 5,  // ZORPROD
  kGLSlotService = 6,  // ZORSERV
  kGLSlotBiCodes = 7,  // ZORBICD
  kGLSlotGnrl = 8,     // ZORGNRL
  kGLSlotPoCodes = 9,  // ZORPOCD
};

inline constexpr int kCustVendBufferSize = kCustVendRecordSize;
inline constexpr int kDocTotalSlots = 10;
inline constexpr int kGLErrorTextSize = 256;
inline constexpr int kGLDisplayErrorSize = 1024;

// A one-byte flag.
class CQVBool {
 public:
  CQVBool() = default;
  ~CQVBool() = default;
  CQVBool(const CQVBool&) = default;
  CQVBool& operator=(const CQVBool&) = default;
  void On() { flag_ = true; }
  void Off() { flag_ = false; }
  bool Get() const { return flag_; }
  // Stores the value only while the flag is off: the first true sticks.
  void AssertIt(bool value) {
    if (!flag_) flag_ = value;
  }

 private:
  bool flag_ = false;
};

// Keeps a handle's record position, key path and lock default, to give them
// back after a look elsewhere in the same file.
class CBtrPos {
 public:
  CBtrPos() = default;
  explicit CBtrPos(int16_t handle) : handle_(handle) {}
  ~CBtrPos() = default;
  CBtrPos(const CBtrPos&) = default;
  CBtrPos& operator=(const CBtrPos&) = default;

  void Init() { *this = CBtrPos(); }
  int16_t Hdl() const { return handle_; }
  void SetHdl(int16_t handle) { handle_ = handle; }
  // Stores the current position (and its status), key path and lock default;
  // true when the position was stored.
  bool Save();
  // The same, then keyPath becomes the handle's key path.
  bool Save(int keyPath);
  // The saved key path again, and the saved record current again when its
  // position had been stored. True.
  bool Restore();

 private:
  uint32_t position_ = 0;
  int16_t status_ = 0;
  int32_t keyPath_ = 0;
  int32_t lockDefault_ = 0;
  int16_t handle_ = 0;
  bool saved_ = false;
};

// Source part of billing and purchasing documents.
class CBaseGLBiPo {
 public:
  CBaseGLBiPo();
  explicit CBaseGLBiPo(int msg);
  ~CBaseGLBiPo() = default;
  CBaseGLBiPo(const CBaseGLBiPo&) = default;
  CBaseGLBiPo& operator=(const CBaseGLBiPo&) = default;

  void SetHeader(const TagBiPoHeader* header);
  TagBiPoHeader* GetHdrPtr() { return &header_; }
  void SetType(int kind) { kind_ = kind; }
  int GetType() const { return kind_; }
  // 0 billing ("BI"), 1 purchasing ("PO"); sets the journal code too.
  void SetMsg(int msg);
  int GetMsg() const { return msg_; }
  // Null: "BI" for message 0, else "PO"; otherwise the first 6 characters.
  void SetJrnl(const char* code);
  char* GetJrnlCode() { return journal_; }
  char* GetCustVendBuffer() { return custVend_; }

 private:
  TagBiPoHeader header_{};
  char custVend_[kCustVendBufferSize]{};
  int32_t kind_ = 0;
  int32_t msg_ = 0;
  char journal_[kJournalCodeSize]{};
};

// Source part of receivables and payables transactions.
class CBaseGLArAp {
 public:
  CBaseGLArAp();
  explicit CBaseGLArAp(int msg);
  ~CBaseGLArAp() = default;
  CBaseGLArAp(const CBaseGLArAp&) = default;
  CBaseGLArAp& operator=(const CBaseGLArAp&) = default;

  void SetHeader(const TagRecPayHeader* header);
  TagRecPayHeader* GetHdrPtr() { return &header_; }
  void SetType(int kind) { kind_ = kind; }
  int GetType() const { return kind_; }
  // 0 receivables ("AR"), 1 payables ("AP"); sets the journal code too.
  void SetMsg(int msg);
  int GetMsg() const { return msg_; }
  // "AR" for message 0, else "AP".
  void SetJrnl();
  char* GetJrnlCode() { return journal_; }
  char* GetCustVendBuffer() { return custVend_; }

 private:
  TagRecPayHeader header_{};
  char custVend_[kCustVendBufferSize]{};
  int32_t kind_ = 0;
  int32_t msg_ = 0;
  char journal_[kJournalCodeSize]{};
};

// Ten accumulating lines of a document's amounts by role (account at 20,
// side at 56, ' ' when empty, amount at 57).
struct DocAcctTotals {
  TagLedgerDetail slot[kDocTotalSlots];
};

// What the update frame needs of a source: its files, the key that reads its
// header again, where the header keeps its GL key, and its builder.
struct GLUpdateSource {
  int hdrFile = 0;
  int dtlFile = 0;
  bool detailKeyPath0 = true;      // save the detail position with a switch to key path 0
  void* copy = nullptr;            // private copy of the source header
  int16_t copySize = 0;
  const void* key = nullptr;       // key 0 of the source header
  int keySize = 0;
  int glKeyOffset = 0;             // int32 GL key inside the copy
  std::function<void()> afterRead;                          // the copy was read
  std::function<void(const TagGLHeader&)> onReplace;         // an existing GL transaction was found
  std::function<bool()> build;                               // builds header and lines
  std::function<const char*()> journal;                      // the source part's journal code
  std::function<void()> afterBuild;                          // both ways out after the build
  // A build without a line books nothing: no GL transaction is written (an
  // old one is removed) and the source keeps no GL key.
  bool emptyBooksNothing = false;
  const char* what = "Transaction";  // the source and its number, as messages name them
  std::string number;
};

class CBaseGL {
 public:
  CBaseGL();
  CBaseGL(const CBaseGL& other);
  CBaseGL& operator=(const CBaseGL& other);
  virtual ~CBaseGL();

  // Files.
  bool OpenTables();
  bool OpenTables(int hdrFile, int dtlFile);
  bool OpenTables(int hdrFile, int dtlFile, int custFile, int vendFile);
  bool CloseTables();
  int16_t GetHandle(int slot) const;
  int16_t GLHdrHdl() const { return GetHandle(kGLSlotHeader); }
  int16_t GLDtlHdl() const { return GetHandle(kGLSlotLines); }
  int16_t GLJrnlHdl() const { return GetHandle(kGLSlotJournal); }
  int16_t AcctHdl() const { return GetHandle(kGLSlotAccount); }
  int16_t TaxHdl() const { return GetHandle(kGLSlotTax); }
  int16_t ProdHdl() const { return GetHandle(kGLSlotProduct); }
  int16_t ServHdl() const { return GetHandle(kGLSlotService); }
  int16_t CodesHdl() const { return GetHandle(kGLSlotBiCodes); }
  int16_t GnrlHdl() const { return GetHandle(kGLSlotGnrl); }
  // -1 when the file is not open.
  int16_t HdrHdl() const { return HandleOrNone(hdr_); }
  int16_t DtlHdl() const { return HandleOrNone(dtl_); }
  int16_t CustHdl() const { return HandleOrNone(cust_); }
  int16_t VendHdl() const { return HandleOrNone(vend_); }
  int16_t CVHdl() const {
    return cvFile_ == kCustomerFile ? CustHdl() : cvFile_ == kVendorFile ? VendHdl() : int16_t(-1);
  }
  int16_t CVFile() const { return static_cast<int16_t>(cvFile_); }
  int CustId() const { return kCustomerFile; }
  int VendId() const { return kVendorFile; }
  int GetHdrTblId() const { return hdrFile_; }

  // Batch, header and lines.
  bool BeginTran();
  bool EndTran();
  bool AbortTran() { return true; }
  bool Committ(bool newNumber);
  bool InitHeader();
  bool InitDetail();
  bool ValidHeader() { return true; }
  bool ValidDetail();
  bool InsertHeader();
  bool InsertHeader(const TagGLHeader* header);
  bool InsertDetail();
  bool InsertDetail(const TagLedgerDetail* line);
  bool UpdateTotal();
  bool WriteHeader(bool newNumber);
  bool WriteHeaderUpdate();
  bool WriteDetail();
  int NextLine();
  void SetJrnlCode(const char* code);
  void SetTranNo(const char* number);
  void SetReference(const char* reference);
  void SetTranDate(int32_t date);
  void SetReverse(char flag);
  void SetDetailAcct(const char* account);
  void SetDetailDesc(const char* description);
  void SetDtlDbcr(char side);
  void SetDetailAmt(double amount);
  char* GetJrnl() { return header_.journalCode; }
  char* GetTran() { return header_.transNumber; }
  TagLedgerDetail* GetDtlPtr() { return &line_; }
  TagGLHeader* GetHdrPtr() { return &header_; }
  int32_t GetTranKey() const { return header_.tranKey; }
  bool ReadGLHeader(int32_t key, TagGLHeader& out);
  // The batch's lines, in order.
  const std::vector<TagLedgerDetail>& GetLines() const { return lines_; }

  // Switches, state and messages.
  bool SetOnLine();
  void SetOnLine(bool on) { onLine_ = on; }
  // For an object kept across postings: its state as a new object's, the
  // files left open (LetGo) and the on-line switch read again through its
  // own files.
  void Restart();
  // Every lock its files hold let go and their key paths and lock biases as
  // opened, as closing them would leave things.
  void LetGo();
  bool IsOnLine() const { return onLine_; }
  void SetVerify(bool on) { verify_ = on; }
  bool IsVerify() const { return verify_; }
  // The kind of source a verification's walk is on (null outside the
  // walks): a source the walk met that is posted or removed when the update
  // reads it again under its lock gets no GL transaction.
  void WalkKindSet(const TranKindDesc* kind) { walkKind_ = kind; }
  void SetPostRef(const char* reference);
  char* GetPostRef() { return postRef_; }
  bool PostRefEmpty() const;
  int16_t GetResult() const { return result_; }
  int GetError() const { return error_; }
  const char* GetErrorStr() const { return errorText_; }
  int GetLastFile() const { return lastFile_; }
  int GetLastOp() const { return lastOp_; }
  CBaseGLBiPo* GetBiPoPtr() { return &biPo_; }
  CBaseGLArAp* GetArApPtr() { return &arAp_; }
  DocAcctTotals* GetDocTotals() { return &docTotals_; }
  InterfacePref* GetInterface() { return &interface_; }
  bool CompareJrnl(const char* code, const char* name);
  bool IsPosJrnl(const char* code) { return CompareJrnl(code, "POS"); }
  bool IsOeJrnl(const char* code) { return CompareJrnl(code, "OE"); }
  // Composes the error text of the last failure; shows it unless show is off
  // (out, when given, receives it: kGLDisplayErrorSize bytes).
  void DisplayError(const char* number, char* out = nullptr, bool show = true);
  void DisplayError(const TagCashHeader& h);
  // Error 1000 for a customer or vendor on file whose own account is blank,
  // shown as DisplayError shows it for transaction journal, number (either
  // may be empty): for the screens that refuse such a party before they
  // write anything.
  static void ShowBlankPartyAccount(bool customer, const char* code, const char* journal, const char* number);
  void DisplayError(const TagBiPoHeader& h);
  void DisplayError(const TagRecPayHeader& h);

  // Cash transactions.
  bool UpdateFromCashTran(TagCashHeader& h);
  bool CashTransaction(TagCashHeader& h);
  bool CashInitGLHeader(TagCashHeader& h);
  bool CashCreateDetail(TagCashHeader& h);
  bool Balanced(const TagCashHeader& h);  // the built lines of a distribution balance (refused, named, when not)

  // Receivables and payables transactions.
  bool UpdateFromArTran(TagRecPayHeader& h);
  bool UpdateFromApTran(TagRecPayHeader& h);
  bool UpdateFromArApTran(TagRecPayHeader& h, int msg, int hdrFile, int dtlFile);
  bool ArApTransaction(TagRecPayHeader& h);
  bool RPInitGLHeader(const char* number, int32_t date);
  bool RPDetail();

  // Billing and purchasing documents.
  bool UpdateFromBiTran(TagBiPoHeader& h);
  bool UpdateFromPoTran(TagBiPoHeader& h);
  bool UpdateFromBiPoTran(TagBiPoHeader& h, int msg, int hdrFile, int dtlFile);
  bool BiPoTransaction(TagBiPoHeader& h);
  bool BiPoInitGLHeader(const char* number, int32_t date);
  bool BiPoDetail();
  bool InsertGLProductDetail(double cost, char* const salesAccount, char* const costAccount, TagBiPoDetail* line);
  bool InsertGLServiceDetail(TagAccount* account, TagBiPoDetail* line);
  bool InsertGLCodeDetail(TagAccount* account, TagBiPoDetail* line);
  bool InsertGLTaxDetail(char letter, TagTax* tax, TagBiPoHeaderTax* block);
  bool InsertGLAccountTotals(TagBiPoHeader* h);

  // Removal, replacement, verification and undo.
  bool DeleteTran(const char* journal, const char* number, int op);
  bool DeleteTran(int32_t key);
  bool DeleteTran(TagCashHeader& h);
  bool DeleteTran(TagBiPoHeader& h);
  bool DeleteTran(TagRecPayHeader& h);
  bool UpdateTran(const char* journal, const char* number);
  bool Verify();
  bool VerifyWithCashTran();
  bool VerifyWithBiPoTran(int hdrFile);
  bool VerifyWithArApTran(int hdrFile);
  bool Undo();
  bool UndoWithCashTran();
  bool UndoWithBiPoTran(int hdrFile);
  bool UndoWithArApTran(int hdrFile);

 protected:
  // The steps every UpdateFrom... method shares: open, lock and re-read the
  // source header, build, write the GL transaction and store its key in the
  // source header, all in one record-manager transaction.
  bool UpdateFrame(GLUpdateSource& source);
  bool OpenSource(int fileNumber, FileHandle* file);
  void SetError(int error, int file = 0, int op = 0);
  // Error 1006 for a file that did not open with status.
  void SetOpenError(int file, int status);
  // Error 1007 for the record what (e.g. "Product") keyed key that a get-equal
  // on file did not find or could not read.
  void SetRecordError(int file, const char* what, const char* key, int status);
  // Error 1000 for a customer or vendor on file whose own account is blank:
  // the text names the party. False.
  bool RefuseBlankPartyAccount(bool customer, const char* code);
  // Error 1008 for the posted GL transaction journal, number.
  void SetPostedError(const char* journal, const char* number);
  // The error text of a GL transaction that could not be read or removed:
  // what failed (e.g. "could not be removed") and the status.
  void SetRemoveText(const char* journal, const char* number, const char* what, int status);
  // Deletes a GL transaction's lines and header inside the open record-manager
  // transaction; a posted one is refused (1008) and nothing is touched.
  bool RemoveGLTran(const char* journal, const char* number);

 private:
  // An insert's (or the transaction's) status: anything but 0 is kept in the
  // result and named as error on file.
  bool Written(int st, int error, int file);
  static int16_t HandleOrNone(const FileHandle& file) { return file.IsOpen() ? file.get() : int16_t(-1); }
  // Removes the GL transaction of source header h of kind k (open on handle)
  // and clears its GL key; file is the one reports name.
  template <class Header>
  bool DeleteSource(Header& h, const TranKindDesc& k, int16_t handle, int file);
  // Puts the kind and number of the source header before the error text.
  void NameFailedSource(const TranKindDesc& k, const void* header);

  // Each open handle's key path and lock bias as it was opened.
  struct OpenDefaults {
    int16_t handle, keyPath, lockBias;
  };
  void DefaultsRecord(int16_t handle);
  std::vector<OpenDefaults> openDefaults_;

  // A copy works on its original's files and never closes them.
  SharedOnCopy<FileSet> set_;  // slots kGLSlot...
  SharedOnCopy<FileHandle> hdr_;
  SharedOnCopy<FileHandle> dtl_;
  SharedOnCopy<FileHandle> cust_;
  SharedOnCopy<FileHandle> vend_;
  int32_t cvFile_ = 0;
  int32_t hdrFile_ = 0;
  int16_t result_ = 0;
  int32_t nextLine_ = 1;
  CQVBool batch_;
  char errorText_[kGLErrorTextSize]{};
  bool partyAccountBlank_ = false;  // error 1000: errorText_ names a party, not an account
  int32_t error_ = 0;
  int32_t lastFile_ = 0;
  int32_t lastOp_ = 0;
  bool onLine_ = false;
  char postRef_[11]{};
  bool verify_ = false;
  const TranKindDesc* walkKind_ = nullptr;
  TagGLHeader header_{};
  TagLedgerDetail line_{};
  std::vector<TagLedgerDetail> lines_;
  DocAcctTotals docTotals_{};
  InterfacePref interface_{};
  CBaseGLBiPo biPo_;
  CBaseGLArAp arAp_;
};

// Line builders shared with cash posting.
int CashGLHeaderInit(const char* reference, int32_t date, TagGLHeader* out);
// 1 when a line was built; 0 for a zero amount (the line is left cleared).
int GLLineBuild(char side, const char* account, const char* description, double amount,
                            TagLedgerDetail* out, const TagGLHeader* header);
int CashControlLine(const char* description, const InterfacePref* interface, TagLedgerDetail* out,
                                const TagGLHeader* header, const TagCashHeader* cash, int16_t custHandle,
                                int16_t vendHandle);
int CashDiscountLine(const char* description, const InterfacePref* interface, TagLedgerDetail* out,
                                 const TagGLHeader* header, const TagCashHeader* cash);
// 1 when the party is on file: its own receivables/payables account is copied
// into account (11 bytes), blank or not; else 0.
int CashCustVendAcct(char* account, const TagCashHeader* cash, int16_t handle);
// "first-second": the first text normalised and cut to 13 characters, a
// hyphen, the second normalised; at most size - 1 characters.
void GLLineDescription(char* out, size_t size, const char* first, const char* second);
