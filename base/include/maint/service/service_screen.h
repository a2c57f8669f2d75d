// The service screen (ZORSERV, data file 52): services are sellable items
// without stock. A code may not be a product's; the units count is fixed
// once the service exists; a service that is a bill-of-materials component
// can be neither deleted nor made inactive. Its history sub-screen keeps
// four slots of quantities and amounts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/screenfields.h"
#include "core/udfvalues.h"
#include "findery/findery.h"
#include "lookups/autolookup.h"
#include "maint/maintframe.h"
#include "records/account_record.h"
#include "records/product_record.h"

class UdfLabels;

inline constexpr int kRightAddService = 20, kRightChangeService = 214, kRightDeleteService = 215;
inline constexpr int kRightServiceInactive = 230, kRightPurgeServices = 231;

inline constexpr int kMsgServiceCodeMissing = 37;
inline constexpr int kMsgServiceDeptMissing = 29;
inline constexpr int kMsgServiceUnitsZero = 61;
inline constexpr int kMsgServiceKeys = 330;
inline constexpr int kMsgServiceKeysShort = 331;   // under a Transactions-menu command
inline constexpr int kMsgServiceHistQuantity = 345;
inline constexpr int kMsgServiceHistoryQuestion = 1145;
inline constexpr int kMsgServiceDeleteQuestion = 1147;
inline constexpr int kMsgServiceComponent = 1559;
inline constexpr int kMsgServicePurgeQuestion = 18735;
inline constexpr int kMsgServicePurgeKept = 18741;  // components the purge kept

inline constexpr int kServFieldCode = 1;
inline constexpr int kServFieldDescription = 2;
inline constexpr int kServFieldInactive = 3;
inline constexpr int kServFieldDepartment = 4;
inline constexpr int kServFieldTaxable = 5;
inline constexpr int kServFieldSecondTotal = 6;
inline constexpr int kServFieldSerial = 7;
inline constexpr int kServFieldUnit = 8;
inline constexpr int kServFieldPrice = 9;
inline constexpr int kServFieldUnits = 10;
inline constexpr int kServFieldLastSale = 11;
inline constexpr int kServFieldUdfLabels = 12;   // 12 labels
inline constexpr int kServFieldUdfValues = 24;   // 6 texts, 4 numbers, 2 dates

// A new service: zeros, taxable 'Y', the other flags 'N', units count 1.
ZORBASE_API void ServiceInitRecord(ServiceRec* record);

class ServiceScreen : public MaintFrame {
 public:
  ServiceScreen();
  ~ServiceScreen() override;
  ServiceRec& Service() { return *reinterpret_cast<ServiceRec*>(Record()); }
  int16_t ProductHandle() const { return form.handles[1]; }
  int16_t AccountHandle() const { return form.handles[2]; }
  int16_t AssemblyHandle() const { return form.handles[3]; }
  int16_t ItemDetailHandle() const { return form.handles[4]; }

  bool Prepare() override;
  void Opened() override;
  void Closing() override;
  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  int32_t DeleteChecks() override;
  int16_t DeleteRelated() override;
  int16_t SaveRelated() override;
  void InitKeys() override;
  void MoreKeys() override;
  int32_t Start() override;
  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Delete() override;
  bool PurgeKeeps() override;
  int16_t PurgeRelated() override;
  void PurgeDone() override;
  void PurgeKept(const std::vector<std::string>& kept) override;

  // Before a delete and before saving a service marked inactive: true when
  // it may go (the history question answered Continue).
  bool DeleteCheck();
  int32_t HistoryKey();
  int32_t NotesKey();
  int32_t NoteNameKey();
  int32_t ChangeCodeKey();
  int32_t ItemDescriptionsKey();
  int32_t DepartmentAccountKey();

 private:
  void UdfFor(const char* code);
  // Rows of other files that go with a deleted service, in its transaction.
  int16_t DeleteRowsOf(const ServiceRec& service);
  // The code in field 1 as the file keys it.
  std::string CodeField() const;

  CKyUDFDPS udf_;
  std::unique_ptr<UdfLabels> labels_;
  TagAccount account_{};
  ServiceRec deleted_{};
  bool deletedNow_ = false;
  AutoFill* codeLookup_ = nullptr;
};

const FieldBindings& ServiceFieldTable();
const FieldBindings& ServiceHistoryFieldTable();

// The history of the service on the handle's current record; the record is
// updated in place and on file. 32 when its position cannot be taken, else 0.
ZORBASE_API int32_t EditServiceHistory(int16_t handle, ServiceRec* service);

// The Edit-menu entry: with a caller's block the final key cell (F10 after a
// save, F6 after a delete, else 0), without one 0.
ZORBASE_API int32_t EditService(TagLookUp* caller);
// Launch key "cdno": the service of that code, with a block of its own.
ZORBASE_API int32_t EditServiceByParams(const char* params);
