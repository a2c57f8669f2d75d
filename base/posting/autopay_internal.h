// Helpers the selection and the check writing share; not exported.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "posting/autopay.h"

namespace autopay {

using CheckMap = std::map<std::string, std::string>;
using LineList = std::vector<AutoPayLine>;

// The objects the fixed layouts name by 32-bit handles. 0 is never a handle;
// a handle not (or no longer) in the registry finds nothing.
int32_t CheckMapCreate();
CheckMap* CheckMapOf(int32_t handle);
void CheckMapFree(int32_t handle);
int32_t LineListCreate();
LineList* LineListOf(int32_t handle);
void LineListFree(int32_t handle);

// Zero-fills dst and copies src up to its NUL or srcWidth characters, at
// most dstSize - 1 of them.
void CopyText(char* dst, int dstSize, const char* src, int srcWidth);
// The same code once trailing blanks are set aside.
bool CodeEqual(const char* a, const char* b, int width);
// A failure on the work file, which has no data-file number.
int ReportWork(int status, int operation);
// The payment's key in the check-number map.
std::string PaymentKey(const AutoPayPayment& payment);

}  // namespace autopay
