// What each entry does outside the recording mode. The entries built below
// keep the time-billing database (tbstore.h); the rest answer as the product
// not being installed would, so a program folder holding these libraries
// runs as one without them.
#pragma once
#include <chrolink.h>

#include <cstddef>

namespace timelink {

namespace unbuilt {
#define WORK_F(no, R, name, lib, params, args, unbound) \
  inline R name params { return static_cast<R>(unbound); }
#define WORK_P(no, name, lib, params, args) \
  inline void name params {}
CHROLINK_ENTRIES(WORK_F, WORK_P)
#undef WORK_F
#undef WORK_P
}  // namespace unbuilt
// An entry declared here is built; timelink::Name finds it before the
// unbuilt one.
using namespace unbuilt;

// Link side: the time-billing database of a folder.
int32_t CTDbExists(const char* folder);
int32_t CTDbOpen(const char* folder, void* window);
int32_t CTDbClose();
void* ChrolinkGetCurrentDatabase();
int32_t CTDbCreateClient(void* record);
int32_t CTDbCreateActivity(void* record);
int32_t CTDbCreateUser(void* record);
int32_t ChrolinkClientExists(const char* code);
int32_t ChrolinkActivityExists(const char* code);
int32_t ChrolinkUserExists(const char* code);
int32_t ChrolinkGetClientID(const char* code);
int32_t ChrolinkFundAcctExists(const char* client, const char* account);
int32_t CTDbPostInit();
int32_t CTDbPostClose();
int32_t CTDbCreateSlip(void* detail);
int32_t CTDbCreateWithdrawal(void* detail);
void ChrolinkGetErrorMsg(char* buffer, int16_t size);
int32_t IsChronotabInstalled();

// Link side: the current slip header and detail.
inline constexpr size_t kSlipHeaderSize = 324, kSlipDetailSize = 249;
// Slip key: journal code (7) and transaction number (11).
inline constexpr size_t kSlipJournalSize = 7, kSlipNumberSize = 11;
void CLDbInitSlipHeader();
void* CLDbGetSlipHeader();
void CLDbSetSlipHeader(const void* header);
void CLDbInitSlipDetail();
void* CLDbGetSlipDetail();
void CLDbCreatePrimaryIndex(void* key, const char* journal, const char* number);

// Link side: sessions and the slip files (KYCTSLHD.DB, KYCTSLDT.DB) of the
// company folder, record-manager files, so that the caller's transaction
// covers their writes.
int32_t CLDbConnect(int32_t kind, const char* dataFolder, const char* baseFolder, int32_t flag);
void CLDbDisconnect(int32_t kind, int32_t flag);
int16_t CLDbGetHandle(int32_t kind);
int32_t CLDbReadSlip(int32_t kind, int16_t operation, const void* key, void* buffer);
int32_t CLDbModifySlip(int32_t kind, int16_t operation, void* record);
int32_t CLDbModifySlipDetail(int16_t operation, void* header, void* detail);
int32_t CLDbReadSlipDetail(int16_t operation, void* header, void* buffer);
int32_t CLDbDeleteSlipDetail(void* header);
int32_t CLDbSlipDetailsExist();
int32_t DB_HeaderRecords(int32_t value1, int32_t value2);

// Link side: the company links (KYCTCID.DB of the company folder), one of
// them active, and the current link.
inline constexpr size_t kCompanyLinkSize = 60;
void* CLDbGetCID();
void CLDbSetCID(const void* link);
int32_t CLDbIsEmptyCID();
const char* CLDbGetCIDPath();
int32_t CLDbReadActiveCID();
int32_t CLDbModifyCID(int16_t operation, void* link);
int32_t CLDbChangeActiveCID(const void* link);

// Link side: its own state. The link info holds the time-billing folder of
// the active company link; the path is the company folder CLDbCreate and
// CLDbDelete work on, and CLDbConnect's folder when it is given none.
inline constexpr size_t kLinkInfoSize = 144;
void CLDbSetPath(const char* path);
int32_t CLDbCreate(int32_t kind);
int32_t CLDbDelete(int32_t kind);
void CLDbInitLinkInfo();
void* CLDbGetLinkInfo();
int32_t CLDbEmptyDatabaseName();
int32_t CLDbReadLinkInfo(void* buffer);
int32_t CLDbModifyLinkInfo();
int32_t CLDbReadCIDDefault();
int32_t CLDbChangeCIDDefault(const void* link);
int32_t ChrolinkActive();
int32_t ChrolinkInit();
int32_t ChrolinkRelease();
void ChrolinkReset();

// Database side: tables, templates, positions and key lists.
void* DB_CTOpenDefaultDatabase(const char* folder, void* window);
void* DB_GetDatabase(int16_t number);
int32_t DB_ReleaseDatabase(void* database);
void* DB_GetTable(void* database, int16_t table);
int32_t DB_ReleaseTable(void* table);
int32_t DB_GetNumRecords(void* table);
int32_t DB_First(void* table, int32_t flag);
int32_t DB_Last(void* table, int32_t flag);
int32_t DB_Next(void* table, int32_t flag);
int32_t DB_Previous(void* table, int32_t flag);
int32_t DB_GetPosition(void* table);
int32_t DB_SetPosition(void* table, int32_t position, int32_t flag);
int32_t DB_GotoRecordID(void* table, int32_t id, int32_t flag);
int32_t DB_SetIndex(void* table, int16_t index);
int32_t DB_CTNameIndexAndRange(void* table, int16_t index, uint8_t range);
void* DB_NewTemplate(void* database, int16_t table);
int32_t DB_AddFieldTemplate(void* tmpl, int16_t table, int16_t field, int16_t width);
int32_t DB_AttachTemplate(void* table, void* tmpl);
int32_t DB_GetTemplateBufferSize(void* tmpl);
int32_t DB_ReadWTmplt(void* tmpl, void* buffer);
int32_t DB_DisposeTemplate(void* tmpl);
void* DB_NewKeyLookupList(int16_t kind, int32_t value, int16_t size);
int32_t DB_AddToKeyLookupList(void* list, int16_t field, const void* value, int16_t width);
int32_t DB_DisposeKeyLookupList(void* list);
int32_t DB_SetRange(void* table, void* low, void* high);
int32_t DB_GotoKey(void* table, void* list, int32_t flag);
int32_t DB_SearchKey(void* table, void* list, int32_t flag);
int32_t DB_CTTestSecurity(void* database, int16_t right, int16_t flag);
int32_t DB_ErrMsg(char* buffer, int16_t size);
int16_t DB_ErrCode(void* table);

}  // namespace timelink
