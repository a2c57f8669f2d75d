// The company list ZORCID.DB (data file 87) of the base folder: every company
// the program knows, its data folder and the default one. Opening the list
// brings older forms forward: a list of 60-byte records is rebuilt in the
// 168-byte form, and the older version's XA43CID.DB is copied into a new list.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/company_record.h"

// What CompanyListKind finds in a folder.
inline constexpr int kCompanyListNone = 0;
inline constexpr int kCompanyListZor4 = 4;      // only "ZOR4CID.DB"
inline constexpr int kCompanyListOlder = 5;     // only XA43CID.DB
inline constexpr int kCompanyListShort = 12;    // ZORCID.DB of 60-byte records
inline constexpr int kCompanyListCurrent = 16;  // ZORCID.DB of 168-byte records
inline constexpr int kCompanyListUnknown = 20;  // ZORCID.DB that cannot be opened or has another length

// The kind of list in folder. A failed open of ZORCID.DB is reported and
// gives 20, a failed statistics call is reported and gives 0; *status (may
// be null) receives the failing status, or 28 for another record length.
int CompanyListKind(const char* folder, int* status = nullptr);

// Opens folder's company list with the open mode into *handle, bringing an
// older form forward first; *created (may be null) is 1 when this call made
// or converted the list. An existing ZORCID.DB that cannot be opened, measured
// or is of an unknown record length is never replaced: its status is returned
// (28 for the length) and nothing is open. On any failure *handle is 0.
ZORBASE_API int CompanyListOpen(int16_t* handle, const char* folder, int16_t mode, int* created);

// Rebuilds folder's 60-byte list as a 168-byte one under the work name
// CID10.TMP and puts it in place of ZORCID.DB once every record was copied
// (the old list's removal and the renaming in one transaction): a failure
// leaves the old list as it was and no work file. Runs outside any
// transaction of the caller. Failures are reported and returned.
int CompanyListConvert(const char* folder);

// Inserts every record of the list at oldPath unchanged into the open list
// newHandle; stops at the first failed insert. 0 at the end of the old list.
int CompanyListCopy(int16_t newHandle, const char* oldPath);

// Makes record's company the default of the open list: its flag becomes 'D'
// and the present default's 'N', both in one transaction. 4 when the company
// is not in the list or is the default already; 84/85 while another station
// holds the default. The handle's key path and position are put back.
ZORBASE_API int CompanyListSetDefault(int16_t handle, const CompanyRecord* record);

// The entry of the company in companyFolder that bears the name `from` (its
// first 18 characters) takes the name `to` in folder's list: an entry named
// after its company follows the company's new name. 0 renamed; 4 when no
// such entry of that folder is listed; 5 when another entry bears the new
// name (nothing changes then); a failed write is reported and returned.
ZORBASE_API int CompanyListRename(const char* folder, const char* companyFolder, const char* from, const char* to);

// After the open company's name changed from oldName to newName: its entry
// in the user's company list follows when it bore the old name.
ZORBASE_API void CompanyListFollowName(const char* oldName, const char* newName);

// Reads up to wanted records of folder's list into records (168 bytes each)
// in the order they are stored, or with no array (or wanted 0) counts them; *count receives
// how many. The status of the last read: 9 when the list holds fewer.
int CompanyIdListRead(const char* folder, CompanyRecord* records, int wanted, int* count);
