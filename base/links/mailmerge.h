// Mail merge of customers and vendors into letters: forwarders to the
// office mail-merge library, which is no part of these libraries. It is
// loaded by name from the program folder on first use and stays loaded; a
// missing library or entry is reported with the system's text and the call
// answers 0, so the screens go on without it.
#pragma once

// The library's file name in the program folder.
inline constexpr const char* kMailMergeLibrary = "ZorOffi.so";

// The entry's result for the code, 0 when it cannot be called.
int CustomerMailMerge(const char* code);
int VendorMailMerge(const char* code);
