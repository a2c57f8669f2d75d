/* The entries of the two time-billing link libraries: the link library
   (KYCTLINK.so) and the time-billing database interface (CTDBAP32.so).
   One table fixes every entry's export number, name, library, arguments and
   the answer its forwarder gives while the entry is not bound; the forwarders,
   the loader and the substitute libraries are all generated from it, so they
   cannot drift apart. Plain C, for whoever supplies the libraries.

   References (records, buffers, folder texts, database, table, template and
   key-list handles) are pointers, never integers: a handle squeezed through
   32 bits would crash the caller on a 64-bit system. */
#ifndef VANTREL_INC_CHROLINK_H
#define VANTREL_INC_CHROLINK_H

#include <stdint.h>

/* The table rows hold only the number CHROLINK_LINK, not this text, so code that loads the library
   has to pair the two itself. It is a bare file name with no folder. Entry names do not tell which
   library they belong to: the CTDb entries, for example CTDbOpen and CTDbCreateUser, all come from
   this one, and so does DB_HeaderRecords despite its DB_ prefix. Go by the library column of the
   row. */
#define CHROLINK_LIBRARY_LINK "KYCTLINK.so"
/* Rows marked CHROLINK_DATABASE belong to this file. They all begin with DB_, but the reverse does
   not hold, since DB_HeaderRecords is marked CHROLINK_LINK. A symbol looked up in the wrong
   library would normally not be found, so a changed library column has to match where the supplier
   really defines the function. */
#define CHROLINK_LIBRARY_DATABASE "CTDBAP32.so"
/* Which library an entry is bound from. */
#define CHROLINK_LINK 0
/* This number stands in the fourth argument of an F row and the third of a P row. Each row that
   carries it is an F row with 0 as its unbound answer, which for the pointer results such as
   DB_NewTemplate is a null pointer. Link rows are less uniform: CLDbCreate answers 1,
   CLDbReadActiveCID answers -1 and ChrolinkActive answers 0. A caller therefore cannot test for an
   unbound library with one value across both groups. */
#define CHROLINK_DATABASE 1

/* F(export, result, name, library, (parameters), (arguments), unbound answer)
   P(export, name, library, (parameters), (arguments)): no result; unbound it
   does nothing. */
#define CHROLINK_ENTRIES(F, P)                                                                              \
  P(3200, CLDbSetPath, CHROLINK_LINK, (const char* path), (path))                                           \
  F(3201, int16_t, CLDbGetHandle, CHROLINK_LINK, (int32_t kind), (kind), 0)                                 \
  P(3202, CLDbCreatePrimaryIndex, CHROLINK_LINK, (void* key, const char* journal, const char* number),      \
    (key, journal, number))                                                                                 \
  P(3203, CLDbInitLinkInfo, CHROLINK_LINK, (void), ())                                                      \
  F(3204, void*, CLDbGetLinkInfo, CHROLINK_LINK, (void), (), 0)                                             \
  F(3205, int32_t, CLDbEmptyDatabaseName, CHROLINK_LINK, (void), (), 0)                                     \
  P(3206, CLDbInitSlipHeader, CHROLINK_LINK, (void), ())                                                    \
  F(3207, void*, CLDbGetSlipHeader, CHROLINK_LINK, (void), (), 0)                                           \
  P(3208, CLDbSetSlipHeader, CHROLINK_LINK, (const void* header), (header))                                 \
  P(3209, CLDbInitSlipDetail, CHROLINK_LINK, (void), ())                                                    \
  F(3210, void*, CLDbGetSlipDetail, CHROLINK_LINK, (void), (), 0)                                           \
  F(3211, int32_t, CLDbCreate, CHROLINK_LINK, (int32_t kind), (kind), 1)                                    \
  F(3212, int32_t, CLDbDelete, CHROLINK_LINK, (int32_t kind), (kind), 1)                                    \
  F(3213, int32_t, CLDbConnect, CHROLINK_LINK,                                                              \
    (int32_t kind, const char* dataFolder, const char* baseFolder, int32_t flag),                           \
    (kind, dataFolder, baseFolder, flag), 1)                                                                \
  P(3214, CLDbDisconnect, CHROLINK_LINK, (int32_t kind, int32_t flag), (kind, flag))                        \
  F(3215, int32_t, CLDbSlipDetailsExist, CHROLINK_LINK, (void), (), 0)                                      \
  F(3216, int32_t, CLDbReadLinkInfo, CHROLINK_LINK, (void* buffer), (buffer), 1)                            \
  F(3217, int32_t, CLDbReadSlip, CHROLINK_LINK, (int32_t kind, int16_t operation, const void* key, void* buffer), \
    (kind, operation, key, buffer), 1)                                                                      \
  F(3218, int32_t, CLDbReadSlipDetail, CHROLINK_LINK, (int16_t operation, void* header, void* buffer),      \
    (operation, header, buffer), 1)                                                                         \
  F(3219, int32_t, CLDbModifyLinkInfo, CHROLINK_LINK, (void), (), 1)                                        \
  F(3220, int32_t, CLDbModifySlip, CHROLINK_LINK, (int32_t kind, int16_t operation, void* record),          \
    (kind, operation, record), 1)                                                                           \
  F(3221, int32_t, CLDbModifySlipDetail, CHROLINK_LINK, (int16_t operation, void* header, void* detail),    \
    (operation, header, detail), 1)                                                                         \
  F(3222, int32_t, CLDbDeleteSlipDetail, CHROLINK_LINK, (void* header), (header), 1)                        \
  F(3300, int32_t, CTDbOpen, CHROLINK_LINK, (const char* folder, void* window), (folder, window), 0)        \
  F(3301, int32_t, CTDbPostInit, CHROLINK_LINK, (void), (), 1)                                              \
  F(3302, int32_t, CTDbPostClose, CHROLINK_LINK, (void), (), 1)                                             \
  F(3303, int32_t, CTDbCreateSlip, CHROLINK_LINK, (void* detail), (detail), 1)                              \
  F(3304, int32_t, CTDbCreateClient, CHROLINK_LINK, (void* record), (record), 1)                            \
  F(3305, int32_t, CTDbCreateActivity, CHROLINK_LINK, (void* record), (record), 1)                          \
  F(3306, int32_t, ChrolinkActive, CHROLINK_LINK, (void), (), 0)                                            \
  F(3307, int32_t, ChrolinkInit, CHROLINK_LINK, (void), (), 1)                                              \
  F(3308, int32_t, ChrolinkRelease, CHROLINK_LINK, (void), (), 0)                                           \
  F(3309, int32_t, ChrolinkClientExists, CHROLINK_LINK, (const char* code), (code), 0)                      \
  F(3310, int32_t, ChrolinkActivityExists, CHROLINK_LINK, (const char* code), (code), 0)                    \
  F(3311, int32_t, ChrolinkUserExists, CHROLINK_LINK, (const char* code), (code), 0)                        \
  P(3312, ChrolinkReset, CHROLINK_LINK, (void), ())                                                         \
  P(3313, ChrolinkGetErrorMsg, CHROLINK_LINK, (char* buffer, int16_t size), (buffer, size))                 \
  F(3314, int32_t, IsChronotabInstalled, CHROLINK_LINK, (void), (), 0)                                      \
  F(3315, int32_t, AttachChronotabMenu, CHROLINK_LINK, (void* menu), (menu), 0)                             \
  F(3316, int32_t, UnattachChronotabMenu, CHROLINK_LINK, (void* menu), (menu), 0)                           \
  F(3318, int32_t, DB_GetTemplateBufferSize, CHROLINK_DATABASE, (void* tmpl), (tmpl), 0)                    \
  F(3319, int32_t, DB_ReadWTmplt, CHROLINK_DATABASE, (void* tmpl, void* buffer), (tmpl, buffer), 0)         \
  F(3320, int32_t, DB_Next, CHROLINK_DATABASE, (void* table, int32_t flag), (table, flag), 0)               \
  F(3321, int32_t, DB_Previous, CHROLINK_DATABASE, (void* table, int32_t flag), (table, flag), 0)           \
  F(3322, int32_t, DB_Last, CHROLINK_DATABASE, (void* table, int32_t flag), (table, flag), 0)               \
  F(3323, int32_t, DB_First, CHROLINK_DATABASE, (void* table, int32_t flag), (table, flag), 0)              \
  F(3324, int32_t, DB_GetPosition, CHROLINK_DATABASE, (void* table), (table), 0)                            \
  F(3325, int32_t, DB_SetPosition, CHROLINK_DATABASE, (void* table, int32_t position, int32_t flag),        \
    (table, position, flag), 0)                                                                             \
  F(3326, int32_t, DB_DisposeKeyLookupList, CHROLINK_DATABASE, (void* list), (list), 0)                     \
  F(3327, int16_t, DB_ErrCode, CHROLINK_DATABASE, (void* table), (table), 0)                                \
  F(3328, int32_t, DB_GotoKey, CHROLINK_DATABASE, (void* table, void* list, int32_t flag), (table, list, flag), 0) \
  F(3329, int32_t, DB_AddToKeyLookupList, CHROLINK_DATABASE,                                                \
    (void* list, int16_t field, const void* value, int16_t width), (list, field, value, width), 0)          \
  F(3330, void*, DB_NewKeyLookupList, CHROLINK_DATABASE, (int16_t kind, int32_t value, int16_t size),       \
    (kind, value, size), 0)                                                                                 \
  F(3331, int32_t, DB_SetIndex, CHROLINK_DATABASE, (void* table, int16_t index), (table, index), 0)         \
  F(3332, int32_t, DB_AttachTemplate, CHROLINK_DATABASE, (void* table, void* tmpl), (table, tmpl), 0)       \
  F(3333, int32_t, DB_GetNumRecords, CHROLINK_DATABASE, (void* table), (table), 0)                          \
  F(3334, int32_t, DB_CTNameIndexAndRange, CHROLINK_DATABASE, (void* table, int16_t index, uint8_t range),  \
    (table, index, range), 0)                                                                               \
  F(3335, int32_t, DB_AddFieldTemplate, CHROLINK_DATABASE,                                                  \
    (void* tmpl, int16_t table, int16_t field, int16_t width), (tmpl, table, field, width), 0)              \
  F(3336, void*, DB_NewTemplate, CHROLINK_DATABASE, (void* database, int16_t table), (database, table), 0)  \
  F(3337, int32_t, DB_ErrMsg, CHROLINK_DATABASE, (char* buffer, int16_t size), (buffer, size), 0)           \
  F(3338, void*, DB_GetTable, CHROLINK_DATABASE, (void* database, int16_t table), (database, table), 0)     \
  F(3339, void*, DB_CTOpenDefaultDatabase, CHROLINK_DATABASE, (const char* folder, void* window),           \
    (folder, window), 0)                                                                                    \
  F(3341, void*, DB_GetDatabase, CHROLINK_DATABASE, (int16_t number), (number), 0)                          \
  F(3342, int32_t, DB_ReleaseDatabase, CHROLINK_DATABASE, (void* database), (database), 0)                  \
  F(3343, int32_t, DB_ReleaseTable, CHROLINK_DATABASE, (void* table), (table), 0)                           \
  F(3344, int32_t, DB_DisposeTemplate, CHROLINK_DATABASE, (void* tmpl), (tmpl), 0)                          \
  F(3345, int32_t, CTDbCreateWithdrawal, CHROLINK_LINK, (void* detail), (detail), 1)                        \
  F(3346, int32_t, DB_SetRange, CHROLINK_DATABASE, (void* table, void* low, void* high), (table, low, high), 0) \
  F(3347, int32_t, CTDbExists, CHROLINK_LINK, (const char* folder), (folder), 0)                            \
  F(3348, int32_t, CTDbClose, CHROLINK_LINK, (void), (), 0)                                                 \
  F(3349, int32_t, CTDbCreateUser, CHROLINK_LINK, (void* record), (record), 1)                              \
  F(3400, void*, CLDbGetCID, CHROLINK_LINK, (void), (), 0)                                                  \
  F(3401, int32_t, CLDbReadCIDDefault, CHROLINK_LINK, (void), (), 0)                                        \
  P(3402, CLDbSetCID, CHROLINK_LINK, (const void* link), (link))                                            \
  F(3403, int32_t, CLDbChangeCIDDefault, CHROLINK_LINK, (const void* link), (link), 0)                      \
  F(3404, int32_t, CLDbModifyCID, CHROLINK_LINK, (int16_t operation, void* link), (operation, link), 0)     \
  F(3405, const char*, CLDbGetCIDPath, CHROLINK_LINK, (void), (), 0)                                        \
  F(3406, int32_t, CLDbReadActiveCID, CHROLINK_LINK, (void), (), -1)                                        \
  F(3407, int32_t, CLDbIsEmptyCID, CHROLINK_LINK, (void), (), 1)                                            \
  F(3408, int32_t, CLDbChangeActiveCID, CHROLINK_LINK, (const void* link), (link), -1)                      \
  F(3450, int32_t, ChrolinkGetClientID, CHROLINK_LINK, (const char* code), (code), -1)                      \
  F(3451, int32_t, ChrolinkFundAcctExists, CHROLINK_LINK, (const char* client, const char* account),        \
    (client, account), 0)                                                                                   \
  F(3452, void*, ChrolinkGetCurrentDatabase, CHROLINK_LINK, (void), (), 0)                                  \
  F(3453, int32_t, DB_SearchKey, CHROLINK_DATABASE, (void* table, void* list, int32_t flag), (table, list, flag), 0) \
  F(3454, int32_t, DB_GotoRecordID, CHROLINK_DATABASE, (void* table, int32_t id, int32_t flag), (table, id, flag), 0) \
  F(3455, int32_t, DB_CTTestSecurity, CHROLINK_DATABASE, (void* database, int16_t right, int16_t flag),     \
    (database, right, flag), 0)                                                                             \
  F(3458, int32_t, DB_HeaderRecords, CHROLINK_LINK, (int32_t value1, int32_t value2), (value1, value2), 0)

/* The type of each entry: ChrolinkEntry_<name>. */
#define CHROLINK_ENTRY_TYPE_F(no, R, name, lib, params, args, unbound) typedef R(*ChrolinkEntry_##name) params;
/* A P row has no result column, so void is fixed here. The params argument brings its own
   parentheses, which keep its commas from splitting the macro argument and also complete the
   declarator. Row 3200 thus becomes typedef void(*ChrolinkEntry_CLDbSetPath)(const char* path);
   with the semicolon supplied here because the rows have no separators between them. Entries
   without parameters are written (void), since empty parentheses in older C would leave the
   arguments unchecked. */
#define CHROLINK_ENTRY_TYPE_P(no, name, lib, params, args) typedef void(*ChrolinkEntry_##name) params;
/* The two macros are passed by bare name and expand only when a row puts its parentheses after F
   or P. This pass has to come before ChrolinkTable, whose members use the types it makes. The
   result widths matter: CLDbGetHandle and DB_ErrCode give int16_t while most integer entries give
   int32_t, and calling a function through a pointer of another type is undefined behaviour. A
   change to a row's types therefore needs the same change in the library that defines the entry. */
CHROLINK_ENTRIES(CHROLINK_ENTRY_TYPE_F, CHROLINK_ENTRY_TYPE_P)

/* One slot per entry; null while not bound. */
#define CHROLINK_SLOT_F(no, R, name, lib, params, args, unbound) ChrolinkEntry_##name name;
#define CHROLINK_SLOT_P(no, name, lib, params, args) ChrolinkEntry_##name name;
typedef struct ChrolinkTable {
  /* Members follow row order, not export numbers, and the numbers have gaps. The 23 rows 3200 to
     3222 fill positions 0 to 22, so CTDbOpen with export 3300 sits at position 23, not 100. Reach
     a slot by its member name. Inserting or moving a row shifts the slots behind it, so all code
     that shares a table must be rebuilt together. Slots of both libraries lie side by side and a
     local table starts with indeterminate pointers, so clear it before testing slots for null. */
  CHROLINK_ENTRIES(CHROLINK_SLOT_F, CHROLINK_SLOT_P)
} ChrolinkTable;

/* A library declares its entries with CHROLINK_SUPPLIER defined. The
   forwarders of the program have the same names, so nobody else may. */
#ifdef CHROLINK_SUPPLIER
#ifdef __cplusplus
extern "C" {
#endif
/* Only the result, name and parameters are used; the library number is dropped, so a supplier of
   one library sees the entries of both. That does no harm, as a function declared but never used
   needs no definition. Row 3211 becomes int32_t CLDbCreate(int32_t kind);. In C++ a definition
   with other parameter types would not clash with this but become an overload with a mangled name,
   and a lookup by the plain name would miss it. */
#define CHROLINK_DECLARE_F(no, R, name, lib, params, args, unbound) R name params;
/* P takes five arguments and F seven. Giving a P entry a result means changing the row to F,
   adding the result type after the export number and the unbound answer at the end; the
   declaration, pointer type and slot then follow from the row. Row 3313 becomes void
   ChrolinkGetErrorMsg(char* buffer, int16_t size);, so that function has no way to report through
   a result that the text did not fit. */
#define CHROLINK_DECLARE_P(no, name, lib, params, args) void name params;
/* The surrounding extern "C" gives a C++ supplier's definitions unmangled names, provided this
   header is included before them. CHROLINK_SUPPLIER has to be defined before the first inclusion
   in a source file: the include guard makes a second inclusion empty, so defining it later
   declares nothing. The declarations carry no visibility attribute, so a library built with hidden
   symbols by default must export its entries by its own means. */
CHROLINK_ENTRIES(CHROLINK_DECLARE_F, CHROLINK_DECLARE_P)
#ifdef __cplusplus
}
#endif
#endif

#endif
