// The user-access screen "RSEditUserAccess": each user's id, password, the
// 500 rights, whether the user is limited to assigned warehouses, and which
// warehouses those are (settings/useraccess_whse.h).
//
// Passwords are never shown: the fields start empty, and empty means the
// password stays as it is. A new password is hashed (UserPasswordSet). The
// user record, its hash and its warehouse rows are written in one
// record-manager transaction; deleting a user removes all three or none.
#pragma once

#include "core/export.h"
#include "core/screenfields.h"

// Fields of "RSEditUserAccess".
inline constexpr int kUserFieldId = 1;
inline constexpr int kUserFieldPassword = 2;
inline constexpr int kUserFieldConfirm = 3;
inline constexpr int kUserFieldLimit = 4;
inline constexpr int kUserFieldCopyFrom = 5;

// Messages.
inline constexpr int kMsgUserIdBlank = 21;
inline constexpr int kMsgUserIsSupervisor = 1539;
inline constexpr int kMsgUserCopyUnknown = 1499;
inline constexpr int kMsgUserConfirmDiffers = 1691;
inline constexpr int kMsgUserDeleteAsk = 1497;

// The texts of the question when a user has no right at all.
inline constexpr const char* kUserNoRightsAsk =
    "No access rights have been granted for %s.\nDo you want to process User ID";
inline constexpr const char* kUserNoRightsHint =
    "Click Edit User Permits to assign access rights\nor enter a User Id in the Copy from User field.";

// The screen's fields; the warehouse limit is the only one copied to and
// from the user record.
const FieldBindings& UserAccessFieldTable();

// Runs the screen. 1 after the screen; 0 when it cannot start.
ZORBASE_API int EditUserAccess();
