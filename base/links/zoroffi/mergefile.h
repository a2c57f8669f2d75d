// One customer or vendor merged into letters: the record as a CSV data file
// in the company folder, handed to the merge program named in the settings.
#pragma once
#include <string>

#include "records/custvend_record.h"

enum class MergeKind { kCustomer, kVendor };

// The merge program, beside the dial program in the settings store.
inline constexpr const char* kMergeSettingsKey = "MailMerge";
inline constexpr const char* kMergeSettingsName = "Program";

// The header row and the record's row (RFC 4180, UTF-8, CRLF line ends).
std::string MergeCsv(const TagCustVend& record);
// "MERGE-CUST-<station>.csv" or "MERGE-VEND-<station>.csv".
std::string MergeFileName(MergeKind kind, const char* stationId);
// Writes a new file beside the path and renames it over the path: a reader
// sees the old file or the whole new one. 0, or the errno of the failure
// (the new file is removed again).
int MergeFileWrite(const std::string& path, const std::string& text);
// The whole merge of the code; every failure ends in a box. Always kPkStay.
int MergeRun(MergeKind kind, const char* code);
