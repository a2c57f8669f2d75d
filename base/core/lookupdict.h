// Names between data files and the column dictionary. The dictionary serves
// the whole product family; each program names its data files with its own
// prefix, and the dictionary keeps them under the name without it
// (ZORACCT.DB is the table ACCT).
#pragma once
#include <cstdint>

#include "core/dictionary.h"

// Product numbers of the running program: 1 this system (ZOR14), 2 KYP14,
// 3 KYQE14, 4 KYQS14, 5 KYJC13; any other number counts as 1.
void ProductNumberSet(int number);
int ProductNumberGet();
// The running product's code, at most 7 characters with NUL.
char* ProductCodeGet(char* out);

// The table name of a data file (a name or a path): 12 characters,
// blank-padded, NUL at 12 (out holds 13 bytes). A file without the running
// program's prefix gives 12 blanks. Returns 0.
int DictTableName(const char* path, char* out);

// Turns a table name, in place, into the data-file name with the running
// program's prefix and ".DB", blank-padded to 16 (name holds 17 bytes).
char* DictFileName(char* name);

// The value type of a dictionary type (kLook...).
int DictLookupType(int dictType);

// Fills a descriptor from a 130-byte dictionary entry.
void DictFieldDescFill(DictFieldDesc* out, const void* entry);
