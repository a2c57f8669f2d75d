// Copying a company: the copy of its files into a new folder in one of three
// modes, the clearing of balances in the copied master files, the fresh
// settings of the copy, and the command with its screen.
#pragma once
#include <cstdint>
#include <string>

#include "export.h"
#include "records/company_record.h"

enum class CopyMode : int { kAll = 1, kAccounts = 2, kNone = 3 };

inline constexpr int kCopyFailed = 32;
inline constexpr int kCopyTargetHoldsCompany = 353;
inline constexpr int kCopyFolderNotMade = 355;
inline constexpr int64_t kCopySpaceMargin = 25000;

// Clearing of one copied record, in place.
using CopyClearRoutine = void (*)(uint8_t* record);
void AccountBalancesClear(uint8_t* record);
void CustVendBalancesClear(uint8_t* record);
void ProductBalancesClear(uint8_t* record);
void ServiceBalancesClear(uint8_t* record);
void TaxBalancesClear(uint8_t* record);
void AssetBalancesClear(uint8_t* record);
void SalesPersonBalancesClear(uint8_t* record);

// Every record of the data file at path, cleared and written back. 0 at the
// end of the file, kCopyFailed on any failure (reported).
int RecordsRewrite(const char* path, CopyClearRoutine clear);
// The copy's eleven settings records rebuilt on its open ZORGNRL. 0 or the
// first failing status; a read that fails for another reason than a missing
// record fails the rewrite too.
int CopyPrefsRewrite(int16_t handle, CopyMode mode);

// Bytes a copy of the company in folder needs: its data files and its
// "ZOR*" plain files, the largest data file once more for the new folder's
// log while it is copied, plus a margin.
int64_t CopySpaceNeeded(const char* folder);
// Free bytes where the folder would go (its parent when it does not exist).
int64_t CopySpaceFree(const char* folder);

// Copies the company of sourceFolder into targetFolder in the mode, then its
// other files by pattern. 0 when done; kCopyTargetHoldsCompany when the target
// already holds company data (nothing copied); kCopyFolderNotMade; or
// kCopyFailed, after which only what this copy made is removed.
int CompanyCopyFiles(const char* sourceFolder, const char* targetFolder, CopyMode mode);

// Command 112.
int CompanyCopyCommand(const char* params);

#include "core/screenfields.h"
// The fields of the copy screen (tests check the layout with them).
const FieldBindings& CopyScreenFieldTable();
