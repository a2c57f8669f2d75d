// The preference records of the general file ZORGNRL (data file 29). Each
// begins with its 16-byte key: "0" and the name blank-padded to 15
// characters, then NUL. A reader passes the 15 characters as the key and the
// record's fixed size as the data length. Each record's header gives its key
// text and ties it to the record type through kPrefKeyOf.
#pragma once

inline constexpr int kPrefKeySize = 16;

// The key each record type is read by (PrefRead, core/prefread.h); records
// kept under several keys (the user-defined-field labels) have none.
template <class Record>
inline constexpr const char* kPrefKeyOf = nullptr;
