/*
 * Runs the customer and vendor screen: one class serves both kinds, with customer_ choosing files,
 * rights, messages, fields and keys. Prepare reads the interface accounts and defaults, Opened
 * attaches the type-ahead lookups, and Start and CodeExit set up the comparison copy and the
 * user-defined values for the record on the form. Field exits check a code or account when it is
 * left, and several pick lists and F8 run the same exits after filling a field. savedCopy_ and the
 * values in udf_ belong to the record shown, so the steps that bring in another record renew them
 * with it.
 */
#include "maint/custvend/custvend_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/udflabels.h"
#include "core/users.h"
#include "lookups/autolookup.h"
#include "lookups/flycustvend.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_udf_screen.h"
#include "maint/subform.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "maint/salesperson/salesperson_screen.h"
#include "settings/systemdate.h"
#include "records/account_record.h"
#include "records/msgcode_record.h"
#include "records/salesperson_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/acctnumber.h"

namespace {

// The order is fixed: a handle is taken by its place here, and ShowName counts on terms at 1 and
// tax at 3. The vendor list keeps the same places, so one slot number serves both kinds.
const int kCustomerFiles[] = {kCustomerFile, kTermsFile, kAcctFile, kTaxFile, kMessageCodeFile, kOIFileReceivables,
                              kCustHistoryFile, kCustHistorySummaryFile, kSalesPersonFile, kShipViaFile, kFileGnrl, 0};
const int kVendorFiles[] = {kVendorFile, kTermsFile, kAcctFile, kTaxFile, kMessageCodeFile, kOIFilePayables,
                            kVendHistoryFile, kVendHistorySummaryFile, kSalesPersonFile, kShipViaFile, kFileGnrl, 0};

constexpr int kEntityCustomer = 2, kEntityVendor = 3;
constexpr int kChoiceCash = 3;
constexpr double kAmountLimit = 999999999999.0;
constexpr char kTransactionsId[] = "CVTRANS";
// The lengths the codes are looked up with: the member's size less its last byte.
constexpr int kTaxWidth = sizeof(TagTax::code) - 1;
constexpr int kTermsWidth = sizeof(TermsRec::code) - 1;
constexpr int kMessageWidth = sizeof(MessageCodeRec::code) - 1;
constexpr int kShipViaWidth = sizeof(ShipViaRec::code) - 1;

// Each of these turns a method of the screen into a plain routine that the field table and the
// keys can hold.
constexpr PkRoutine FieldEnterRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::FieldEnter>;
constexpr PkRoutine DefaultAcctExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::DefaultAcctExit>;
constexpr PkRoutine ControlAcctExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::ControlAcctExit>;
constexpr PkRoutine SecondAcctExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::SecondAcctExit>;
constexpr PkRoutine TaxExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::TaxExit>;
constexpr PkRoutine TermsExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::TermsExit>;
constexpr PkRoutine SalespersonExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::SalespersonExit>;
constexpr PkRoutine ShipViaExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::ShipViaExit>;
constexpr PkRoutine AmountExitRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::AmountExit>;
constexpr PkRoutine CreditShowRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::CreditShow>;
constexpr PkRoutine EditCodeKeyRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::EditCodeKey>;
constexpr PkRoutine PurgeKeyRoutine = &ScreenRoutine<CustVendScreen, &CustVendScreen::Purge>;

constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kMethods[] = "\x01Open,Balance Forward,Cash";
constexpr char kLevels[] = "\x01None,A,B,C,D,E,F";
// The member's character of each choice above.
constexpr char kInactiveCodes[] = {kCustVendInactive, kCustVendActive, 0};
// Matched by place with the choices: Balance Forward is second and stores kBalanceForward. A
// choice added to one list needs its character at the same place in the other.
constexpr char kMethodCodes[] = {kBalanceOpenItem, kBalanceForward, kBalanceCash, 0};
// None stores N and the other levels their own letter, so the third choice stores B.
constexpr char kLevelCodes[] = "NABCDEF";

// Both kinds' fields in one table: help differs, and the other kind's fields
// are hidden and bound to nothing (several share a member with this kind's).
// The balances, dates and names are filled by the screen; the user-defined
// fields have no place on the window and carry the values between the record
// and the value file.
FieldBindings CustVendBindings(bool customer) {
  using K = FieldKind;
  using R = TagCustVend;
  auto help = [customer](int16_t c, int16_t v) { return int16_t(customer ? c : v); };
  // A field of the other kind keeps its number but loses its kind, member and dictionary number.
  // Left bound, the hidden kVFieldTax could write its empty text over the taxCode that kCFieldTax
  // has just given.
  auto kindOnly = [customer](bool customerField, FieldBinding b) {
    if (customerField == customer) return b;
    b.kind = K::kNone;
    b.member = {};
    b.dictField = 0;
    b.mode = kPkModeHidden;
    return b;
  };
  auto C = [&](const FieldBinding& b) { return kindOnly(true, b); };
  auto V = [&](const FieldBinding& b) { return kindOnly(false, b); };
  // Account fields keep their text on entry for their exit to compare with,
  // and are stored as account numbers are keyed.
  auto account = [](int n, FieldMember m, int16_t h, int dict, PkRoutine exit) {
    return FieldBind(n, K::kCode, m, "%-10sC", h).Dict(dict).OnExit(exit).OnEntry(FieldEnterRoutine);
  };
  // Codes of the code files are kept in their key form.
  auto code = [](int n, FieldMember m, int16_t h, int dict, PkRoutine exit = nullptr) {
    return FieldBind(n, K::kCode, m, "%-5sC", h).Dict(dict).OnExit(exit);
  };
  auto credit = [](int n, int16_t h) {
    return FieldBind(n, K::kAmount, FIELD_AT(R, creditLimit), "%12.2f", h, 0x90).Dict(21).OnExit(CreditShowRoutine);
  };
  auto shipVia = [](int n, int16_t h) {
    return FieldBind(n, K::kCode, FIELD_AT(R, shipViaCode), "%-15sC", h, 0x80).Dict(68).OnExit(ShipViaExitRoutine);
  };
  FieldBindings t = {
      FieldBind(kCVFieldCode, K::kCode, FIELD_AT(R, code), "%-10sC", help(45, 604), 0x80).Dict(1),
      FieldBind(kCVFieldName, K::kText, FIELD_AT(R, address.name), "%-40s", help(46, 605), 0x90).Dict(53),
      // An input field: the run-time shows a field of mode 1 only; the right
      // to change it protects it instead.
      FieldBind(kCVFieldInactive, K::kOption, FIELD_AT(R, activeFlag), "%-10sm", help(1274, 1275), 0x10)
          .Choices(kYesNo, kInactiveCodes)
          .Dict(69),
      FieldBind(kCVFieldContact, K::kText, FIELD_AT(R, address.contact), "%-40s", help(47, 606), 0x90).Dict(54),
      FieldBind(kCVFieldAddress1, K::kText, FIELD_AT(R, address.addressLine1), "%-40s", help(48, 607), 0x90).Dict(55),
      FieldBind(kCVFieldAddress2, K::kText, FIELD_AT(R, address.addressLine2), "%-40s", help(48, 607), 0x90).Dict(56),
      FieldBind(kCVFieldEmail, K::kText, FIELD_AT(R, address.email), "%-40s", help(571, 623), 0x90).Dict(64),
      FieldBind(kCVFieldCity, K::kText, FIELD_AT(R, address.city), "%-15s", help(1156, 1099), 0x90).Dict(58),
      FieldBind(kCVFieldState, K::kText, FIELD_AT(R, address.state), "%-3sC", help(1156, 1099), 0x90).Dict(59),
      FieldBind(kCVFieldZip, K::kText, FIELD_AT(R, address.zipCode), "ccccc-cccc", help(1156, 1099), 0x90).Dict(60),
      FieldBind(kCVFieldTaxId, K::kText, FIELD_AT(R, taxId), "%-13s", help(49, 608), 0x90).Dict(11),
      FieldBind(kCVFieldPhone, K::kText, FIELD_AT(R, address.phone), "(nnn) nnn-nnnn", help(50, 609), 0x90).Dict(61),
      FieldBind(kCVFieldPhone2, K::kText, FIELD_AT(R, address.phone2), "(nnn) nnn-nnnn", help(50, 609), 0x90)
          .Dict(62),
      FieldBind(kCVFieldFax, K::kText, FIELD_AT(R, address.fax), "(nnn) nnn-nnnn", help(50, 609), 0x90).Dict(63),
      FieldBind(kCVFieldCountry, K::kText, FIELD_AT(R, address.country), "%-13s", help(1157, 1100), 0x90).Dict(65),
      FieldBind(kCVFieldMethod, K::kOption, FIELD_AT(R, balanceMethod), "%-28sm", help(51, 610), 0x90)
          .Choices(kMethods, kMethodCodes, 1)
          .Dict(14),
      C(FieldBind(kCFieldDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5s", help(491, 631)).Dict(6)),
      C(account(kCFieldDefaultAcct, FIELD_AT(R, defaultAccount), help(453, 621), 5, DefaultAcctExitRoutine)),
      C(account(kCFieldControlAcct, FIELD_AT(R, controlAccount), help(1041, 1042), 67, ControlAcctExitRoutine)),
      C(code(kCFieldTax, FIELD_AT(R, taxCode), help(52, 611), 2, TaxExitRoutine)),
      C(FieldUnbound(kCFieldTaxName, "%-10s").Display()),
      C(code(kCFieldTerms, FIELD_AT(R, termsCode), help(53, 612), 3, TermsExitRoutine)),
      C(FieldUnbound(kCFieldTermsName, "%-17s").Display()),
      C(code(kCFieldMessage, FIELD_AT(R, messageCode), help(54, 613), 4)),
      C(FieldBind(kCFieldPriceLevel, K::kOption, FIELD_AT(R, priceLevel), "%-19sm", help(55, 632), 0x90)
            .Choices(kLevels, kLevelCodes, 1)
            .Dict(13)),
      C(code(kCFieldSalesPerson, FIELD_AT(R, salesPersonCode), 56, 7, SalespersonExitRoutine)),
      C(FieldBind(kCFieldShortCode, K::kCode, FIELD_AT(R, billingGroupCode), "%-5sC", 57, 0x90).Dict(10)),
      C(credit(kCFieldCreditLimit, help(58, 614))),
      C(FieldBind(kCFieldRate, K::kFloat, FIELD_AT(R, customerRate), "%6.3fu", 59, 0x90).Dict(18)),
      C(FieldBind(kCFieldAmount, K::kAmount, FIELD_AT(R, customerAmount), "%12.2f", 1253, 0x90)
            .Dict(72)
            .OnExit(AmountExitRoutine)),
      C(FieldBind(kCFieldText, K::kText, FIELD_AT(R, address.customerText), "%-5s", 591, 0x90).Dict(66)),
      C(shipVia(kCFieldShipVia, 1190)),
      V(account(kVFieldDefaultAcct, FIELD_AT(R, defaultAccount), help(453, 621), 5, DefaultAcctExitRoutine)),
      V(account(kVFieldControlAcct, FIELD_AT(R, controlAccount), 1042, 67, ControlAcctExitRoutine)),
      V(account(kVFieldSecondAcct, FIELD_AT(R, secondAccount), 1218, 70, SecondAcctExitRoutine)),
      V(code(kVFieldTax, FIELD_AT(R, taxCode), help(52, 611), 2, TaxExitRoutine)),
      V(FieldUnbound(kVFieldTaxName, "%-10s").Display()),
      V(code(kVFieldTerms, FIELD_AT(R, termsCode), help(53, 612), 3, TermsExitRoutine)),
      V(FieldUnbound(kVFieldTermsName, "%-17s").Display()),
      V(FieldBind(kVFieldCheckName, K::kText, FIELD_AT(R, checkName), "%-40s", 1243, 0x90).Dict(71)),
      V(FieldBind(kVField1099, K::kYesNo, FIELD_AT(R, vendor1099), "%-10sm", 62, 0x90).Choices(kYesNo).Dict(16)),
      V(code(kVFieldMessage, FIELD_AT(R, messageCode), help(54, 613), 4)),
      V(FieldBind(kVFieldShortCode1, K::kCode, FIELD_AT(R, territoryCode), "%-5s", 60, 0x90).Dict(8)),
      V(shipVia(kVFieldShipVia, 1191)),
      V(FieldBind(kVFieldShortCode2, K::kCode, FIELD_AT(R, vendorTypeCode), "%-5sC", 61, 0x90).Dict(9)),
      V(credit(kVFieldCreditLimit, help(58, 614))),
  };
  auto hidden = [](FieldBinding b) {
    b.mode = kPkModeHidden;
    return b;
  };
  const int16_t udfHelp = help(1172, 1173);
  // The field numbers must run on without gaps: labels up to kCVFieldUdfValues, then six texts,
  // four amounts, and dates up to kCVFieldStartBalance. A new constant between them would take the
  // mask of its neighbours.
  for (int n = kCVFieldUdfLabels; n < kCVFieldUdfValues; ++n) t.push_back(hidden(FieldUnbound(n, "%-30s", 1, 0x90)));
  for (int n = kCVFieldUdfValues; n < kCVFieldUdfValues + 6; ++n)
    t.push_back(hidden(FieldUnbound(n, "%-40s", udfHelp, 0x90)));
  for (int n = kCVFieldUdfValues + 6; n < kCVFieldUdfValues + 10; ++n)
    t.push_back(hidden(FieldUnbound(n, "%10.2f", udfHelp, 0x90)));
  for (int n = kCVFieldUdfValues + 10; n < kCVFieldStartBalance; ++n)
    t.push_back(hidden(FieldUnbound(n, "nn/nn/nnnn", udfHelp, 0x90)).OnExit(&DateFieldValid));
  // Display fields bound to no member: two take the date mask and the rest the amount mask.
  for (int n = kCVFieldStartBalance; n <= kCVFieldLastPaymentAmount; ++n) {
    const bool date = n == kCVFieldLastInvoiceDate || n == kCVFieldLastPaymentDate;
    t.push_back(FieldUnbound(n, date ? "nn/nn/nn" : "%12.2f", 1, 0).Display());
  }
  return t;
}

MaintFrame::Settings CustVendSettings(bool customer) {
  MaintFrame::Settings s;
  s.file = customer ? kCustomerFile : kVendorFile;
  s.fileList = customer ? kCustomerFiles : kVendorFiles;
  s.recordLength = kCustVendRecordSize;
  s.codeLength = 11;
  s.padCode = true;
  s.menuCommand = customer ? kCmdEditCustomers : kCmdEditVendors;
  s.menuRight = true;
  s.deleteRight = customer ? kRightDeleteCustomer : kRightDeleteVendor;
  s.addRight = customer ? kRightAddCustomer : kRightAddVendor;
  s.changeRight = customer ? kRightChangeCustomer : kRightChangeVendor;
  s.purgeRight = 0;  // bound by the screen
  s.purgeKey = kPkKeyAltU;
  // Tells the frame where the status character stands in a record that it handles as plain bytes.
  s.statusOffset = offsetof(TagCustVend, activeFlag);
  // A vendor's text stands two numbers after the customer's, here and in the two messages below.
  s.purgeQuestion = customer ? kMsgCVPurgeQuestion : kMsgCVPurgeQuestion + 2;
  s.deleteQuestion = customer ? kMsgCVDeleteQuestion : kMsgCVDeleteQuestion + 2;
  s.emptyCodeMessage = customer ? kMsgCVCodeMissing : kMsgCVCodeMissing + 2;
  s.entity = customer ? kEntityCustomer : kEntityVendor;
  s.colorsKind = 2;
  s.top = 1;
  s.left = 1;
  s.bottom = kPkLastWindowRow;
  s.right = 78;
  s.resource = customer ? "RSEditCustomer" : "RSEditVendor";
  s.bindings = customer ? &CustomerFieldTable() : &VendorFieldTable();
  return s;
}

// The parameter code2 goes into menuKey, while the entry's own code2 repeats code. Names and
// labels are copied into the entry, so the caller's strings need not outlive the call.
PkKeyEntry KeyEntry(int32_t code, const char* name, const char* label, const char* text2, int32_t code2,
                    uint8_t flag2 = 1) {
  PkKeyEntry e{};
  e.code = code;
  e.menuKey = code2;
  PkTextCopy(e.name, sizeof e.name, name);
  PkTextCopy(e.text1, sizeof e.text1, label);
  PkTextCopy(e.text2, sizeof e.text2, text2);
  e.code2 = code;
  e.flags[0] = 1;
  e.flags[1] = flag2;
  return e;
}

}  // namespace

CustVendScreen::CustVendScreen(bool customer)
    : MaintFrame(CustVendSettings(customer)),
      customer_(customer),
      udf_(customer ? kCustomerFile : kVendorFile),
      labels_(std::make_unique<UdfLabels>(customer ? kUDFCustomer : kUDFVendor)) {}

// Runs before the members are destroyed, while the labels and lookups can still be released.
CustVendScreen::~CustVendScreen() { Closing(); }

// Speaks for the inactive field alone, by the right that Start has looked up.
bool CustVendScreen::FieldProtected(int field) const {
  return field == kCVFieldInactive && lacksInactiveRight_;
}

// Fails when the interface accounts are not set or the value file does not open. A general file
// that cannot be opened or read is no hindrance: the fixed presets then stand in for the stored
// defaults.
bool CustVendScreen::Prepare() {
  const bool set = customer_ ? InterfaceAcctsSet(0, 1, 5, 6, 4, 0) : InterfaceAcctsSet(0, 2, 0);
  if (!set) return false;
  // "0Interface" and the defaults, once per run.
  int16_t handles[kFileSetSize] = {};
  iface_ = InterfacePref{};
  const bool gnrl = FilesOpen(handles, kFileGnrl, 0) == 0;
  if (gnrl) {
    PrefReadMode mode;
    mode.report = false;
    mode.reportMissingRecord = false;
    // A failed read may have filled part of the record, so it is emptied again before LoadDefaults
    // takes accounts from it.
    if (PrefRead(handles[0], &iface_, mode) != nx::kOk) iface_ = InterfacePref{};
  }
  // Stands before FilesClose, since it reads through the same handle; 0 tells it that there is
  // none.
  LoadDefaults(gnrl ? handles[0] : 0);
  if (gnrl) FilesClose(handles);
  if (!udf_.Open()) return false;
  labels_->Load();
  savedCopy_.Clear();
  return true;
}

// A new record always takes the kind's control account from "0Interface".
void CustVendScreen::LoadDefaults(int16_t gnrlHandle) {
  TagCustVend defaults{};
  if (gnrlHandle && CustVendDefaultsRead(gnrlHandle, &defaults, customer_) == nx::kOk) defaults_ = defaults;
  else CustVendPreset(&defaults_, nullptr, &iface_, customer_);
  // Comes last, so that it replaces the control account from either source above: place 1 for
  // customers, 2 for vendors. With an empty iface_ a new record starts without a control account,
  // and Collect refuses it until one is entered.
  std::memcpy(defaults_.controlAccount, iface_.accounts[customer_ ? 1 : 2], sizeof defaults_.controlAccount);
}

// Lays the presets over the frame's raw bytes, which must have room for a whole TagCustVend.
// defaults_ has to be loaded before, as Prepare and the defaults key do.
void CustVendScreen::Defaults(uint8_t* record) {
  CustVendPreset(reinterpret_cast<TagCustVend*>(record), &defaults_, &iface_, customer_);
}

void CustVendScreen::Show() { ToScreen(); }

// A record without a value row starts an empty set under its code, so the previous record's values
// do not stay on the form.
void CustVendScreen::UdfFor(const char* code) {
  if (!udf_.Find(code)) udf_.InitStruct(code);
}

// Puts the keys and their labels in the table; MoreKeys then binds or unbinds their routines by
// kind, right and caller.
void CustVendScreen::InitKeys() {
  PkKeyTable* keys = &form.keys;
  PkKeyClear(keys);
  const char shift[] = "\x18";
  auto shifted = [&](const char* key) { return std::string(shift) + key; };
  const PkKeyEntry own[] = {
      KeyEntry(kPkKeyShiftF3, shifted("F3").c_str(), "Historical", "Historical", kPkKeyF2),
      KeyEntry(kPkKeyShiftF5, shifted("F5").c_str(), "Ship Address", "Ship Address", kPkKeyF2),
      KeyEntry(kPkKeyF7, "F7", "Balance", "Balance", kPkKeyF2),
      KeyEntry(kPkKeyF3, "F3", "Notes", "Notes", 0),
      KeyEntry(kPkKeyShiftF4, shifted("F4").c_str(), "Edit Name", "Edit Name", kPkKeyF2),
      KeyEntry(kPkKeyShiftF6, shifted("F6").c_str(), "Change Code", "Change Code", kPkKeyF2),
      KeyEntry(kPkKeyF9, "F9", "Dial", "Dial", 0, 0),
      KeyEntry(kPkKeyShiftF9, shifted("F9").c_str(), "Defaults", "Defaults", kPkKeyF2),
      KeyEntry(kPkKeyShiftF7, shifted("F7").c_str(), "1099 Information", "1099 Information", kPkKeyF2),
      KeyEntry(kPkKeyShiftF8, shifted("F8").c_str(), "Mail Merge", "MailMerge", 0),
      KeyEntry(kPkKeyAltB, "AltB", "Backorders", "Backorders", kPkKeyF2),
      KeyEntry(kPkKeyAltU, "AltU", "Purge Inactive", "Purge Inactive", kPkKeyF2),
  };
  for (const PkKeyEntry& e : own) PkKeyAdd(keys, e);
  ScreenKeysInit(keys, 35, -1);
}

// Works on the entries made by InitKeys, so it has to come after it. AltT, and AltI for customers,
// are added here, entry and routine together.
void CustVendScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  const bool caller = Caller() != nullptr;
  PkKeyBind(keys, kPkKeyShiftF3, &CustVendHistoryKey);
  PkKeyEnable(keys, kPkKeyShiftF3, true);
  PkKeyBind(keys, kPkKeyShiftF6, &CustVendChangeCodeKey);
  PkKeyBind(keys, kPkKeyShiftF9, &CustVendDefaultsKey);
  PkKeyBind(keys, kPkKeyShiftF4, &CustVendNoteNameKey);
  PkKeyBind(keys, kPkKeyF3, &CustVendNotesKey);
  PkKeyBind(keys, kPkKeyF9, &CustVendDialKey);
  PkKeyBind(keys, kPkKeyShiftF8, &CustVendMailMergeKey);
  // The user-defined fields have no room on the form: a window of their own.
  UdfWindowKeyBind(keys, &CustVendUdfKey);
  // The caller's one record has no balances, addresses or 1099 totals to open.
  if (caller) {
    PkKeyUnbind(keys, kPkKeyF7);
    PkKeyUnbind(keys, kPkKeyShiftF5);
  } else {
    PkKeyBind(keys, kPkKeyF7, &CustVendBalanceKey);
    PkKeyBind(keys, kPkKeyShiftF5, &CustVendShipToKey);
  }
  if (customer_) {
    PkKeyUnbind(keys, kPkKeyShiftF7);
    PkKeyBind(keys, kPkKeyAltB, &CustVendBackordersKey);
    PkKeyAdd(keys, KeyEntry(kPkKeyAltT, "AltT", "Transactions", kTransactionsId, 0));
    PkKeyBind(keys, kPkKeyAltT, &CustVendTransKey);
    PkKeyAdd(keys, KeyEntry(kPkKeyAltI, "AltI", "Invoice", "Invoice", 0));
    PkKeyBind(keys, kPkKeyAltI, &CustVendInvoiceKey);
  } else {
    // A vendor has the 1099 key unless a caller opened the screen; Backorders and Invoice stay
    // with customers.
    if (caller) PkKeyUnbind(keys, kPkKeyShiftF7);
    else PkKeyBind(keys, kPkKeyShiftF7, &CustVend1099Key);
    PkKeyUnbind(keys, kPkKeyAltB);
    PkKeyAdd(keys, KeyEntry(kPkKeyAltT, "AltT", "Transactions", kTransactionsId, 0));
    PkKeyBind(keys, kPkKeyAltT, &CustVendTransKey);
  }
  ScreenKeyBind(keys, kPkKeyF8, EditCodeKeyRoutine);
  // The settings pass 0 as the purge right, so this is where the right decides, without a message,
  // whether AltU works.
  if (UserHasRight(kRightPurgeCustVend, 0, SignedOnUserId().c_str(), kRightNoMessage))
    PkKeyBind(keys, kPkKeyAltU, PurgeKeyRoutine);
  else
    PkKeyUnbind(keys, kPkKeyAltU);
}

// Needs the open files, as the lookups are made on their handles.
void CustVendScreen::Opened() {
  FieldTableEntry* f = Fields();
  // One type-ahead lookup per kind of code; the account lookup is shared.
  auto attach = [&](AutoFill* lookup, std::initializer_list<int> fields) {
    // lookups_ owns the object from here on, while the fields hold plain pointers to it; Closing
    // deletes it through this list.
    lookups_.push_back(lookup);
    // Walks the whole table, which number 0 ends, so the order of the fields does not matter.
    for (FieldTableEntry* e = f; e->number; ++e)
      for (int n : fields)
        if (e->number == n) e->lookup = lookup;
  };
  if (customer_) {
    attach(new AutoLookupCustomer(FileHandle()), {kCVFieldCode});
    attach(new AutoLookupSalesperson(Handle(kSlotSalesPerson)), {kCFieldSalesPerson});
    attach(new AutoLookupActiveAcct(Handle(kSlotAcct)), {kCFieldDefaultAcct, kCFieldControlAcct});
    attach(new AutoLookupTax(Handle(kSlotTax)), {kCFieldTax});
    attach(new AutoLookupTerms(Handle(kSlotTerms)), {kCFieldTerms});
    attach(new AutoLookupMessage(Handle(kSlotMsgs)), {kCFieldMessage});
    attach(new AutoLookupShipping(Handle(kSlotShipVia)), {kCFieldShipVia});
  } else {
    attach(new AutoLookupVendor(FileHandle()), {kCVFieldCode});
    attach(new AutoLookupActiveAcct(Handle(kSlotAcct)), {kVFieldDefaultAcct, kVFieldControlAcct, kVFieldSecondAcct});
    attach(new AutoLookupTax(Handle(kSlotTax)), {kVFieldTax});
    attach(new AutoLookupTerms(Handle(kSlotTerms)), {kVFieldTerms});
    attach(new AutoLookupMessage(Handle(kSlotMsgs)), {kVFieldMessage});
    attach(new AutoLookupShipping(Handle(kSlotShipVia)), {kVFieldShipVia});
  }
  // A caller's record is already there, with no code typed for CodeExit to load its values.
  if (Caller()) UdfFor(Rec().code);
}

// Has to bear a second run, since the destructor calls it too: once lookups_ is empty the rest is
// skipped, and nothing is deleted twice.
void CustVendScreen::Closing() {
  labels_->Release();
  if (lookups_.empty()) return;
  // The fields let go first, so none points at a lookup that the next loop has deleted.
  for (FieldTableEntry* e = Fields(); e && e->number; ++e) e->lookup = nullptr;
  for (AutoFill* l : lookups_) delete l;
  lookups_.clear();
  udf_.Close();
}

int32_t CustVendScreen::Start() {
  // With a caller, Opened has already loaded the record's values and they must not be emptied.
  if (!Caller()) udf_.InitStruct("");
  const int32_t r = MaintFrame::Start();
  // Looked up at the start of the form, without a message, and kept for FieldProtected.
  lacksInactiveRight_ =
      !UserHasRight(customer_ ? kRightCustomerInactive : kRightVendorInactive, 0, SignedOnUserId().c_str(), kRightNoMessage);
  PkFieldState(Fields(), kCVFieldInactive, lacksInactiveRight_ ? kPkStateProtected : kPkStateOpen);
  savedCopy_.Clear();
  // Keeps the record as it came, to compare with later; a new record has no stored form, so its
  // copy stays cleared.
  if (Caller() && !NewRecord()) savedCopy_.Assign(Rec());
  return r;
}

// Brings in what belongs to the code just typed. The frame's own exit runs first; when it refuses,
// or the code is empty, nothing further changes here.
int32_t CustVendScreen::CodeExit() {
  // Taken before the frame's exit, which can change the answer.
  const bool wasNew = NewRecord();
  const int32_t r = MaintFrame::CodeExit();
  if (r != kPkGoOn || PkFieldText(Fields(), kCVFieldCode).empty()) return r;
  if (!NewRecord()) {
    savedCopy_.Assign(Rec());
    UdfFor(Rec().code);
    ToScreen();
  } else if (!wasNew) {
    // The form has just turned to a new record, so its values start empty. When it was new already
    // this is skipped, and values typed for it survive leaving the code field again.
    savedCopy_.Assign(Rec());
    udf_.InitStruct(Rec().code);
  }
  // The frame marks a new record only after showing it; a record on file
  // had its keys set by its show.
  if (NewRecord()) EnableKeys();
  return r;
}

// A pick in the code field brings another record, so the copy, the user-defined values and the
// form are renewed as in CodeExit. Picks in other fields leave the record alone.
int32_t CustVendScreen::Lookup() {
  const int32_t r = MaintFrame::Lookup();
  if (r == kPkAccepted && PkFieldCurrent(&form) == kCVFieldCode) {
    savedCopy_.Assign(Rec());
    UdfFor(Rec().code);
    ToScreen();
  }
  return r;
}

// The list gets Record(), the form's own record, to put the chosen row in.
bool CustVendScreen::PickList(const char* text) {
  return customer_ ? FlyCustomers(text, 0, FileHandle(), Record(), 4, 5, 13, 'D', nullptr, 0)
                   : FlyVendors(text, 0, FileHandle(), Record(), 4, 5, 13, 'D', nullptr, 0);
}

// Opens the pick list that fits the field, starting from the text in it. A list left without a
// choice, or a field with no list, gives kPkStay and leaves the text as it was. Choices of terms,
// tax, control and second account then go through their exit check as if typed.
int32_t CustVendScreen::FieldLookup(int field) {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  auto take = [&](const char* code, size_t size) {
    PkFieldSet(f, field, FieldTextOf(code, size).c_str());
    PkFieldRedisplay(f, field);
  };
  if (field == F(kCFieldTerms, kVFieldTerms)) {
    TermsRec t{};
    if (!FlyTerms(text.c_str(), 0, Handle(kSlotTerms), &t, 4, 27, 13, 26, &EditTermsCode)) return kPkStay;
    take(t.code, sizeof t.code);
    return TermsExit() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (field == F(kCFieldTax, kVFieldTax)) {
    TagTax t{};
    if (!FlyTaxCodes(text.c_str(), 0, Handle(kSlotTax), &t, 4, 28, 13, 24, &EditTaxCode)) return kPkStay;
    take(t.code, sizeof t.code);
    return TaxExit() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (customer_ && field == kCFieldDepartment) {
    TagAccount a{};
    // Five characters and the closing zero: snprintf cuts a longer text, and the choice is taken
    // back from the same buffer.
    char dept[6] = {};
    std::snprintf(dept, sizeof dept, "%s", text.c_str());
    const uint8_t r = FlyAccountMask(dept, 1, Handle(kSlotAcct), &a, 6, 1, 10, 'A', &EditAccount);
    if (r == 0 || r == kPkStay) return kPkStay;
    take(dept, sizeof dept);
    return kPkAccepted;
  }
  if (field == F(kCFieldDefaultAcct, kVFieldDefaultAcct) || field == F(kCFieldControlAcct, kVFieldControlAcct) ||
      (!customer_ && field == kVFieldSecondAcct)) {
    TagAccount a{};
    if (!FlyAccounts(text.c_str(), 0, Handle(kSlotAcct), &a, 4, 13, 13, '6', &EditAccount, 1)) return kPkStay;
    take(a.accountNumber, sizeof a.accountNumber);
    if (field == F(kCFieldControlAcct, kVFieldControlAcct)) return ControlAcctExit() == kPkGoOn ? kPkAccepted : kPkStay;
    if (!customer_ && field == kVFieldSecondAcct) return SecondAcctExit() == kPkGoOn ? kPkAccepted : kPkStay;
    // A picked default account is accepted as it is; Collect checks it at the save.
    return kPkAccepted;
  }
  if (field == F(kCFieldMessage, kVFieldMessage)) {
    MessageCodeRec m{};
    if (!FlyMessages(text.c_str(), 0, Handle(kSlotMsgs), &m, 4, 13, 13, '6', &EditMsgCode)) return kPkStay;
    // The code stands in the first six bytes of the record.
    take(reinterpret_cast<const char*>(&m), 6);
    return kPkAccepted;
  }
  if (field == F(kCFieldShipVia, kVFieldShipVia)) {
    char rec[512] = {};
    if (!FlyShipVia(text.c_str(), 0, Handle(kSlotShipVia), rec, 5, 6, 13, 'C', &EditShipVia)) return kPkStay;
    take(rec, 16);
    return kPkAccepted;
  }
  if (customer_ && field == kCFieldSalesPerson) {
    SalesPersonRec s{};
    if (!FlySalesPersons(text.c_str(), 0, Handle(kSlotSalesPerson), &s, 4, 5, 13, 'D', &EditSalesPerson)) return kPkStay;
    take(reinterpret_cast<const char*>(&s), 6);
    return kPkAccepted;
  }
  return kPkStay;
}

// The place of an account field in entryTexts_, in the order FieldEnter fills it; whatever is not
// the default or control account counts as the second.
int CustVendScreen::AccountIndex(int field) const {
  if (field == F(kCFieldDefaultAcct, kVFieldDefaultAcct)) return 0;
  if (field == F(kCFieldControlAcct, kVFieldControlAcct)) return 1;
  return 2;
}

// The run-time may not have made the entered field current yet: every
// account field's text is kept, and each exit compares with its own.
int32_t CustVendScreen::FieldEnter() {
  // Same order as AccountIndex, and the two must change together. For customers the second account
  // is a hidden field that is read just the same.
  const int fields[] = {F(kCFieldDefaultAcct, kVFieldDefaultAcct), F(kCFieldControlAcct, kVFieldControlAcct),
                        kVFieldSecondAcct};
  for (int i = 0; i < 3; ++i) entryTexts_[i] = PkFieldText(Fields(), fields[i]);
  return kPkGoOn;
}

// With F10 as the last key the field is left unchecked here; Collect goes over the account in any
// case.
int32_t CustVendScreen::DefaultAcctExit() {
  if (form.lastKey == kPkKeyF10) return kPkGoOn;
  return DefaultAcctCheck(false);
}

// Empty passes, as the default account is optional. Text unchanged since FieldEnter passes without
// a read unless onSave is set, so the user can walk through an old record whose account would no
// longer be accepted.
int32_t CustVendScreen::DefaultAcctCheck(bool onSave) {
  const int field = F(kCFieldDefaultAcct, kVFieldDefaultAcct);
  const std::string text = PkFieldText(Fields(), field);
  if (text.empty() || (!onSave && text == entryTexts_[AccountIndex(field)])) return kPkGoOn;
  TagAccount a{};
  if (!AcctReadActive(Handle(kSlotAcct), text.c_str(), &a)) {
    MsgShow(kMsgCVAccountNotOnFile, 1);
    return kPkStay;
  }
  if (a.accountClass != kAcctClassDetail) {
    MsgShow(kMsgCVGroupAccount, 1);
    return kPkStay;
  }
  if (AcctUsedByCustVend(text.c_str(), &iface_)) return kPkStay;
  return kPkGoOn;
}

// The code comes first, as the open items are looked up by it. Unchanged text then passes without
// a read, so a record with open items can still be walked through.
int32_t CustVendScreen::ControlAcctExit() {
  FieldTableEntry* f = Fields();
  const int field = F(kCFieldControlAcct, kVFieldControlAcct);
  const std::string code = PkFieldText(f, kCVFieldCode);
  const std::string text = PkFieldText(f, field);
  if (code.empty()) {
    MsgShow(Msg(kMsgCVCodeMissing), 1);
    return kPkStay;
  }
  if (text.empty()) {
    MsgShow(kMsgCVAccountMissing, 1);
    return kPkStay;
  }
  const std::string before = entryTexts_[AccountIndex(field)];
  if (text == before) return kPkGoOn;
  // Any answer but 0 puts the old account back: a positive one with a message, a negative one
  // after OpenItemsExist has shown the failure. With 1100 kept at entry and 1200 typed, one open
  // item brings 1100 back.
  const int items = OpenItemsExist(code.c_str());
  if (items != 0) {
    if (items > 0) MsgShow(Msg(kMsgCVControlOpenItems), 1);
    PkFieldSet(f, field, before.c_str());
    PkFieldRedisplay(f, field);
    return kPkFilled;  // the old account shown again; the cursor stays
  }
  if (AcctIsDifference(text.c_str())) {
    MsgShow(Msg(kMsgCVControlDifference), 1);
    return kPkStay;
  }
  TagAccount a{};
  if (!AcctReadActive(Handle(kSlotAcct), text.c_str(), &a)) {
    MsgShow(kMsgCVAccountNotOnFile, 1);
    return kPkStay;
  }
  if (a.accountClass != kAcctClassDetail) {
    MsgShow(kMsgCVGroupAccount, 1);
    return kPkStay;
  }
  // The kind's own place is left out: customers ask about 2 and 3, vendors about 1 and 3. So the
  // account LoadDefaults gives a new customer, place 1 of iface_.accounts, is not refused for
  // standing there.
  const bool free = customer_ ? InterfaceAcctNotUsed(text.c_str(), 0, 2, 3, 0) : InterfaceAcctNotUsed(text.c_str(), 0, 1, 3, 0);
  return free ? kPkGoOn : kPkStay;
}

int32_t CustVendScreen::SecondAcctExit() {
  if (form.lastKey == kPkKeyF10) return kPkGoOn;
  bool accepted = false;
  int16_t status = 0;
  const std::string text = PkFieldText(Fields(), kVFieldSecondAcct);
  // An empty text is passed on as well, so whether the second account may be left empty is decided
  // by the validation.
  AcctEntryValidate(text.c_str(), &accepted, &status, Handle(kSlotAcct), &iface_, true, false, true);
  if (accepted) return kPkGoOn;
  PkFieldCursor(Fields(), kVFieldSecondAcct);
  return kPkCursorPlaced;
}

// The check behind the code fields' exits. An empty field passes, so a required code has to be
// refused in Collect. missing is the message for a code not on file, width the length it is looked
// up with, and nameField 0 means there is no name to show.
int32_t CustVendScreen::CodeCheck(int field, int slot, int file, int missing, int nameField, int width) {
  const std::string text = PkFieldText(Fields(), field);
  if (text.empty()) return kPkGoOn;
  // Just the status counts, so a record cut short by this buffer, kDataBufferLength, is as good as
  // a whole one.
  char rec[1024] = {};
  const int16_t st = CodeRead(Handle(slot), text, width, rec, sizeof rec);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    MsgShow(missing, 1);
    return kPkStay;
  }
  if (st != nx::kOk && st != nx::kDataBufferLength) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    return kPkStay;
  }
  if (nameField) {
    // Reads the code once more by slot, so a call with a name field must pass the slot of terms or
    // tax.
    ShowName(nameField, slot, text.c_str());
    PkFieldRedisplay(Fields(), nameField);
  }
  return kPkGoOn;
}

// Collect calls this as well as the field's exit, so it must not depend on the cursor standing in
// the field.
int32_t CustVendScreen::TaxExit() {
  return CodeCheck(F(kCFieldTax, kVFieldTax), kSlotTax, kTaxFile, kMsgCVTaxNotOnFile, F(kCFieldTaxName, kVFieldTaxName),
                   kTaxWidth);
}

int32_t CustVendScreen::TermsExit() {
  return CodeCheck(F(kCFieldTerms, kVFieldTerms), kSlotTerms, kTermsFile, kMsgCVTermsNotOnFile,
                   F(kCFieldTermsName, kVFieldTermsName), kTermsWidth);
}

int32_t CustVendScreen::MessageCheck() {
  return CodeCheck(F(kCFieldMessage, kVFieldMessage), kSlotMsgs, kMessageCodeFile, kMsgCVMessageNotOnFile, 0,
                   kMessageWidth);
}

// Preference 11 turns this check on; without it any text is accepted.
int32_t CustVendScreen::SalespersonExit() {
  if (!SysPrefIsYes(11)) return kPkGoOn;
  return CodeCheck(kCFieldSalesPerson, kSlotSalesPerson, kSalesPersonFile, kMsgCVSalesPersonMissing, 0,
                   kSalesPersonCodeChars);
}

int32_t CustVendScreen::ShipViaExit() {
  return CodeCheck(F(kCFieldShipVia, kVFieldShipVia), kSlotShipVia, kShipViaFile, kMsgCVShipViaMissing, 0,
                   kShipViaWidth);
}

int32_t CustVendScreen::AmountExit() {
  const std::string text = PkFieldText(Fields(), kCFieldAmount);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // 12.50 passes, with or without blanks after it; 12x stops the conversion at the x and is
  // refused, as is text with no number at all. An empty field passes as 0.
  if (!text.empty() && (end == text.c_str() || !PkTextIsBlank(end))) {
    MsgShow(kMsgCVNotANumber, 1);
    return kPkStay;
  }
  if (v > kAmountLimit) {
    MsgShow(kMsgCVAmountTooLarge, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

// Works from the fields and not the record, so a limit just typed counts before it is saved:
// 5000.00 less a balance of 1200.00 shows 3800.00. ToScreen calls it as well as the limit's exit.
int32_t CustVendScreen::CreditShow() {
  FieldTableEntry* f = Fields();
  PkFieldSetNumber(f, kCVFieldAvailable,
                   PkFieldNumber(f, F(kCFieldCreditLimit, kVFieldCreditLimit)) - PkFieldNumber(f, kCVFieldBalance));
  PkFieldRedisplay(f, kCVFieldAvailable);
  return kPkGoOn;
}

// F8 opens the screen of the code in the current field for a change.
int32_t CustVendScreen::EditCodeKey() {
  // The typed code is put into a fresh record for the other screen to start from. A return of
  // kPkKeyF10 takes the code back into the field, perhaps changed there; anything else leaves the
  // field as it was.
  FieldTableEntry* f = Fields();
  const int field = PkFieldCurrent(&form);
  const std::string text = PkFieldText(f, field);
  auto run = [&](int file, int length, int slot, void* record, LookupRoutine screen) {
    return FlyEditRow(screen, file, length, Handle(slot), record);
  };
  if (field == F(kCFieldDefaultAcct, kVFieldDefaultAcct) || field == F(kCFieldControlAcct, kVFieldControlAcct) ||
      (!customer_ && field == kVFieldSecondAcct)) {
    TagAccount a{};
    // The number goes in after AcctInitRecord, which sets up the whole record and could clear it.
    AcctInitRecord(&a);
    AcctNumberPut(a.accountNumber, text.c_str());
    if (run(kAcctFile, kAccountRecordSize, kSlotAcct, &a, &EditAccount) != kPkKeyF10) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(a.accountNumber, 10).c_str());
    PkFieldRedisplay(f, field);
    // The same checks as for typed text: a control account changed by way of F8 still meets the
    // open-item test.
    if (field == F(kCFieldControlAcct, kVFieldControlAcct)) return ControlAcctExit() == kPkGoOn ? kPkAccepted : kPkStay;
    if (!customer_ && field == kVFieldSecondAcct) return SecondAcctExit() == kPkGoOn ? kPkAccepted : kPkStay;
    return kPkAccepted;
  }
  if (field == F(kCFieldTax, kVFieldTax)) {
    TagTax t{};
    CodeKeyForm(t.code, text);
    if (run(kTaxFile, sizeof t, kSlotTax, &t, &EditTaxCode) != kPkKeyF10) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(t.code, sizeof t.code).c_str());
    return TaxExit() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (field == F(kCFieldTerms, kVFieldTerms)) {
    TermsRec t{};
    CodeKeyForm(t.code, text);
    if (run(kTermsFile, sizeof t, kSlotTerms, &t, &EditTermsCode) != kPkKeyF10) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(t.code, sizeof t.code).c_str());
    return TermsExit() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (customer_ && field == kCFieldSalesPerson) {
    SalesPersonRec s{};
    // Salesperson codes have a form of their own, where the other code files here use CodeKeyForm.
    SalesPersonCodeForm(s.code, text);
    if (run(kSalesPersonFile, sizeof s, kSlotSalesPerson, &s, &EditSalesPerson) != kPkKeyF10) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(s.code, sizeof s.code).c_str());
    return kPkAccepted;
  }
  if (field == F(kCFieldMessage, kVFieldMessage)) {
    MessageCodeRec m{};
    CodeKeyForm(m.code, text);
    if (run(kMessageCodeFile, sizeof m, kSlotMsgs, &m, &EditMsgCode) != kPkKeyF10) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(m.code, sizeof m.code).c_str());
    PkFieldRedisplay(f, field);
    return kPkAccepted;
  }
  return kPkStay;
}

// Built at the first call and kept for the rest of the run, so the pointer in the frame's settings
// stays good.
const FieldBindings& CustomerFieldTable() {
  static const FieldBindings table = CustVendBindings(true);
  return table;
}

const FieldBindings& VendorFieldTable() {
  static const FieldBindings table = CustVendBindings(false);
  return table;
}

// A caller narrows the keys, as MoreKeys shows, and has its record's values loaded in Opened;
// without one the user enters or picks the code.
int32_t EditCustomer(TagLookUp* caller) {
  CustVendScreen screen(true);
  return screen.Run(caller);
}

int32_t EditVendor(TagLookUp* caller) {
  CustVendScreen screen(false);
  return screen.Run(caller);
}

// Any customer value but 0 opens the customer side; params go to RunLaunch as they are.
int32_t EditCustVendByParams(const char* params, uint8_t customer) {
  CustVendScreen screen(customer != 0);
  return screen.RunLaunch(params);
}

