// The labels of the twelve user-defined fields (six texts, four amounts, two
// dates) of customers, vendors, products and services, one 388-byte record
// of ZORGNRL per entity. One class per entity caches its record; the class's
// refresh flag says whether the cache must be read again. The manager holds
// one object per entity and the preference file they all read through.
//
// Calling order for a screen: CKyUDFSMngr::InitializeOneEntity (or
// Initialize), label calls, the entity's Update after editing, then
// DestroyOneEntity (entity, true). Company creation: Create,
// InitializeAll (folder), Destroy.
//
// Every write releases the locks it took on the preference file, so other
// stations can lock the labels as soon as it is done.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"
#include "records/udflabelspref_record.h"

struct TagForm;

// Field kinds as the data dictionary numbers them.
inline constexpr int kUDFKindText = 6;
inline constexpr int kUDFKindAmount = 19;
inline constexpr int kUDFKindDate = 15;
inline constexpr int kUDFLabelChars = kUDFLabelSize - 1;

class CKyUDFSBase {
 public:
  CKyUDFSBase(const CKyUDFSBase&) = default;
  CKyUDFSBase& operator=(const CKyUDFSBase&) = default;

  virtual const char* GetKey() const = 0;
  virtual const char* GetLabelFormat() const = 0;
  virtual bool GetNeedToRefresh() const = 0;
  virtual void SetNeedToRefresh(bool refresh) = 0;
  virtual ~CKyUDFSBase();

  // Loads the record unless the class's cache is fresh.
  bool GetStruct();
  // Takes the twelve labels of record; true when its key is this entity's.
  bool SetStruct(const TagUDFSettings& record);
  void CloneStruct(TagUDFSettings& record) const { record = record_; }

  // Label index of the kind (0-based); false for another kind or an index
  // out of its range. GetLabel zeroes out and copies at most size - 1
  // characters.
  bool GetLabel(int kind, int index, char* out, unsigned size);
  // Keeps at most 30 characters, blank-padded to the label's 31 bytes; the
  // record is not written.
  bool SetLabel(int kind, int index, const char* text);

  bool Update(bool reread);
  bool Save();
  // Inserts the record with the default labels when the file has none.
  bool TableInitialize();

  // The twelve labels (texts, amounts, dates) into and from twelve
  // consecutive fields of the form's main table from first on.
  void StructToScreen(TagForm* form, int first);
  void ScreenToStruct(TagForm* form, int first);

  static int GetGrlTableId() { return m_nGrlTableId; }
  static void SetGrlTableId(int id) { m_nGrlTableId = id; }
  static int16_t GetHandle() { return m_hGrlHdl; }
  static void SetHandle(int16_t handle) { m_hGrlHdl = handle; }

 protected:
  CKyUDFSBase();

  // Padded with blanks to one more than the display width of the kind.
  bool GetFormattedLabel(int kind, int index, char* out, unsigned size);
  // Master file number of the entity letter C, V, P or S; -1 otherwise.
  static int GetFileId(char entity);

  void InitStruct();
  // The shared handle: opened when none is set, closed and unset.
  static bool Open();
  static void Close();
  int TableRead(bool lock, bool scratch);
  bool Read();
  bool Find();
  int TableWrite(bool insert);
  bool Insert();

  TagUDFSettings record_{};

  static int16_t m_hGrlHdl;
  static int m_nGrlTableId;
  static const char* const m_aLabelTypes[3];

 private:
  char* LabelOf(int kind, int index);
  friend class CKyUDFSMngr;
};

// One class per entity: its key, and a refresh flag shared by its objects.
#define ZOR_UDFS_ENTITY(Class)                                                 \
  class Class : public CKyUDFSBase {                                           \
   public:                                                                     \
    Class();                                                                   \
    Class(const Class&) = default;                                             \
    Class& operator=(const Class&) = default;                                  \
    ~Class() override;                                                         \
    const char* GetKey() const override { return m_cpKey; }                    \
    const char* GetLabelFormat() const override { return m_cpLabelFormat; }    \
    bool GetNeedToRefresh() const override { return m_bNeedToRefresh; }       \
    void SetNeedToRefresh(bool refresh) override { m_bNeedToRefresh = refresh; } \
    static const char* const m_cpKey;                                          \
    static const char* const m_cpLabelFormat;                                  \
    static bool m_bNeedToRefresh;                                              \
  };
ZOR_UDFS_ENTITY(CKyUDFSCust)
ZOR_UDFS_ENTITY(CKyUDFSVend)
ZOR_UDFS_ENTITY(CKyUDFSProd)
ZOR_UDFS_ENTITY(CKyUDFSServ)
#undef ZOR_UDFS_ENTITY

// Entity letters.
inline constexpr char kUDFCustomer = 'C';
inline constexpr char kUDFVendor = 'V';
inline constexpr char kUDFProduct = 'P';
inline constexpr char kUDFService = 'S';

class CKyUDFSMngr {
 public:
  CKyUDFSMngr(const CKyUDFSMngr&) {}
  CKyUDFSMngr& operator=(const CKyUDFSMngr&) { return *this; }
  virtual ~CKyUDFSMngr();

  ZORBASE_API static bool Create();
  static bool CreateOneEntity(char entity);
  ZORBASE_API static void Destroy();
  static void DestroyOneEntity(char entity, bool destroyManagerWhenEmpty);
  static bool Initialize();
  static bool InitializeOneEntity(char entity);
  // Writes the default record of every entity that has none into the
  // preference file of folder (null: the open company). Create first.
  ZORBASE_API static bool InitializeAll(const char* folder);
  static CKyUDFSMngr* Get() { return m_pUDFSManager; }
  static bool IsActive() { return m_pUDFSManager != nullptr; }
  static void SetGrlTableId(int id) { m_nGrlTableId = id; }

  static bool InitializeCust() { return InitializeOneEntity(kUDFCustomer); }
  static bool InitializeVend() { return InitializeOneEntity(kUDFVendor); }
  static bool InitializeProd() { return InitializeOneEntity(kUDFProduct); }
  static bool InitializeServ() { return InitializeOneEntity(kUDFService); }
  static bool UpdateCust() { return Update(m_pUDFSCust); }
  static bool UpdateVend() { return Update(m_pUDFSVend); }
  static bool UpdateProd() { return Update(m_pUDFSProd); }
  static bool UpdateServ() { return Update(m_pUDFSServ); }
  static bool SaveCust() { return Save(m_pUDFSCust); }
  static bool SaveVend() { return Save(m_pUDFSVend); }
  static bool SaveProd() { return Save(m_pUDFSProd); }
  static bool SaveServ() { return Save(m_pUDFSServ); }
  static bool SetCustStruct(const TagUDFSettings& r) { return SetStruct(m_pUDFSCust, r); }
  static bool SetVendStruct(const TagUDFSettings& r) { return SetStruct(m_pUDFSVend, r); }
  static bool SetProdStruct(const TagUDFSettings& r) { return SetStruct(m_pUDFSProd, r); }
  static bool SetServStruct(const TagUDFSettings& r) { return SetStruct(m_pUDFSServ, r); }
  static bool CloneCustStruct(TagUDFSettings& r) { return CloneStruct(m_pUDFSCust, r); }
  static bool CloneVendStruct(TagUDFSettings& r) { return CloneStruct(m_pUDFSVend, r); }
  static bool CloneProdStruct(TagUDFSettings& r) { return CloneStruct(m_pUDFSProd, r); }
  static bool CloneServStruct(TagUDFSettings& r) { return CloneStruct(m_pUDFSServ, r); }
  static void CustStructToScreen(TagForm* f, int first) { ToScreen(m_pUDFSCust, f, first); }
  static void VendStructToScreen(TagForm* f, int first) { ToScreen(m_pUDFSVend, f, first); }
  static void ProdStructToScreen(TagForm* f, int first) { ToScreen(m_pUDFSProd, f, first); }
  static void ServStructToScreen(TagForm* f, int first) { ToScreen(m_pUDFSServ, f, first); }
  static void CustScreenToStruct(TagForm* f, int first) { FromScreen(m_pUDFSCust, f, first); }
  static void VendScreenToStruct(TagForm* f, int first) { FromScreen(m_pUDFSVend, f, first); }
  static void ProdScreenToStruct(TagForm* f, int first) { FromScreen(m_pUDFSProd, f, first); }
  static void ServScreenToStruct(TagForm* f, int first) { FromScreen(m_pUDFSServ, f, first); }

  static bool SetLabel(char entity, int kind, int index, const char* text);
  static bool GetLabel(char entity, int kind, int index, char* out, unsigned size);

  // Tests: every object gone (the manager's file closed), the shared handle
  // forgotten, the refresh flags set and the file numbers unset, as when the
  // process started.
  static void ResetForTests();

 protected:
  static bool CustGetStruct() { return GetStruct(m_pUDFSCust); }
  static bool VendGetStruct() { return GetStruct(m_pUDFSVend); }
  static bool ProdGetStruct() { return GetStruct(m_pUDFSProd); }
  static bool ServGetStruct() { return GetStruct(m_pUDFSServ); }

 private:
  CKyUDFSMngr();

  static bool CreateManager();
  static bool CreateCust();
  static bool CreateVend();
  static bool CreateProd();
  static bool CreateServ();
  static bool CreateAll();
  static bool Open(const char* folder);
  static void Close();
  // The preference file the manager opened, -1 when none.
  static int16_t GetHandle() {
    return m_pUDFSManager && m_pUDFSManager->file_.IsOpen() ? m_pUDFSManager->file_.get() : int16_t(-1);
  }

  static CKyUDFSBase* Entity(char entity);
  static bool Update(CKyUDFSBase* e) { return e && e->Update(true); }
  static bool Save(CKyUDFSBase* e) { return e && e->Save(); }
  static bool SetStruct(CKyUDFSBase* e, const TagUDFSettings& r) { return e && e->SetStruct(r); }
  static bool CloneStruct(CKyUDFSBase* e, TagUDFSettings& r) {
    if (!e) return false;
    e->CloneStruct(r);
    return true;
  }
  static void ToScreen(CKyUDFSBase* e, TagForm* f, int first) {
    if (e) e->StructToScreen(f, first);
  }
  static void FromScreen(CKyUDFSBase* e, TagForm* f, int first) {
    if (e) e->ScreenToStruct(f, first);
  }
  static bool GetStruct(CKyUDFSBase* e) { return e && e->GetStruct(); }

  static CKyUDFSMngr* m_pUDFSManager;
  static CKyUDFSCust* m_pUDFSCust;
  static CKyUDFSVend* m_pUDFSVend;
  static CKyUDFSProd* m_pUDFSProd;
  static CKyUDFSServ* m_pUDFSServ;
  ZORBASE_API static int m_nGrlTableId;

  FileHandle file_;
};
