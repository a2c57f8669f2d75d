// The customer and vendor screen: one implementation over ZORCUST (22) and
// ZORVEND (66), the record presets and field tables it shows the record
// with, the save, delete and purge rules, and the vendor's 1099 totals.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/udfvalues.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "panelkit/panelkit.h"
#include "records/custvend_record.h"
#include "records/interfacepref_record.h"
#include "records/vendpmt_record.h"

class UdfLabels;

// Rights (customer / vendor).
inline constexpr int kRightAddCustomer = 17, kRightAddVendor = 18;
inline constexpr int kRightChangeCustomer = 206, kRightChangeVendor = 208;
inline constexpr int kRightDeleteCustomer = 207, kRightDeleteVendor = 209;
inline constexpr int kRightCustomerInactive = 227, kRightVendorInactive = 228;
inline constexpr int kRightPurgeCustVend = 231;

inline constexpr int kCmdEditCustomers = 121;
inline constexpr int kCmdEditVendors = 122;
// Commands the screen's keys start through the command runner.
inline constexpr int kCmdCVInvoices = 230;
inline constexpr int kCmdCVBackorders = 340;

// Messages; the vendor's number is the customer's + 2 where there are two.
// The texts these screens need where another screen already has the number
// carry a number of their own (77 -> 7701).
inline constexpr int kMsgCVInterfaceMissing = 9;
inline constexpr int kMsgCVAccountMissing = 27;
inline constexpr int kMsgCVDepartmentMissing = 29;
inline constexpr int kMsgCVCodeMissing = 31;  // 33 vendors
inline constexpr int kMsgCVTermsMissing = 41;
inline constexpr int kMsgCVTaxMissing = 43;
inline constexpr int kMsgCVAccountNotOnFile = 69;
inline constexpr int kMsgCVTermsNotOnFile = 7701;
inline constexpr int kMsgCVTaxNotOnFile = 7901;
inline constexpr int kMsgCVMessageNotOnFile = 81;
inline constexpr int kMsgCVHasBalance = 113;
inline constexpr int kMsgCVCashBalance = 125;   // no beginning balance for a cash party
inline constexpr int kMsgCVCashInvoice = 307;   // no invoice for a cash customer
inline constexpr int kMsgCVGroupAccount = 145;
inline constexpr int kMsgCVNotANumber = 487;  // the run-time's own text
inline constexpr int kMsgCVOpenItems = 529;        // 531 vendors
inline constexpr int kMsgCVHistoryQuestion = 1105;
inline constexpr int kMsgCVDeleteQuestion = 1107;  // 1109 vendors
inline constexpr int kMsgCVSalesPersonMissing = 1341;
inline constexpr int kMsgCV1099DeleteQuestion = 1557;
inline constexpr int kMsgCVSameAccounts = 1645;     // 1647 vendors
inline constexpr int kMsgCVControlOpenItems = 1683; // 1685 vendors
inline constexpr int kMsgCVShipViaMissing = 1719;
inline constexpr int kMsgCVMethodOpenItems = 1723;  // 1725 vendors
inline constexpr int kMsgCVControlDifference = 1789;  // 1791 vendors
inline constexpr int kMsgCVAmountTooLarge = 1807;
inline constexpr int kMsgCVPurgeQuestion = 18731;  // 18733 vendors
inline constexpr int kMsgCV1099Amounts = 1883;
inline constexpr int kMsgCVCodeNotPassable = 1899;  // a code the command string cannot carry

// Screen fields (customer / vendor where the kinds differ).
enum CustVendField : int {
  kCVFieldCode = 1, kCVFieldName = 2, kCVFieldInactive = 3, kCVFieldContact = 4, kCVFieldAddress1 = 5,
  kCVFieldAddress2 = 6, kCVFieldEmail = 7, kCVFieldCity = 8, kCVFieldState = 9, kCVFieldZip = 10,
  kCVFieldTaxId = 11, kCVFieldPhone = 12, kCVFieldPhone2 = 13, kCVFieldFax = 14, kCVFieldCountry = 15,
  kCVFieldMethod = 16,
  kCFieldDepartment = 17, kCFieldDefaultAcct = 18, kCFieldControlAcct = 19, kCFieldTax = 20, kCFieldTaxName = 21,
  kCFieldTerms = 22, kCFieldTermsName = 23, kCFieldMessage = 24, kCFieldPriceLevel = 25, kCFieldSalesPerson = 26,
  kCFieldShortCode = 27, kCFieldCreditLimit = 28, kCFieldRate = 29, kCFieldAmount = 30, kCFieldText = 31,
  kCFieldShipVia = 32,
  kVFieldDefaultAcct = 33, kVFieldControlAcct = 34, kVFieldSecondAcct = 35, kVFieldTax = 36, kVFieldTaxName = 37,
  kVFieldTerms = 38, kVFieldTermsName = 39, kVFieldCheckName = 40, kVField1099 = 41, kVFieldMessage = 42,
  kVFieldShortCode1 = 43, kVFieldShipVia = 44, kVFieldShortCode2 = 45, kVFieldCreditLimit = 46,
  kCVFieldUdfLabels = 47, kCVFieldUdfValues = 59,
  kCVFieldStartBalance = 71, kCVFieldNetChange = 72, kCVFieldBalance = 73, kCVFieldAvailable = 74,
  kCVFieldLastInvoiceDate = 75, kCVFieldLastInvoiceAmount = 76, kCVFieldLastPaymentDate = 77,
  kCVFieldLastPaymentAmount = 78,
};

// Each kind's fields and the record members they show; the other kind's
// fields are hidden there.
const FieldBindings& CustomerFieldTable();
const FieldBindings& VendorFieldTable();

// The saved copy of the record as last read or preset.
class CustVendRec {
 public:
  void Clear();
  void Assign(const TagCustVend& record) { record_ = record; }
  bool IsBalanceForward() const { return record_.balanceMethod == kBalanceForward; }
  bool IsOpenItem() const { return record_.balanceMethod == kBalanceOpenItem; }
  const TagCustVend& Get() const { return record_; }

 private:
  TagCustVend record_{};
};

// A new record: cleared, 'N', 'O', 'Y', 'N' at 117-120, a vendor's second
// account from "0Interface" slot 13, then what the defaults give. 0.
int CustVendPreset(TagCustVend* record, const TagCustVend* defaults, const InterfacePref* iface,
                               bool customer);
// What a record already begun takes of changed defaults: all that the
// preset takes of them but the fax number, the amount and the status.
ZORBASE_API void CustVendTakeDefaults(TagCustVend* record, const TagCustVend& defaults);
// The kind's part of "0Defaults" into the buffer: the record manager's
// status, without a message.
int CustVendDefaultsRead(int16_t gnrlHandle, TagCustVend* buffer, bool customer);

// The screen's state for one run: EditCustomer and EditVendor run one; tests
// drive one directly.
class CustVendScreen : public MaintFrame {
 public:
  // Handle slots of the file set; the screen's own file first.
  enum Slot : int { kSlotCV = 0, kSlotTerms, kSlotAcct, kSlotTax, kSlotMsgs, kSlotOpenItems, kSlotHistDetail,
                    kSlotHistSummary, kSlotSalesPerson, kSlotShipVia, kSlotGnrl };

  explicit CustVendScreen(bool customer);
  ~CustVendScreen() override;

  bool Customer() const { return customer_; }
  TagCustVend& Rec() { return *reinterpret_cast<TagCustVend*>(Record()); }
  const CustVendRec& Saved() const { return savedCopy_; }
  const TagCustVend& DefaultsRecord() const { return defaults_; }
  CKyUDFDCV& Udf() { return udf_; }
  int16_t Handle(int slot) const { return form.handles[slot]; }
  bool FieldProtected(int field) const;

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  int32_t DeleteChecks() override;
  int16_t DeleteRelated() override;
  void InitKeys() override;
  void MoreKeys() override;
  bool Prepare() override;
  void Opened() override;
  void Closing() override;

  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Save() override;
  int32_t Delete() override;
  bool PurgeKeeps() override;
  int16_t PurgeRelated() override;
  void PurgeDone() override;
  int32_t Start() override;

  // Record to fields and back: the bound members, and the balances, names
  // and user-defined values beside them (balances, dates, history and the
  // members no field shows pass through unchanged).
  void ToScreen();
  void FromScreen();

  // Field routines.
  int32_t FieldEnter();
  int32_t DefaultAcctExit();
  int32_t ControlAcctExit();
  int32_t SecondAcctExit();
  int32_t TaxExit();
  int32_t TermsExit();
  int32_t SalespersonExit();
  int32_t ShipViaExit();
  int32_t AmountExit();
  int32_t CreditShow();
  int32_t EditCodeKey();

  // Keys that open other work on the record (Shift+F3 ... Alt+T).
  int32_t HistoryKey();
  int32_t ShipToKey();
  int32_t BalanceKey();
  int32_t NotesKey();
  int32_t NoteNameKey();
  int32_t ChangeCodeKey();
  int32_t DialKey();
  int32_t DefaultsKey();
  int32_t Vend1099Key();
  int32_t MailMergeKey();
  int32_t BackordersKey();
  int32_t InvoiceKey();
  int32_t TransKey();
  // Alt+B, Alt+I and Alt+T follow the record shown.
  void BackordersEnable();
  void InvoiceEnable();
  void TransEnable();

  // Whether the record may be deleted (deleting) or kept inactive; the
  // refusal's message has been shown.
  bool Removable(bool deleting, bool ask = true);
  // 1 when an item of the code is in the open-item file, 0 when none, a
  // negative status when the file could not be read (shown).
  int OpenItemsExist(const char* code);
  // After a delete: the note file (asked unless purging); 0.
  int32_t AfterDelete(const TagCustVend& deleted, bool purging);

 private:
  int Msg(int customerMessage) const { return customer_ ? customerMessage : customerMessage + 2; }
  int F(int customerField, int vendorField) const { return customer_ ? customerField : vendorField; }
  int32_t DefaultAcctCheck(bool onSave);
  // The code in the field on file: read in its key form of width
  // characters (0: as typed).
  int32_t CodeCheck(int field, int slot, int file, int missing, int nameField, int width);
  int32_t MessageCheck();
  void ShowName(int nameField, int slot, const char* code);
  // The kind's part of "0Defaults" (else the blank preset) with the control
  // account of "0Interface".
  void LoadDefaults(int16_t gnrlHandle);
  void EnableKeys();
  std::string CodeField();
  void UdfFor(const char* code);
  // Deletes the rows of the code from the related files: 0 or the status.
  int16_t DeleteRowsOf(const TagCustVend& record);

  bool customer_;
  TagCustVend defaults_{};
  InterfacePref iface_{};
  CustVendRec savedCopy_;
  CKyUDFDCV udf_;
  // Each account field's text as it was when the cursor last came to one.
  std::string entryTexts_[3];
  int AccountIndex(int field) const;
  bool lacksInactiveRight_ = false;
  bool deleted_ = false;
  TagCustVend deletedRecord_{};
  std::vector<AutoFill*> lookups_;
  std::unique_ptr<UdfLabels> labels_;
};

// The key routines of the screen, on its form block.
int32_t CustVendHistoryKey(TagForm* form);
int32_t CustVendShipToKey(TagForm* form);
int32_t CustVendBalanceKey(TagForm* form);
int32_t CustVendNotesKey(TagForm* form);
int32_t CustVendNoteNameKey(TagForm* form);
int32_t CustVendChangeCodeKey(TagForm* form);
int32_t CustVendDialKey(TagForm* form);
int32_t CustVendDefaultsKey(TagForm* form);
int32_t CustVend1099Key(TagForm* form);
int32_t CustVendMailMergeKey(TagForm* form);
int32_t CustVendBackordersKey(TagForm* form);
int32_t CustVendInvoiceKey(TagForm* form);
int32_t CustVendTransKey(TagForm* form);
void CustVendBackordersEnable(TagForm* form);
void CustVendInvoiceEnable(TagForm* form);
void CustVendTransEnable(TagForm* form);

ZORBASE_API int32_t EditCustomer(TagLookUp* caller);
ZORBASE_API int32_t EditVendor(TagLookUp* caller);
// Commands 121 (customer non-zero) and 122: "cdno='code'" opens that record.
ZORBASE_API int32_t EditCustVendByParams(const char* params, uint8_t customer);

// The vendor's 1099 totals: 0 when none has a non-zero amount, 1 when one
// has (deleting: 1557 asked, Continue gives 0; else 1883 shown), -1 when
// ZORVPMT could not be read (shown).
int Vend1099Check(const TagCustVend* vendor, bool deleting);
// Every ZORVPMT row of the vendor, on the handle given (0: opened here):
// 0, or the failing status (shown).
int Vend1099Delete(const TagCustVend* vendor, int16_t handle = 0);

// The 1099 totals of one vendor per year; the vendor handle is positioned on
// the record. 27 after Esc, else the last key; 32 when it cannot start.
int32_t EditVendor1099(int16_t vendorHandle, TagCustVend* vendor);
