// Interface accounts ("0Interface" slots through which receivables,
// payables, billing, purchasing and inventory reach the ledger) and the
// account-in-use checks the account, customer, vendor and entry screens ask.
//
// Account numbers are NUL-terminated texts compared as stored (padding
// included). Handles are record-manager handles; a handle of 0 (or -1 where
// said) makes a check open the file for the call and close it again, and a
// caller's handle gets its key path and position back.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"

// Messages.
inline constexpr int kMsgIfaceSlotEmpty = 9;
inline constexpr int kMsgIfaceAcctUsed = 563;
inline constexpr int kMsgAcctIsGroup = 145;
inline constexpr int kMsgDeptNoBase = 161;
inline constexpr int kMsgDeptCodeLong = 599;
inline constexpr int kMsgDeptCodeNone = 1613;
inline constexpr int kMsgDeptSalesMissing = 149;
inline constexpr int kMsgDeptReturnsMissing = 151;
inline constexpr int kMsgDeptCostMissing = 153;
inline constexpr int kMsgDeptSalesGroup = 155;
inline constexpr int kMsgDeptReturnsGroup = 157;
inline constexpr int kMsgDeptCostGroup = 159;
inline constexpr int kMsgAcctEmptyOpt = 27;
inline constexpr int kMsgAcctEmpty = 1753;
inline constexpr int kMsgAcctDifference = 1755;
inline constexpr int kMsgAcctMissing = 69;

inline constexpr int kSysOptOffsetAccount = 25;

// Whether the slots a screen or job needs are filled: slot 0 when checkSlot0
// is not 0, then the listed slot numbers (1 to 9 count) up to a 0. An empty
// one shows message 9. False without a message when "0Interface" cannot be read.
ZORBASE_API bool InterfaceAcctsSet(int checkSlot0, ...);
// True when the account is none of the slots: slot 0 (message 9) when
// checkSlot0 is not 0, then the listed slots 1 to 9 (message 563) up to a 0.
ZORBASE_API bool InterfaceAcctNotUsed(const char* account, int checkSlot0, ...);
// The interface type letter; 0 when "0Interface" cannot be read.
char InterfaceModeGet();

// out (11 bytes): base and code, each trimmed, joined and blank-padded to 10.
ZORBASE_API int DeptAcctBuild(char* out, const char* base, const char* code);
// The account built from slot 4, 5 or 6 of iface and the code exists and is
// a detail account (messages 149 to 159 otherwise).
ZORBASE_API bool DeptAcctExists(int16_t acctHandle, int slot, const char* code, const InterfacePref* iface);
// With a code: the sales, cost-of-sales and returns accounts built from it
// all exist. Without: the account's number is turned into its code (written
// over the number), which must follow the base of slot 5, 6 or 4.
ZORBASE_API bool DeptAcctCheck(int16_t acctHandle, const char* code, TagAccount* account);

// The account is taken typed or stored: it is looked up as it is keyed.
// Whether a customer (file 22) or vendor (66) has the account as its own.
ZORBASE_API bool CustVendAcctUsed(const char* account, int16_t handle, int fileNumber);
// True (message 563 shown) when the account is a control account or a
// customer's or vendor's account.
// A screen that checks account after account hands in its open customer and
// vendor handles (0: opened here for the check).
ZORBASE_API bool AcctUsedByCustVend(const char* account, const InterfacePref* iface, int16_t customers = 0,
                                    int16_t vendors = 0);
// Whether a vendor has the account as its second account.
ZORBASE_API bool VendAcctUsed(const char* account, int16_t handle);
// Whether an unposted, live receiving or purchase return is paid at once
// against the account.
ZORBASE_API bool PurchaseAcctUsed(const char* account, int16_t handle);

// Validates an account typed into a transaction or set-up field. *accepted
// tells the outcome; the result is false only when ZORACCT or "0Interface"
// could not be read (*status then holds the status). acctHandle -1 opens
// ZORACCT for the call; iface null reads "0Interface".
bool AcctEntryValidate(const char* account, bool* accepted, int16_t* status, int16_t acctHandle,
                                   const InterfacePref* iface, bool allowEmpty, bool skip, bool show);
// The first account when it is given and accepted, else the second.
ZORBASE_API bool AcctEntryValidateEither(const char* first, const char* second, bool* accepted, int16_t* status,
                                         int16_t acctHandle, const InterfacePref* iface, bool skip, bool show);
// The specific account when not empty, else the default; false when both are.
ZORBASE_API bool AcctPickDefault(const char* specific, const char* fallback, char* out);
