// The time-billing link's forwarders that the menu libraries call. Each is
// one of the entries of inc/chrolink.h, declared here with its export mark
// and the same signature (the forwarders' own declarations follow this one,
// so a signature that drifted does not compile).
#pragma once
#include <cstdint>

#include "core/export.h"

// Company links.
ZORBASE_API int16_t CLDbGetHandle(int32_t kind);
ZORBASE_API int32_t CLDbReadActiveCID();
// The result is an untyped, writable pointer, so the compiler cannot check what a caller casts it
// to.
ZORBASE_API void* CLDbGetCID();
ZORBASE_API void CLDbSetCID(const void* link);
ZORBASE_API int32_t CLDbChangeActiveCID(const void* link);
// The link is taken as non-const here, unlike in CLDbSetCID and CLDbChangeActiveCID, so a caller
// holding a const record needs a writable copy.
ZORBASE_API int32_t CLDbModifyCID(int16_t operation, void* link);
ZORBASE_API int32_t CLDbSlipDetailsExist();
ZORBASE_API int32_t CTDbExists(const char* folder);

// The session, the slips and their details.
ZORBASE_API int32_t ChrolinkInit();
// ChrolinkLoad can return 1 with the link library's entries still bound, so a failed load does not
// mean that every forwarder here gives its unbound answer; after ChrolinkUnload every one does.
ZORBASE_API int32_t ChrolinkRelease();
// The two folders are adjacent parameters of one type, so swapping them still compiles; the data
// folder comes first.
ZORBASE_API int32_t CLDbConnect(int32_t kind, const char* dataFolder, const char* baseFolder, int32_t flag);
ZORBASE_API void CLDbDisconnect(int32_t kind, int32_t flag);
// Asks with the two values the loader was given.
ZORBASE_API int32_t DB_HeaderRecords();
ZORBASE_API void CLDbInitSlipHeader();
ZORBASE_API void* CLDbGetSlipHeader();
ZORBASE_API void CLDbSetSlipHeader(const void* header);
ZORBASE_API void* CLDbGetSlipDetail();
ZORBASE_API void CLDbCreatePrimaryIndex(void* key, const char* journal, const char* number);
// No length goes with buffer, so the call cannot be told how much room the caller has.
ZORBASE_API int32_t CLDbReadSlip(int32_t kind, int16_t operation, const void* key, void* buffer);
ZORBASE_API int32_t CLDbReadSlipDetail(int16_t operation, void* header, void* buffer);
ZORBASE_API int32_t CLDbModifySlip(int32_t kind, int16_t operation, void* record);
ZORBASE_API int32_t CLDbModifySlipDetail(int16_t operation, void* header, void* detail);
ZORBASE_API int32_t CLDbDeleteSlipDetail(void* header);
ZORBASE_API int32_t CLDbIsEmptyCID();
ZORBASE_API const char* CLDbGetCIDPath();

// The time-billing database: its codes, rights and tables.
ZORBASE_API int32_t CTDbOpen(const char* folder, void* window);
ZORBASE_API int32_t CTDbClose();
ZORBASE_API void* ChrolinkGetCurrentDatabase();
ZORBASE_API int32_t ChrolinkClientExists(const char* code);
ZORBASE_API int32_t ChrolinkActivityExists(const char* code);
ZORBASE_API int32_t ChrolinkUserExists(const char* code);
ZORBASE_API int32_t ChrolinkGetClientID(const char* code);
ZORBASE_API int32_t ChrolinkFundAcctExists(const char* client, const char* account);
ZORBASE_API int32_t CTDbCreateClient(void* record);
ZORBASE_API int32_t CTDbCreateActivity(void* record);
ZORBASE_API int32_t CTDbCreateUser(void* record);
ZORBASE_API int32_t DB_CTTestSecurity(void* database, int16_t right, int16_t flag);
// The size is 16 bits wide, so a buffer length above 32767 does not fit: 40000 would arrive as
// -25536.
ZORBASE_API int32_t DB_ErrMsg(char* buffer, int16_t size);
ZORBASE_API void* DB_GetTable(void* database, int16_t table);
ZORBASE_API int32_t DB_ReleaseTable(void* table);
ZORBASE_API void* DB_NewTemplate(void* database, int16_t table);
ZORBASE_API int32_t DB_AddFieldTemplate(void* tmpl, int16_t table, int16_t field, int16_t width);
// Table and template are both void pointers, so the compiler accepts them in either order; the
// table goes first.
ZORBASE_API int32_t DB_AttachTemplate(void* table, void* tmpl);
ZORBASE_API int32_t DB_GetTemplateBufferSize(void* tmpl);
// The buffer's length is not passed; DB_GetTemplateBufferSize takes the same template pointer and
// is the only call here that asks for a size.
ZORBASE_API int32_t DB_ReadWTmplt(void* tmpl, void* buffer);
ZORBASE_API int32_t DB_DisposeTemplate(void* tmpl);
// The range is a single unsigned byte, so 256 would arrive as 0.
ZORBASE_API int32_t DB_CTNameIndexAndRange(void* table, int16_t index, uint8_t range);
ZORBASE_API int32_t DB_SetIndex(void* table, int16_t index);
ZORBASE_API int32_t DB_GetNumRecords(void* table);
ZORBASE_API int32_t DB_First(void* table, int32_t flag);
ZORBASE_API int32_t DB_Last(void* table, int32_t flag);
ZORBASE_API int32_t DB_Next(void* table, int32_t flag);
ZORBASE_API int32_t DB_Previous(void* table, int32_t flag);
ZORBASE_API int32_t DB_GetPosition(void* table);
// The position has the same 32-bit type that DB_GetPosition returns, so a saved one passes through
// without narrowing.
ZORBASE_API int32_t DB_SetPosition(void* table, int32_t position, int32_t flag);
ZORBASE_API void* DB_NewKeyLookupList(int16_t kind, int32_t value, int16_t size);
ZORBASE_API int32_t DB_AddToKeyLookupList(void* list, int16_t field, const void* value, int16_t width);
ZORBASE_API int32_t DB_DisposeKeyLookupList(void* list);
// Both bounds are untyped and adjacent, low before high; reversed arguments compile without a
// warning.
ZORBASE_API int32_t DB_SetRange(void* table, void* low, void* high);
ZORBASE_API int32_t DB_GotoKey(void* table, void* list, int32_t flag);
