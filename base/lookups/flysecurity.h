// The check list of the user-access screen: one row per protected function
// of the program-wide table ZORGEN2.DB, marked where the user being edited
// holds the function's right. F3 marks or clears one function, F7 all of
// them, F10 (or choosing a row) takes the marks into the user's rights.
//
// The marks are the list's own for the one call: ZORGEN2.DB is only read, so
// two people editing users at the same time never see each other's marks,
// and the table every station checks rights against never changes here.
#pragma once
#include <cstdint>

#include "lookups/lookup.h"

inline constexpr uint8_t kSecMarkGranted = 0xFB;  // the check mark
inline constexpr uint8_t kSecMarkNone = ' ';

// userRecord: the caller's 531-byte user record, rights in clear form from
// offset 30 ('Y' granted, 'N' refused). 1 when the marks were accepted (the
// rights of every listed function are then written: 'Y' marked, 'N' not;
// other rights stay); 0 when the list was left or on an error, the record
// then unchanged. The first argument is not used.
int FlySecurityFunctions(int unused, char* userRecord);
