/*
 * Maintains service records on top of MaintFrame, which runs the screen and calls the overrides
 * here. Prepare opens the user-defined values and labels, Opened attaches the code lookup, and
 * Closing undoes both. The service record and its values, held in udf_, are separate: CodeExit,
 * Lookup and Show bring them to the screen together, Collect checks and gathers the service
 * fields, and SaveRelated stores the values. Deleting and purging share DeleteRowsOf for the
 * dependent rows and leave the note file until afterwards. The keys for history, notes and code
 * changes save the service first.
 */
#include "maint/service/service_screen.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "core/udflabels.h"
#include "core/users.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "maint/itemdescr/itemdescr_screen.h"
#include "maint/notename/notename_screen.h"
#include "maint/notes/notes.h"
#include "maint/product/product_init.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/prodhist.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "settings/systemdate.h"
#include "zormenu.h"
#include "records/acctnumber.h"

namespace {

constexpr ENTITY_TYPE kEntityServices = 5;
constexpr int kStatusField = 26;  // the status byte in the column dictionary
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kContinueCancel[] = "\x01 Continue,Cancel";

ServiceScreen* Of(TagForm* form) { return PkController<ServiceScreen>(form); }
// Key tables take plain functions, so each of these wrappers finds the screen through the form's
// controller and forwards to its method. A form without a controller stays where it is.
int32_t HistoryRoutine(TagForm* form) { return Of(form) ? Of(form)->HistoryKey() : kPkStay; }
int32_t NotesRoutine(TagForm* form) { return Of(form) ? Of(form)->NotesKey() : kPkStay; }
int32_t NoteNameRoutine(TagForm* form) { return Of(form) ? Of(form)->NoteNameKey() : kPkStay; }
int32_t ChangeCodeRoutine(TagForm* form) { return Of(form) ? Of(form)->ChangeCodeKey() : kPkStay; }
int32_t ItemDescriptionsRoutine(TagForm* form) { return Of(form) ? Of(form)->ItemDescriptionsKey() : kPkStay; }
int32_t DepartmentAccountRoutine(TagForm* form) { return Of(form) ? Of(form)->DepartmentAccountKey() : kPkStay; }
int32_t PurgeRoutine(TagForm* form) { return Of(form) ? Of(form)->Purge() : kPkStay; }
int32_t AccountHandler(TagLookUp* lookup) { return EditAccount(lookup); }

// A data buffer length status counts as success here, so DeleteRowsOf does not stop on it.
bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool Missing(int16_t st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

bool InTransactionCommand() {
  const SharedState* st = SharedStateGet();
  return st && st->inTransactionCommand != 0;
}

// Looks at slots 0 to 2. A service with figures in slot 3 alone counts as having no history, so
// DeleteCheck asks no question about it.
bool HasHistory(const ServiceRec& s) {
  for (int i = 0; i <= 2; ++i)
    if (!PkIsZero(s.historyAmounts[i]) || !PkIsZero(s.historyQuantities[i])) return true;
  return false;
}

// The length is bounded by the field, because a code that fills it has no terminating null.
std::string CodeOf(const ServiceRec& s) { return std::string(s.code, strnlen(s.code, sizeof s.code)); }

FieldBindings ServiceBindings() {
  using K = FieldKind;
  using R = ServiceRec;
  FieldBindings t = {
      FieldBind(kServFieldCode, K::kCode, FIELD_AT(R, code), "%-14sC", 102, 128).Dict(1),
      FieldBind(kServFieldDescription, K::kText, FIELD_AT(R, description), "%-30s", 103, 144).Dict(2),
      FieldBind(kServFieldInactive, K::kOption, FIELD_AT(R, activeFlag), "%-10sm", 1277, 16)
          .Choices(kYesNo, "IA")
          .Dict(kStatusField),
      FieldBind(kServFieldDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5s", 104).Dict(3),
      FieldBind(kServFieldTaxable, K::kYesNo, FIELD_AT(R, taxableFlag), "%-10sm", 105, 144).Choices(kYesNo).Dict(8),
      FieldBind(kServFieldSecondTotal, K::kYesNo, FIELD_AT(R, secondTotalFlag), "%-10sm", 979, 144)
          .Choices(kYesNo)
          .Dict(9),
      FieldBind(kServFieldSerial, K::kYesNo, FIELD_AT(R, serialFlag), "%-10sm", 980, 144).Choices(kYesNo).Dict(11),
      FieldBind(kServFieldUnit, K::kText, FIELD_AT(R, sellMeasure), "%-8s", 106, 144).Dict(4),
      FieldBind(kServFieldPrice, K::kAmount, FIELD_AT(R, retailPrice), "%11.4f", 108, 144).Dict(14),
      FieldBind(kServFieldUnits, K::kInt16, FIELD_AT(R, unitsCount), "%-4u", 107, 144).Dict(12),
      // Shown only: the documents keep the last sale.
      FieldUnbound(kServFieldLastSale, "nn/nn/nn", 1, 144).Display(),
  };
  // The labels of the numbers and dates are shorter: two to a row.
  for (int n = kServFieldUdfLabels; n < kServFieldUdfValues; ++n)
    t.push_back(FieldUnbound(n, n < kServFieldUdfLabels + 6 ? "%-30s" : "%-20s", 1, 144).Display());
  // Twelve values follow one another: six texts, four numbers and two dates. They are unbound
  // because they live outside ServiceRec; Show and SaveRelated move them through udf_, which
  // relies on this order of field numbers.
  for (int n = kServFieldUdfValues; n < kServFieldUdfValues + 6; ++n) t.push_back(FieldUnbound(n, "%-40s", 1175, 144));
  for (int n = kServFieldUdfValues + 6; n < kServFieldUdfValues + 10; ++n)
    t.push_back(FieldUnbound(n, "%10.2f", 1175, 144));
  for (int n = kServFieldUdfValues + 10; n < kServFieldUdfValues + 12; ++n)
    t.push_back(FieldUnbound(n, "nn/nn/nnnn", 1175, 144).OnExit(&DateFieldValid));
  return t;
}

// The zero ends the list. The checks and deletes below need these files open besides the service
// file: products for CodeExit, accounts for departments, assemblies for components and item
// details for descriptions.
const int kServiceFiles[] = {kServiceFile, kProductFile, kAcctFile, kAssemblyFile, kFileItemDetail, 0};

MaintFrame::Settings ServiceSettings() {
  MaintFrame::Settings s;
  s.file = kServiceFile;
  s.fileList = kServiceFiles;
  s.recordLength = kServiceRecordSize;
  s.codeLength = kItemCodeSize;
  s.padCode = true;
  s.menuCommand = kCmdServices;
  s.menuRight = true;
  s.deleteRight = kRightDeleteService;
  s.addRight = kRightAddService;
  s.changeRight = kRightChangeService;
  s.purgeRight = 0;  // bound by the screen
  s.purgeKey = kPkKeyAltU;
  s.statusOffset = offsetof(ServiceRec, activeFlag);
  s.purgeQuestion = kMsgServicePurgeQuestion;
  s.deleteQuestion = kMsgServiceDeleteQuestion;
  s.emptyCodeMessage = kMsgServiceCodeMissing;
  s.entity = kEntityServices;
  s.colorsKind = 2;
  s.top = 2;
  s.left = 1;
  s.bottom = 22;
  s.right = 78;
  s.resource = "RSEditService";
  s.bindings = &ServiceFieldTable();
  return s;
}

}  // namespace

void ServiceInitRecord(ServiceRec* record) {
  *record = ServiceRec{};
  record->taxableFlag = 'Y';
  record->secondTotalFlag = 'N';
  record->spareFlag = 'N';
  record->serialFlag = 'N';
  // One rather than zero, since Collect refuses a service with a units count of zero.
  record->unitsCount = 1;
}

ServiceScreen::ServiceScreen()
    : MaintFrame(ServiceSettings()), udf_(kServiceFile), labels_(std::make_unique<UdfLabels>(kUDFService)) {}

// Closing has to be called here: once this destructor is done, the base class can no longer reach
// this class's version.
ServiceScreen::~ServiceScreen() { Closing(); }

// Stops at the first step that fails, and the labels are loaded last, once the values file is
// open.
bool ServiceScreen::Prepare() {
  // The department base accounts of sales, cost of sales and returns.
  if (!InterfaceAcctsSet(0, 5, 6, 4, 0)) return false;
  if (!udf_.Open()) return false;
  labels_->Load();
  return true;
}

void ServiceScreen::Opened() {
  codeLookup_ = new AutoLookupService(FileHandle());
  // The table ends at an entry with number zero. The code field is the one that gets the lookup.
  for (FieldTableEntry* e = Fields(); e->number; ++e)
    if (e->number == kServFieldCode) e->lookup = codeLookup_;
  // A caller's record is already chosen, so its values are fetched now instead of waiting for the
  // code field to be left.
  if (Caller()) UdfFor(Service().code);
}

void ServiceScreen::Closing() {
  if (codeLookup_) {
    // The fields let go of the lookup before it is deleted, or they would keep a dangling pointer.
    // Setting codeLookup_ to null afterwards keeps a second Closing from deleting it twice.
    for (FieldTableEntry* e = Fields(); e && e->number; ++e) e->lookup = nullptr;
    delete codeLookup_;
    codeLookup_ = nullptr;
  }
  udf_.Close();
  labels_->Release();
}

void ServiceScreen::Defaults(uint8_t* record) { ServiceInitRecord(reinterpret_cast<ServiceRec*>(record)); }

// After this call udf_ holds either the stored values of the code or a fresh set for it, so values
// of the service shown before do not carry over.
void ServiceScreen::UdfFor(const char* code) {
  if (!udf_.Find(code)) udf_.InitStruct(code);
}

std::string ServiceScreen::CodeField() const {
  return PkFieldText(const_cast<ServiceScreen*>(this)->Fields(), kServFieldCode);
}

void ServiceScreen::Show() {
  FieldTableEntry* f = Fields();
  const ServiceRec& s = Service();
  ShowFields(f, ServiceFieldTable(), &s);
  // The last sale date is copied by hand because its field has no binding to the record.
  PkFieldSetDate(f, kServFieldLastSale, s.lastSaleDate);
  labels_->Show(&form, kServFieldUdfLabels);
  udf_.StructToScreen(&form, kServFieldUdfValues);
  PkFieldRedisplay(f, 0);
}

int32_t ServiceScreen::Start() {
  if (!Caller()) udf_.InitStruct("");
  const int32_t r = MaintFrame::Start();
  // The field states are set after the frame's Start, since they depend on the record and the new
  // flag as the frame leaves them.
  FieldTableEntry* f = Fields();
  // The units count is fixed once the service is on file.
  const bool onFile = Caller() && !NewRecord() && Service().code[0];
  PkFieldState(f, kServFieldUnits, onFile ? kPkStateProtected : kPkStateOpen);
  const bool inactiveRight =
      UserHasRight(kRightServiceInactive, 0, SignedOnUserId().c_str(), kRightNoMessage);
  PkFieldState(f, kServFieldInactive, inactiveRight ? kPkStateOpen : kPkStateProtected);
  return r;
}

// A code that is a product's cannot become a service: the field is emptied.
int32_t ServiceScreen::CodeExit() {
  FieldTableEntry* f = Fields();
  const std::string code = CodeField();
  if (!code.empty()) {
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, code);
    // The probe reads into a scratch record, so the record on the screen keeps its contents while
    // the code is tested.
    ServiceRec probe{};
    const int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key, &probe, sizeof probe);
    // Products are searched only when no service has the code. A found service, or any other
    // status, goes on to the frame's own handling.
    if (st == nx::kKeyNotFound) {
      TagProduct product{};
      if (ProductCodeExists(ProductHandle(), code.c_str(), &product) != 0) {
        PkFieldSet(f, kServFieldCode, "");
        PkFieldRedisplay(f, kServFieldCode);
        return kPkStay;
      }
    }
  }
  // Taken before the frame's CodeExit, which can change it. The comparison below clears the values
  // only when the record turns new; leaving the code field again on a record that was already new
  // keeps what was typed.
  const bool wasNew = NewRecord();
  const int32_t r = MaintFrame::CodeExit();
  if (r != kPkGoOn || code.empty()) return r;
  if (!NewRecord()) {
    UdfFor(Service().code);
    Show();
  } else if (!wasNew) {
    udf_.InitStruct(Service().code);
    udf_.StructToScreen(&form, kServFieldUdfValues);
  }
  // The units count can be typed for a new service and is locked as soon as an existing one is
  // loaded.
  PkFieldState(f, kServFieldUnits, NewRecord() ? kPkStateOpen : kPkStateProtected);
  PkFieldRedisplay(f, 0);
  return r;
}

int32_t ServiceScreen::Lookup() {
  const int32_t r = MaintFrame::Lookup();
  // An accepted pick on the code field is a service on file, so its values are loaded and the
  // units count is locked. A department pick is accepted too, but must not reload the record over
  // typed changes.
  if (r == kPkAccepted && PkFieldCurrent(&form) == kServFieldCode) {
    UdfFor(Service().code);
    Show();
    PkFieldState(Fields(), kServFieldUnits, kPkStateProtected);
  }
  return r;
}

bool ServiceScreen::PickList(const char* text) {
  return FlyServices(text, 0, FileHandle(), Record(), 4, 9, 13, 60, nullptr, 0);
}

int32_t ServiceScreen::FieldLookup(int field) {
  if (field != kServFieldDepartment) return kPkStay;
  FieldTableEntry* f = Fields();
  // The buffer is as large as the department in the record. It carries the typed mask into the
  // lookup and the chosen department back out.
  char dept[sizeof(ServiceRec::departmentCode)] = {};
  PkTextCopy(dept, sizeof dept, PkFieldText(f, field).c_str());
  if (!FlyAccountMask(dept, 0, AccountHandle(), &account_, 6, 1, 10, 65, &AccountHandler)) return kPkStay;
  PkFieldSet(f, field, FieldTextOf(dept, sizeof dept).c_str());
  PkFieldRedisplay(f, field);
  return kPkAccepted;
}

// Serves deletion as well as setting a service inactive, which Collect treats alike. History can
// be waved through by answering Continue, but a component of a bill of materials is refused
// outright.
bool ServiceScreen::DeleteCheck() {
  const ServiceRec& s = Service();
  const std::string code = CodeField();
  if (code.empty()) {
    MsgShow(kMsgServiceCodeMissing, 1);
    return false;
  }
  if (HasHistory(s)) {
    int choice = 1;
    if (MsgAsk(kMsgServiceHistoryQuestion, 1, &choice, kContinueCancel) != 0 || choice != 1) return false;
  }
  if (AssmComponentExists(code.c_str(), AssemblyHandle()) == 1) {
    MsgShow(kMsgServiceComponent, 1);
    return false;
  }
  return true;
}

// Rights were asked by the frame before these checks: a refusal writes nothing.
int32_t ServiceScreen::Collect() {
  FieldTableEntry* f = Fields();
  // Puts the cursor on the field at fault and returns the code to stop with. A message of 0 shows
  // no text.
  auto refuse = [&](int message, int field) {
    if (message) MsgShow(message, 1);
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  };
  // A department is required and checked against the accounts only in interface mode 'I'; in other
  // modes it is saved as typed.
  if (InterfaceModeGet() == 'I') {
    const std::string dept = PkFieldText(f, kServFieldDepartment);
    if (dept.empty()) return refuse(kMsgServiceDeptMissing, kServFieldDepartment);
    if (!DeptAcctCheck(AccountHandle(), dept.c_str(), &account_)) return refuse(0, kServFieldDepartment);
  }
  if (PkFieldNumber(f, kServFieldUnits) == 0) return refuse(kMsgServiceUnitsZero, kServFieldUnits);
  // This check must come before CollectFields: on a refusal the record still holds its old status
  // and fields.
  if (PkChoiceGet(f, kServFieldInactive) == 1 && !DeleteCheck()) return kPkStay;
  CollectFields(f, ServiceFieldTable(), &Service());
  return 0;
}

// The values go with the service in its transaction; empty values delete
// their record.
int16_t ServiceScreen::SaveRelated() {
  // The order matters: InitStruct starts a fresh set under the final code, and ScreenToStruct then
  // fills it. The other way round, the typed values would be lost.
  udf_.InitStruct(Service().code);
  udf_.ScreenToStruct(&form, kServFieldUdfValues);
  return udf_.Save() ? 0 : udf_.FailStatus();
}

int32_t ServiceScreen::DeleteChecks() { return DeleteCheck() ? 0 : kPkStay; }

int16_t ServiceScreen::DeleteRowsOf(const ServiceRec& service) {
  const std::string code = CodeOf(service);
  // Having no item descriptions is normal, so a missing key or the end of the file counts as done.
  // Any other failure is shown and returned before the values are touched.
  int16_t st = static_cast<int16_t>(ItemMsgDeleteAll(ItemDetailHandle(), code.c_str()));
  if (!Ok(st) && !Missing(st)) {
    MsgDbError(st, 1, nx::kOpDelete, kFileItemDetail, 0);
    return st;
  }
  // A separate object on the handle of udf_ does the delete, so the values held for the screen are
  // not replaced. If the code has no values, the result is 0.
  CKyUDFDPS values(kServiceFile);
  values.SetHandle(udf_.GetHandle());
  return values.Find(code.c_str()) && !values.Delete() ? values.FailStatus() : 0;
}

int16_t ServiceScreen::DeleteRelated() {
  // Delete needs the note file name after the frame has finished, when Service() may hold
  // something else, so the record is copied first.
  deleted_ = Service();
  const int16_t st = DeleteRowsOf(deleted_);
  deletedNow_ = st == 0;
  return st;
}

// The note file goes once the delete is committed.
int32_t ServiceScreen::Delete() {
  // Cleared before the frame runs and set by DeleteRelated, so a delete that was refused or failed
  // earlier cannot lead to a question about the note file.
  deletedNow_ = false;
  const int32_t r = MaintFrame::Delete();
  if (deletedNow_ && (r == kPkEnd || r == kPkStartOver)) {
    // The zeroed buffer has one byte more than the name size, which ends the name even when the
    // field is full.
    char name[kNoteNameSize + 1] = {};
    std::memcpy(name, deleted_.noteFileName, sizeof deleted_.noteFileName);
    NoteFileDeleteAsk(name);
  }
  deletedNow_ = false;
  return r;
}

// A component of a bill of materials stays and is listed; every other
// inactive service goes with its item descriptions and values, and its note
// file after the commit.
bool ServiceScreen::PurgeKeeps() { return AssmComponentExists(CodeOf(Service()).c_str(), AssemblyHandle()) == 1; }

int16_t ServiceScreen::PurgeRelated() { return DeleteRowsOf(Service()); }

// The name comes from Service(), so this must run while the record still holds the purged service.
// Unlike Delete, it calls NoteFileDelete rather than NoteFileDeleteAsk.
void ServiceScreen::PurgeDone() {
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, Service().noteFileName, sizeof Service().noteFileName);
  NoteFileDelete(name);
}

void ServiceScreen::PurgeKept(const std::vector<std::string>& kept) {
  if (!kept.empty()) {
    std::vector<std::string> lines = {"These inactive services are components of a bill", "of materials and were kept:"};
    for (const std::string& code : kept) lines.push_back("  " + code);
    // The list points into the strings, so it is built after the last line has been added: growing
    // the vector could move them and leave the pointers dangling.
    std::vector<char*> list;
    for (std::string& l : lines) list.push_back(l.data());
    MsgBoxShow(list.data(), int(list.size()), 0, kMsgServicePurgeKept, 6);
  }
}

void ServiceScreen::InitKeys() {
  ScreenKeysInit(&form.keys, 35, InTransactionCommand() ? kMsgServiceKeysShort : kMsgServiceKeys);
}

// Within a transaction command, history, item descriptions, code change and purge are taken away.
// Otherwise purge is bound only when there is no caller and the user holds the purge right.
void ServiceScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  const bool caller = Caller() != nullptr;
  if (InTransactionCommand()) {
    for (int32_t key : {kPkKeyShiftF3, kPkKeyAltA, kPkKeyShiftF6, kPkKeyAltU}) PkKeyUnbind(keys, key);
  } else {
    PkKeyBind(keys, kPkKeyShiftF3, &HistoryRoutine);
    ScreenKeyBind(keys, kPkKeyAltA, &ItemDescriptionsRoutine);
    PkKeyBind(keys, kPkKeyShiftF6, &ChangeCodeRoutine);
    for (int32_t key : {kPkKeyShiftF3, kPkKeyAltA, kPkKeyShiftF6}) PkKeyEnable(keys, key, true);
    if (!caller && UserHasRight(kRightPurgeServices, 0, SignedOnUserId().c_str(), kRightNoMessage))
      PkKeyBind(keys, kPkKeyAltU, &PurgeRoutine);
    else
      PkKeyUnbind(keys, kPkKeyAltU);
  }
  PkKeyBind(keys, kPkKeyF3, &NotesRoutine);
  PkKeyBind(keys, kPkKeyShiftF4, &NoteNameRoutine);
  // A caller hands over one record: no delete and no new account then.
  if (caller) {
    PkKeyUnbind(keys, kPkKeyF6);
    PkKeyUnbind(keys, kPkKeyF8);
  } else {
    PkKeyBind(keys, kPkKeyF8, &DepartmentAccountRoutine);
    PkKeyEnable(keys, kPkKeyF8, true);
  }
  PkKeyEnable(keys, kPkKeyF9, false);
}

// The keys that save first open nothing when the save did not happen.
int32_t ServiceScreen::HistoryKey() {
  // EditServiceHistory asks the handle for its position and edits the record found there, so the
  // handle must stand on this service when it is called.
  const int32_t r = Save();
  if (r != kPkStartOver) return r;
  return EditServiceHistory(FileHandle(), &Service());
}

int32_t ServiceScreen::NotesKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, Service().noteFileName, sizeof Service().noteFileName);
  // Remembers whether the service had no note file yet, because NoteFileEdit can fill in a name.
  const bool formed = PkTextIsBlank(name);
  NoteFileEdit(name, CodeField().c_str(), kServiceFile);
  CodeExit();
  // The name is put back after CodeExit, so that whatever record CodeExit leaves in place receives
  // it.
  std::memcpy(Service().noteFileName, name, sizeof Service().noteFileName);
  // A name formed now is saved at once, or the next note would start a second file.
  if (formed && !PkTextIsBlank(name)) Save();
  return kPkStay;
}

int32_t ServiceScreen::NoteNameKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  EditNoteName(Service().noteFileName, CodeField().c_str(), kServiceFile);
  return kPkStay;
}

int32_t ServiceScreen::ChangeCodeKey() {
  // The code is read before the save, which may clear the screen. Afterwards the screen starts
  // over, since the code that was typed may no longer be on file.
  const std::string code = CodeField();
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  SearchReplaceCode(kServiceFile, FileHandle(), code.c_str());
  return kPkStartOver;
}

// Saved first: the lines belong to a service on file.
int32_t ServiceScreen::ItemDescriptionsKey() {
  const std::string code = CodeField();
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  EditItemDescr(code.c_str(), kServiceFile);
  return kPkGoOn;
}

int32_t ServiceScreen::DepartmentAccountKey() {
  FieldTableEntry* f = Fields();
  AcctInitRecord(&account_);
  // The new account starts with the department from the screen as its number, so the user need not
  // type it again.
  AcctNumberPut(account_.accountNumber, PkFieldText(f, kServFieldDepartment).c_str());
  const int32_t result = FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, AccountHandle(), &account_);
  // Only leaving the account screen with F10 counts as saved; any other key leaves the department
  // as it was.
  if (result != kPkKeyF10) return kPkStay;
  // The saved account's department part, when it follows a base account.
  if (!DeptAcctCheck(AccountHandle(), nullptr, &account_)) return kPkStay;
  PkFieldSet(f, kServFieldDepartment, FieldTextOf(account_.accountNumber, sizeof account_.accountNumber).c_str());
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

const FieldBindings& ServiceFieldTable() {
  static const FieldBindings table = ServiceBindings();
  return table;
}

int32_t EditService(TagLookUp* caller) {
  ServiceScreen screen;
  const int32_t result = screen.Run(caller);
  // The result matters to a caller that passed data; without one it is always 0.
  return caller && caller->data ? result : 0;
}

int32_t EditServiceByParams(const char* params) {
  ServiceScreen screen;
  return screen.RunLaunch(params);
}
