/*
 * Keeps the labels of user-defined fields: one preference record per entity with six text, four
 * amount and two date labels, held in the entity object's buffer. CKyUDFSBase does the reading and
 * writing for four entity classes through one static file handle that they share, and each
 * entity's refresh flag decides whether GetStruct reads the file again. CKyUDFSMngr owns the open
 * file and the entity objects. Objects must exist before the handle is shared, because creating an
 * entity resets it to -1. Label edits change only the buffer until Save, Insert or Update writes
 * it.
 */
#include "core/udflabels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

constexpr int kMsgOutOfMemory = 1;

bool Quiet(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The label's own 31 bytes: at most 30 characters, then blanks.
void StoreLabel(char* label, const char* text) {
  // A label stored here ends without a NUL, so readers bound it with strnlen(label,
  // kUDFLabelSize). A six-letter text is followed by 25 blanks.
  std::memset(label, ' ', kUDFLabelSize);
  std::memcpy(label, text, strnlen(text, kUDFLabelChars));
}

FieldTableEntry* MainTable(TagForm* form) {
  if (!form) return nullptr;
  return form->sections[0].fields ? form->sections[0].fields : form->fields;
}

// The preference file opened for one call when no handle was handed over,
// closed again on every way out.
class HandleForCall {
 public:
  explicit HandleForCall(bool (*open)(), void (*close)()) : close_(close) {
    // A handle already shared is used as it stands and left open: opened_ stays false, so the
    // destructor closes only what this object opened.
    if (CKyUDFSBase::GetHandle() == -1) {
      opened_ = open();
      ok_ = opened_;
    }
  }
  ~HandleForCall() {
    if (opened_) close_();
  }
  bool ok() const { return ok_; }

 private:
  void (*close_)();
  bool opened_ = false;
  bool ok_ = true;
};

}  // namespace

// The number may belong to the manager or come from Open. Close closes whatever stands here, so
// call it only for a handle that Open obtained, as HandleForCall does.
int16_t CKyUDFSBase::m_hGrlHdl = -1;
int CKyUDFSBase::m_nGrlTableId = -1;
const char* const CKyUDFSBase::m_aLabelTypes[3] = {"Text", "Amount", "Date"};

CKyUDFSBase::CKyUDFSBase() = default;
CKyUDFSBase::~CKyUDFSBase() = default;

int CKyUDFSBase::GetFileId(char entity) {
  switch (entity) {
    case kUDFCustomer: return kCustomerFile;
    case kUDFVendor: return kVendorFile;
    case kUDFProduct: return kProductFile;
    case kUDFService: return kServiceFile;
    default: return -1;
  }
}

// The pointer leads into record_, so writing through it changes the buffer. An index outside 0-5,
// 0-3 or 0-1 for the kind, or an unknown kind, gives null.
char* CKyUDFSBase::LabelOf(int kind, int index) {
  switch (kind) {
    case kUDFKindText: return index >= 0 && index < 6 ? record_.textLabels[index] : nullptr;
    case kUDFKindAmount: return index >= 0 && index < 4 ? record_.amountLabels[index] : nullptr;
    case kUDFKindDate: return index >= 0 && index < 2 ? record_.dateLabels[index] : nullptr;
    default: return nullptr;
  }
}

void CKyUDFSBase::InitStruct() {
  std::memset(&record_, 0, sizeof record_);
  std::memcpy(record_.key, GetKey(), kPrefKeySize - 1);
  // Labels are numbered from 1 while the arrays count from 0: index 0 of the text labels becomes
  // "Text Label 1:", index 1 of the dates "Date Label 2:".
  for (int i = 0; i < 6; ++i)
    std::snprintf(record_.textLabels[i], kUDFLabelSize, GetLabelFormat(), m_aLabelTypes[0], i + 1);
  for (int i = 0; i < 4; ++i)
    std::snprintf(record_.amountLabels[i], kUDFLabelSize, GetLabelFormat(), m_aLabelTypes[1], i + 1);
  for (int i = 0; i < 2; ++i)
    std::snprintf(record_.dateLabels[i], kUDFLabelSize, GetLabelFormat(), m_aLabelTypes[2], i + 1);
}

bool CKyUDFSBase::Open() {
  if (m_hGrlHdl != -1) return true;
  FileHandle file;
  if (file.Open(m_nGrlTableId, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  m_hGrlHdl = file.Release();
  return true;
}

void CKyUDFSBase::Close() {
  if (m_hGrlHdl == -1) return;
  FileHandle::Adopt(m_hGrlHdl).Close();
  m_hGrlHdl = -1;
}

// With scratch the record lands in a local block: the handle is positioned, and locked if asked,
// while edits in record_ survive. The refresh flag follows only reads into record_.
int CKyUDFSBase::TableRead(bool lock, bool scratch) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, GetKey(), kPrefKeySize - 1);
  TagUDFSettings block;
  void* target = scratch ? static_cast<void*>(&block) : static_cast<void*>(&record_);
  int16_t op = int16_t(nx::kOpGetEqual + (lock ? nx::kLockMultipleNoWait : 0));
  int st = NxRead(op, m_hGrlHdl, key, target, sizeof(TagUDFSettings));
  // Update returns at once when this read fails, so no later write would release the locks.
  if (st != 0 && lock) NxUnlock(nx::kOpUnlockAll, m_hGrlHdl, 0);
  if (!scratch) SetNeedToRefresh(st != 0);
  return st;
}

// A missing record counts as success here, but the refresh flag stays set, so the next GetStruct
// reads again. Find is the call that tells whether the record exists.
bool CKyUDFSBase::Read() {
  int st = TableRead(false, false);
  if (st == 0 || Quiet(st)) return true;
  MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  return false;
}

bool CKyUDFSBase::Find() {
  int st = TableRead(false, false);
  if (st != 0 && !Quiet(st)) MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  return st == 0;
}

int CKyUDFSBase::TableWrite(bool insert) {
  // A record never read carries no key of its own.
  std::memcpy(record_.key, GetKey(), kPrefKeySize - 1);
  record_.key[kPrefKeySize - 1] = 0;
  int16_t op = insert ? nx::kOpInsert : nx::kOpUpdate;
  int st = NxWrite(op, m_hGrlHdl, nullptr, &record_, sizeof record_);
  // After a good write the buffer equals the file. After a failed one the flag makes the next
  // GetStruct go back to the file.
  SetNeedToRefresh(st != 0);
  // Locks of the read before the write end with it, whatever its outcome.
  NxUnlock(nx::kOpUnlockAll, m_hGrlHdl, 0);
  if (st != 0) MsgDbError(st, 1, op, kFileGnrl, 0);
  return st;
}

bool CKyUDFSBase::Insert() { return TableWrite(true) == 0; }

bool CKyUDFSBase::Update(bool reread) {
  // Without the locked read the entity's record is still made current: the
  // shared handle may stand on another entity's record.
  if (TableRead(reread, true) != 0) return false;
  return TableWrite(false) == 0;
}

// Inserts or updates according to a locked scratch read, so the labels in record_ are not lost.
// The shared handle must be open already: unlike GetStruct, nothing here opens the file.
bool CKyUDFSBase::Save() {
  int st = TableRead(true, true);
  if (st == 0) return TableWrite(false) == 0;
  if (Quiet(st)) return TableWrite(true) == 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  return false;
}

bool CKyUDFSBase::GetStruct() {
  if (!GetNeedToRefresh()) return true;
  HandleForCall call(&Open, &Close);
  return call.ok() && Read();
}

bool CKyUDFSBase::TableInitialize() {
  HandleForCall call(&Open, &Close);
  if (!call.ok()) return false;
  int st = TableRead(false, false);
  if (st == 0) return true;
  if (!Quiet(st)) {
    // Another failure says nothing of whether the record is there.
    MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return false;
  }
  InitStruct();
  return Insert();
}

// Copies everything behind the key, which relies on textLabels following the kPrefKeySize key
// bytes directly in the record. The labels are taken even from another entity's record; the result
// tells whether the key was this entity's.
bool CKyUDFSBase::SetStruct(const TagUDFSettings& record) {
  std::memcpy(record_.textLabels, record.textLabels, sizeof record_ - kPrefKeySize);
  return std::memcmp(record.key, GetKey(), kPrefKeySize - 1) == 0;
}

bool CKyUDFSBase::GetLabel(int kind, int index, char* out, unsigned size) {
  if (!GetStruct()) return false;
  const char* label = LabelOf(kind, index);
  if (!label || !out || size == 0) return false;
  // Zeroing first and copying at most size - 1 bytes keep the result terminated: with size 11 a
  // longer label is cut to 10 characters.
  std::memset(out, 0, size);
  std::memcpy(out, label, std::min<size_t>(strnlen(label, kUDFLabelSize), size - 1));
  return true;
}

bool CKyUDFSBase::GetFormattedLabel(int kind, int index, char* out, unsigned size) {
  if (!GetLabel(kind, index, out, size)) return false;
  const char* format = kind == kUDFKindText ? "%-40s" : kind == kUDFKindAmount ? "%10.2f" : "nn/nn/nn";
  // One blank more than the field's width, if out has room: a format width of 40 pads the label to
  // 41 characters. A longer label is not cut, and GetLabel's zero in the last byte stays as
  // terminator.
  size_t width = std::min<size_t>(size_t(PkFormatWidth(format)) + 1, size - 1);
  for (size_t n = std::strlen(out); n < width; ++n) out[n] = ' ';
  return true;
}

// The record is read before the change; otherwise a later GetStruct would read over the new text.
bool CKyUDFSBase::SetLabel(int kind, int index, const char* text) {
  if (!text || !GetStruct()) return false;
  char* label = LabelOf(kind, index);
  if (!label) return false;
  StoreLabel(label, text);
  return true;
}

namespace {
struct LabelSlot {
  int kind, index;
};
// Entry i belongs to screen field first + i, in both directions. With first = 10 the texts are
// fields 10-15, the amounts 16-19 and the dates 20-21.
constexpr LabelSlot kScreenOrder[12] = {{kUDFKindText, 0},   {kUDFKindText, 1},   {kUDFKindText, 2},
                                        {kUDFKindText, 3},   {kUDFKindText, 4},   {kUDFKindText, 5},
                                        {kUDFKindAmount, 0}, {kUDFKindAmount, 1}, {kUDFKindAmount, 2},
                                        {kUDFKindAmount, 3}, {kUDFKindDate, 0},   {kUDFKindDate, 1}};
}  // namespace

void CKyUDFSBase::StructToScreen(TagForm* form, int first) {
  FieldTableEntry* table = MainTable(form);
  if (!table) return;
  for (int i = 0; i < 12; ++i) {
    const char* label = LabelOf(kScreenOrder[i].kind, kScreenOrder[i].index);
    PkFieldSet(table, first + i, std::string(label, strnlen(label, kUDFLabelSize)).c_str());
  }
}

void CKyUDFSBase::ScreenToStruct(TagForm* form, int first) {
  FieldTableEntry* table = MainTable(form);
  if (!table) return;
  for (int i = 0; i < 12; ++i) {
    char text[256] = {};
    PkFieldGet(table, first + i, text, sizeof text);
    StoreLabel(LabelOf(kScreenOrder[i].kind, kScreenOrder[i].index), text);
  }
}

// ---- the entities ----------------------------------------------------------------

#define ZOR_UDFS_ENTITY_DEFINE(Class, key)                        \
  const char* const Class::m_cpKey = key;                         \
  const char* const Class::m_cpLabelFormat = "%s Label %d:";      \
  bool Class::m_bNeedToRefresh = true;                            \
  Class::Class() {                                                \
    m_hGrlHdl = -1;                                               \
    m_bNeedToRefresh = true;                                      \
  }                                                               \
  Class::~Class() {                                               \
    m_bNeedToRefresh = true;                                      \
    m_hGrlHdl = -1;                                               \
  }
// Each constructor and destructor sets the handle shared by all entities to -1, so after creating
// or deleting one, GetStruct of the others opens the file for itself until SetHandle is called
// again.
ZOR_UDFS_ENTITY_DEFINE(CKyUDFSCust, kPrefKeyUDFCustomer)
ZOR_UDFS_ENTITY_DEFINE(CKyUDFSVend, kPrefKeyUDFVendor)
ZOR_UDFS_ENTITY_DEFINE(CKyUDFSProd, kPrefKeyUDFProduct)
ZOR_UDFS_ENTITY_DEFINE(CKyUDFSServ, kPrefKeyUDFService)
#undef ZOR_UDFS_ENTITY_DEFINE

// ---- the manager -----------------------------------------------------------------

CKyUDFSMngr* CKyUDFSMngr::m_pUDFSManager = nullptr;
CKyUDFSCust* CKyUDFSMngr::m_pUDFSCust = nullptr;
CKyUDFSVend* CKyUDFSMngr::m_pUDFSVend = nullptr;
CKyUDFSProd* CKyUDFSMngr::m_pUDFSProd = nullptr;
CKyUDFSServ* CKyUDFSMngr::m_pUDFSServ = nullptr;
int CKyUDFSMngr::m_nGrlTableId = -1;

CKyUDFSMngr::CKyUDFSMngr() = default;

CKyUDFSMngr::~CKyUDFSMngr() {
  // Only the registered instance owns the static objects. Close must run while m_pUDFSManager
  // still points here, since it reaches the file through that pointer.
  if (this == m_pUDFSManager) {
    Close();
    delete m_pUDFSCust;
    delete m_pUDFSVend;
    delete m_pUDFSProd;
    delete m_pUDFSServ;
    m_pUDFSCust = nullptr;
    m_pUDFSVend = nullptr;
    m_pUDFSProd = nullptr;
    m_pUDFSServ = nullptr;
  }
}

CKyUDFSBase* CKyUDFSMngr::Entity(char entity) {
  switch (entity) {
    case kUDFCustomer: return m_pUDFSCust;
    case kUDFVendor: return m_pUDFSVend;
    case kUDFProduct: return m_pUDFSProd;
    case kUDFService: return m_pUDFSServ;
    default: return nullptr;
  }
}

namespace {
template <class T>
bool CreateObject(T*& slot) {
  if (slot) return true;
  slot = new (std::nothrow) T();
  if (slot) return true;
  MsgShow(kMsgOutOfMemory, 0);
  return false;
}
}  // namespace

bool CKyUDFSMngr::CreateManager() {
  if (m_pUDFSManager) return true;
  // The constructor is private: the manager is made here only.
  m_pUDFSManager = new (std::nothrow) CKyUDFSMngr();
  if (m_pUDFSManager) return true;
  MsgShow(kMsgOutOfMemory, 0);
  return false;
}

bool CKyUDFSMngr::CreateCust() { return CreateObject(m_pUDFSCust); }
bool CKyUDFSMngr::CreateVend() { return CreateObject(m_pUDFSVend); }
bool CKyUDFSMngr::CreateProd() { return CreateObject(m_pUDFSProd); }
bool CKyUDFSMngr::CreateServ() { return CreateObject(m_pUDFSServ); }

bool CKyUDFSMngr::CreateAll() { return CreateCust() && CreateVend() && CreateProd() && CreateServ(); }

bool CKyUDFSMngr::Create() {
  if (!CreateManager()) return false;
  if (CreateAll()) return true;
  // All or nothing: a failure also deletes entity objects that existed before this call.
  Destroy();
  return false;
}

bool CKyUDFSMngr::CreateOneEntity(char entity) {
  // A wrong letter leaves the objects of other screens alone.
  if (CKyUDFSBase::GetFileId(entity) == -1) return false;
  if (!CreateManager()) return false;
  bool ok = entity == kUDFCustomer ? CreateCust()
            : entity == kUDFVendor ? CreateVend()
            : entity == kUDFProduct ? CreateProd()
                                    : CreateServ();
  // The manager goes only when no entity is left, so a failure does not disturb other screens.
  if (!ok && !m_pUDFSCust && !m_pUDFSVend && !m_pUDFSProd && !m_pUDFSServ) Destroy();
  return ok;
}

// The pointer is cleared after the delete, because the destructor compares itself with it to
// decide on the clean-up.
void CKyUDFSMngr::Destroy() {
  delete m_pUDFSManager;
  m_pUDFSManager = nullptr;
}

void CKyUDFSMngr::DestroyOneEntity(char entity, bool destroyManagerWhenEmpty) {
  switch (entity) {
    case kUDFCustomer: delete m_pUDFSCust; m_pUDFSCust = nullptr; break;
    case kUDFVendor: delete m_pUDFSVend; m_pUDFSVend = nullptr; break;
    case kUDFProduct: delete m_pUDFSProd; m_pUDFSProd = nullptr; break;
    case kUDFService: delete m_pUDFSServ; m_pUDFSServ = nullptr; break;
    default: return;
  }
  if (destroyManagerWhenEmpty && !m_pUDFSCust && !m_pUDFSVend && !m_pUDFSProd && !m_pUDFSServ) Destroy();
}

// Without a folder the file number alone names the file; with one, the path is built from it. A
// file already open is kept whatever the folder, so Close comes first when the folder changes.
bool CKyUDFSMngr::Open(const char* folder) {
  if (!m_pUDFSManager) return false;
  if (m_pUDFSManager->file_.IsOpen()) return true;
  if (!folder) return m_pUDFSManager->file_.Open(m_nGrlTableId, nx::kModeNormal, OpenReport::kAll) == 0;
  char path[kPathBufferSize] = {};
  std::snprintf(path, sizeof path, "%s", folder);
  PkTextNormalize(path, kPkTrimBoth);
  if (!PkPathEnsureSeparator(path, sizeof path)) return false;
  // A folder of /data/co1 becomes /data/co1/ and the file name is appended at offset 10.
  size_t used = std::strlen(path);
  std::snprintf(path + used, sizeof path - used, "%s", FileName(m_nGrlTableId));
  return m_pUDFSManager->file_.OpenPath(path, nx::kModeNormal, OpenReport::kAll) == 0;
}

void CKyUDFSMngr::Close() {
  if (!m_pUDFSManager || !m_pUDFSManager->file_.IsOpen()) return;
  // The entities must not go on with a handle number that is closed.
  if (CKyUDFSBase::GetHandle() == m_pUDFSManager->file_.get()) CKyUDFSBase::SetHandle(-1);
  m_pUDFSManager->file_.Close();
}

bool CKyUDFSMngr::Initialize() {
  if (!Create() || !Open(nullptr)) return false;
  CKyUDFSBase::SetGrlTableId(m_nGrlTableId);
  // Comes after Create, whose constructors reset the shared handle to -1.
  CKyUDFSBase::SetHandle(GetHandle());
  return m_pUDFSCust->GetStruct() && m_pUDFSVend->GetStruct() && m_pUDFSProd->GetStruct() &&
         m_pUDFSServ->GetStruct();
}

bool CKyUDFSMngr::InitializeOneEntity(char entity) {
  if (!CreateOneEntity(entity) || !Open(nullptr)) return false;
  CKyUDFSBase::SetGrlTableId(m_nGrlTableId);
  CKyUDFSBase::SetHandle(GetHandle());
  return Entity(entity)->GetStruct();
}

// Needs all four objects from an earlier Create. One entity's failure is remembered but does not
// stop the others from getting their records.
bool CKyUDFSMngr::InitializeAll(const char* folder) {
  if (!m_pUDFSManager || !m_pUDFSCust || !m_pUDFSVend || !m_pUDFSProd || !m_pUDFSServ) return false;
  if (!Open(folder)) return false;
  bool ok = true;
  for (CKyUDFSBase* e : {static_cast<CKyUDFSBase*>(m_pUDFSCust), static_cast<CKyUDFSBase*>(m_pUDFSVend),
                         static_cast<CKyUDFSBase*>(m_pUDFSProd), static_cast<CKyUDFSBase*>(m_pUDFSServ)}) {
    CKyUDFSBase::SetHandle(GetHandle());
    if (!e->TableInitialize()) ok = false;
    // What was read may belong to another company's folder.
    e->SetNeedToRefresh(true);
  }
  Close();
  return ok;
}

bool CKyUDFSMngr::SetLabel(char entity, int kind, int index, const char* text) {
  CKyUDFSBase* e = Entity(entity);
  return e && e->SetLabel(kind, index, text);
}

bool CKyUDFSMngr::GetLabel(char entity, int kind, int index, char* out, unsigned size) {
  CKyUDFSBase* e = Entity(entity);
  return e && e->GetLabel(kind, index, out, size);
}

// Destroy runs first, while the manager can still close its file; after it the statics return to
// their starting values.
void CKyUDFSMngr::ResetForTests() {
  Destroy();
  CKyUDFSBase::SetHandle(-1);
  CKyUDFSBase::SetGrlTableId(-1);
  m_nGrlTableId = -1;
  CKyUDFSCust::m_bNeedToRefresh = true;
  CKyUDFSVend::m_bNeedToRefresh = true;
  CKyUDFSProd::m_bNeedToRefresh = true;
  CKyUDFSServ::m_bNeedToRefresh = true;
}
