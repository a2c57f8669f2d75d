// Posting marks and posting to the chart of accounts: the walk over
// transaction headers that finds the next unposted one in a period and
// disposes of headers marked deleted; the posting of a saved GL transaction
// to its accounts and their parents, with its reversing entry; the writers
// of generated GL entries (next number, header, merged summary lines); the
// checks of interface accounts and assembly components.
//
// Handles belong to the caller; failures are left in the caller's PostResult.
#pragma once
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/periods.h"
#include "posting/postresult.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"

// The posting box shown while lines are posted.
inline constexpr char kPostingBoxName[] = "RSMsgPostingCOA";
inline constexpr int kMsgPostGLFailed = 1547;
inline constexpr int kMsgInterfaceSlotLabels = 545;

// A file number outside the posting-mark table (nothing is read or written).
inline constexpr int kPostStatusBadFile = 1;

// Posting-mark walk. mode 'Y', 'y' or 1 purges headers marked deleted; any
// other value marks them posted. With operation 9 the handle must be on the
// date key: the walk starts at the period's first date. Returns 0 with the
// unposted header in record (the handle's current record), 9 when the walk
// leaves the period or the file ends, or a failure (shown once).
int PostGetNextUnposted(char mode, int16_t operation, int16_t handle, int32_t file, void* key, void* record,
                                    const PeriodInfo* period, PostResult* result);
// The same over cash headers; a deleted, unposted manual check payment is
// returned for posting. box: a working box stepped per record (0 none).
int PostGetNextUnpostedCash(char mode, int16_t operation, int16_t handle, int32_t file, void* key,
                                        void* record, const PeriodInfo* period, PostResult* result, int box);
// Deleted mark and date of a header of the posting-mark table, and the
// address of its posted flag; null (nothing set) for any other file number.
char* PostHeaderFields(int32_t* deleted, int32_t* date, int32_t file, void* record);

// Adds the amount to the account and every parent up to level 1 (see
// AcctPostBatch): the chain is locked first and written together.
int PostAmountToAccount(int16_t handle, const char* account, char side, char nextYear, int32_t periodIndex,
                                    double amount, PostResult* result);
// Draws the journal's next number (number: 11 bytes, right-aligned); the code
// is blank-padded in place. After 2147483647 the counter starts again at 1.
int PostJournalNextNumber(int16_t handle, char* code, char* number, PostResult* result);
// Inserts a generated header and reads it back as the handle's current record.
int PostGLHeaderInsert(int16_t handle, TagGLHeader* header, PostResult* result);
// Writes one generated line; with merge a line of the same transaction and
// account takes the amount (changing side when it turns negative).
int PostGLSummaryLine(int32_t merge, int16_t handle, int32_t* nextDebit, int32_t* nextCredit,
                                  TagLedgerDetail* line, PostResult* result);
// Posts the lines of one transaction to the accounts and marks the header
// posted (and "DELETED" when it carries nothing, except in the "IA"
// journal). Every line is checked before anything is written: unbalanced
// -11, difference account outside "SU" -12; then all accounts, the register
// entries and the header land in one record-manager transaction (the
// caller's, when one is open).
ZORBASE_API int PostGLToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, double* debitTotal,
                                 double* creditTotal, const PeriodInfo* period, TagGLHeader* header,
                                 PostResult* result, int32_t lockHeader);
// Posts one saved GL transaction whole, with its reversing entry when it
// asks for one: 1 done (or posted already), 0 failed (message 1547 shown;
// nothing written).
ZORBASE_API int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle,
                                  int16_t journalHandle, TagGLHeader* header);
// The same on the caller's open ZORGNRL (a handle), read in place of opening
// it for the periods and the register's switch; 0 or -1: opened as above.
// settingsLoaded: the caller reloaded the system settings cache from
// preferences within the same transaction, so they are not read again.
// registerFile: the caller's open ZORCHCK (a handle), written through in
// place of opening it; 0: opened for the posting.
// insertedAt: the position where the caller's open transaction inserted the
// header through headerHandle (0: none); while it is still the handle's
// record the posting marks it without reading it again.
// accountSpares: count more open handles on ZORACCT that the caller uses for
// nothing else; the posting moves them as it likes (see SpareHandles).
// periods: the periods record as the caller has it current within its open
// transaction; null: read from preferences.
// written, writtenAt: every line of the transaction as the caller's open
// transaction inserted them through lineHandle, in key order, and where each
// went; null: the lines are read.
// registerKeys: with written, its lines are not on file yet (writtenAt is
// not looked at): the caller inserts them once the posting is done, within
// its open transaction, each with the register key it finds here at the
// line's index (0: none). A header that asks for a reversing entry, or a
// posting outside a caller's transaction, is then refused (0).
ZORBASE_API int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle,
                                  int16_t journalHandle, TagGLHeader* header, int16_t preferences,
                                  bool settingsLoaded = false, int16_t registerFile = 0,
                                  uint32_t insertedAt = 0, const int16_t* accountSpares = nullptr,
                                  int32_t spareCount = 0, const PeriodsPref* periods = nullptr,
                                  const std::vector<TagLedgerDetail>* written = nullptr,
                                  const std::vector<uint32_t>* writtenAt = nullptr,
                                  std::vector<int32_t>* registerKeys = nullptr);
// The batch form: count saved GL transactions in turn, several to one
// record-manager transaction, each still posted whole or not at all and with
// the same messages as the single form. posted (may be null) gets for each
// header what the single form returns, headers what it leaves in *header.
// Inside a caller's transaction each goes as the single form. Returns how
// many are posted.
ZORBASE_API int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle,
                                  int16_t journalHandle, TagGLHeader* headers, int32_t count, int32_t* posted);
// Checks the lines without writing; returns the report state (0 clean, 1
// stopped, 2 problems shown and the user went on, or nothing to post).
int GLTranCheckLines(int16_t lineHandle, int16_t accountHandle, TagGLHeader* header, PostResult* result);
// The reversing header: the journal's next number, dated the day after date.
// Returns the status, or 1 when no number could be drawn.
int GLReversingHeaderCreate(int16_t headerHandle, int16_t journalHandle, int32_t date,
                                        TagGLHeader* newHeader, TagGLHeader* reversed, PostResult* result);
// The reversing lines, sides swapped (comment lines keep theirs); returns
// the report state.
int GLReversingLinesCreate(int16_t lineHandle, TagGLHeader* newHeader, TagGLHeader* reversed,
                                       PostResult* result);
// Reads the accounts of the interface slots listed (ended by a value outside
// 0-13): the status of the first failure (shown), 0 when all exist.
int InterfaceAcctsVerify(int32_t climb, int16_t handle, void* account, const void* interfaceRecord,
                                     PostResult* result, ...);
// True when an item of the assembly's lines (first file, by code) is in the
// second file.
bool AssemblyHasComponent(int16_t lineHandle, int16_t itemHandle, const char* code);
// The pay account of a purchase document into the line's account and the
// summary block's text at 776.
void SummaryAcctCopy(char* account, const TagBiPoHeader* document, char* summary);
