// The converter frame, the support routines and the generic copy.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"

namespace {

inline constexpr int kStatusKeyField = 1;
inline constexpr int kStatusTextMax = 100;
inline constexpr int kMsgNoMemory = 1;

// A key as text for the status window: its bytes with what does not print
// (the ends of its texts) as blanks, trailing blanks left off.
void StatusKeyShow(const uint8_t* key, size_t size) {
  char text[kStatusTextMax + 1] = {};
  size_t n = 0;
  for (size_t i = 0; i < size && i < kStatusTextMax; ++i) {
    text[i] = std::isprint(key[i]) ? static_cast<char>(key[i]) : ' ';
    if (text[i] != ' ') n = i + 1;
  }
  text[n] = 0;
  StatusWindowSetText(kStatusKeyField, -1, text);
}

size_t TextLength(const char* source, size_t width) {
  const void* end = std::memchr(source, 0, width);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - source) : width;
}

}  // namespace

int ConvertFrame(int16_t newHandle, int16_t oldHandle, int newLength, const ConvertFill& fill, int olderMax) {
  std::unique_ptr<uint8_t[]> older(new (std::nothrow) uint8_t[static_cast<size_t>(olderMax)]);
  std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[static_cast<size_t>(newLength)]);
  if (!older || !record) {
    MsgShow(kMsgNoMemory, -1);
    return -1;
  }
  std::memset(older.get(), 0, static_cast<size_t>(olderMax));
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  int status = NxRead(nx::kOpGetFirst, oldHandle, key, older.get(), olderMax);
  while (status == 0) {
    StatusKeyShow(key, sizeof key);
    std::memset(record.get(), 0, static_cast<size_t>(newLength));
    ConvertRecord out;
    out.length = newLength;
    out.olderLength = NxLastLength(oldHandle);
    status = fill(older.get(), record.get(), &out);
    if (status != 0) return status;
    if (out.insert) {
      status = NxWrite(nx::kOpInsert, newHandle, nullptr, record.get(), out.length);
      if (status != 0) return status;
    }
    // A shorter older record leaves no bytes of the one before it.
    std::memset(older.get(), 0, static_cast<size_t>(olderMax));
    std::memset(key, 0, sizeof key);
    status = NxRead(nx::kOpGetNext, oldHandle, key, older.get(), olderMax);
  }
  return status == nx::kEndOfFile ? 0 : status;
}

void ConvertText(char* target, size_t targetWidth, const char* source, size_t sourceWidth) {
  if (targetWidth == 0) return;
  size_t n = TextLength(source, sourceWidth);
  if (n > targetWidth - 1) n = targetWidth - 1;
  std::memcpy(target, source, n);
  std::memset(target + n, 0, targetWidth - n);
}

namespace {

// A code's stored form: blank-padded to the width of a member of targetWidth bytes.
void PadCode(char* target, size_t targetWidth) {
  if (targetWidth == 0) return;
  for (size_t i = std::strlen(target); i + 1 < targetWidth; ++i) target[i] = ' ';
}

}  // namespace

void ConvertCode(char* target, size_t targetWidth, const char* source, size_t sourceWidth) {
  ConvertText(target, targetWidth, source, sourceWidth);
  PadCode(target, targetWidth);
}

bool ConvertIsDeletedName(const char* text, size_t width) {
  size_t n = TextLength(text, width);
  return n == sizeof kOldDeletedName - 1 && std::memcmp(text, kOldDeletedName, n) == 0;
}

int ConvertOldFileOpen(int fileNumber, int16_t* handle) {
  *handle = 0;
  std::string path = DataFolderFile(FileNameOld(fileNumber));
  int status = NxOpen(handle, path.c_str(), nx::kModeNormal);
  if (status == nx::kNotRecordManagerFile) MsgDbErrorPath(status, 0, -100, path.c_str(), nx::kModeNormal);
  if (status != 0) *handle = 0;
  return status;
}

int ConvertUpperCopy(char* target, int targetWidth, const char* source, int sourceWidth) {
  if (targetWidth <= 0) return 0;
  ConvertText(target, static_cast<size_t>(targetWidth), source, sourceWidth > 0 ? sourceWidth : 0);
  for (char* c = target; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return 0;
}

void ConvertUpperCode(char* target, size_t targetWidth, const char* source, size_t sourceWidth) {
  ConvertUpperCopy(target, int(targetWidth), source, int(sourceWidth));
  PadCode(target, targetWidth);
}

int ConvertOpenItemBuild(void* openItem, const void* older, int variant) {
  auto* item = static_cast<TagOpenInvoice*>(openItem);
  if (variant != kConvertVariantMain && variant != kConvertVariantSecond) return -1;
  std::memset(item, 0, sizeof *item);
  if (variant == kConvertVariantSecond) return 0;
  const auto* old = static_cast<const OldOpenItem*>(older);
  ConvertText(item->code, old->code);
  ConvertText(item->invoiceNumber, old->invoiceNumber);
  ConvertUpperCode(item->salesperson, sizeof item->salesperson, old->salesperson, sizeof old->salesperson);
  ConvertText(item->reference, old->reference);
  item->type = old->kindLetter;
  item->source = old->source;
  item->origin = old->origin;
  switch (old->kindLetter) {
    case 'C': item->kind = kOIKindCreditMemo; break;
    case 'D': item->kind = kOIKindDebitMemo; break;
    case 'F': item->kind = '5'; break;
    case 'P': item->kind = kOIKindPayment; break;
    default: item->kind = kOIKindInvoice; break;
  }
  // Due, discount, document and other date, then the five amounts.
  static_assert(offsetof(TagOpenInvoice, reserved102) - offsetof(TagOpenInvoice, dueDate) == sizeof old->values);
  std::memcpy(&item->dueDate, old->values, sizeof old->values);
  item->documentRecord = old->documentRecord;
  return 0;
}

int ConvertAddressBuild(void* block, const void* older, int variant) {
  auto* out = static_cast<NameAddressBlock*>(block);
  char* lines[5] = {out->name, out->contact, out->addressLine1, out->addressLine2, out->addressLine3};
  if (variant == kConvertVariantMain) {
    const auto* old = static_cast<const OldAddress7*>(older);
    std::memset(out, 0, sizeof *out);
    for (int i = 0; i < 5; ++i) ConvertText(lines[i], 41, old->lines[i], 41);
    ConvertText(out->city, old->city);
    ConvertText(out->state, old->state);
    ConvertText(out->zipCode, old->zipCode);
    ConvertText(out->phone, old->phone);
    ConvertText(out->country, old->country);
    ConvertText(out->customerText, old->customerText);
    return 0;
  }
  if (variant == kConvertVariantSecond) {
    const auto* old = static_cast<const OldAddress8*>(older);
    std::memset(out, 0, sizeof *out);
    ConvertText(out->name, old->name);
    char* rest[4] = {out->contact, out->addressLine1, out->addressLine2, out->addressLine3};
    for (int i = 0; i < 4; ++i) ConvertText(rest[i], 41, old->lines[i], 41);
    // The fifth line holds what the sixth of variant 7 splits up.
    OldAddress7 split{};
    std::memcpy(split.city, old->lines[4], 41);
    ConvertText(out->city, split.city);
    ConvertText(out->state, split.state);
    ConvertText(out->zipCode, split.zipCode);
    ConvertText(out->phone, split.phone);
    ConvertText(out->country, old->country);
    return 0;
  }
  return -1;
}

int ConvertOpenItemInsert(int16_t handle, int fileNumber, void* openItem) {
  auto* item = static_cast<TagOpenInvoice*>(openItem);
  NxSetDefaults(handle, kOIKeyRecordId, -1);
  TagOpenInvoice last{};
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  int status = NxRead(nx::kOpGetLast, handle, key, &last, sizeof last);
  int64_t next = 1;
  if (status == 0) {
    next = static_cast<int64_t>(last.recordId) + 1;
  } else if (status != nx::kEndOfFile) {
    MsgDbError(status, 0, nx::kOpGetLast, fileNumber, 0);
    return status;
  }
  item->recordId = next > 0 && next <= INT32_MAX ? static_cast<int32_t>(next) : 1;
  status = NxWrite(nx::kOpInsert, handle, nullptr, item, sizeof *item);
  if (status != 0) MsgDbError(status, 0, nx::kOpInsert, fileNumber, 0);
  return status;
}

int ConvertCopy(int16_t newHandle, int16_t oldHandle, int bufferSize, ConvertRecordHook hook, void* cookie) {
  if (bufferSize <= 0) bufferSize = kConvertCopyBuffer;
  return ConvertFrame(
      newHandle, oldHandle, bufferSize,
      [&](const uint8_t* older, uint8_t* record, ConvertRecord* out) -> int {
        out->length = std::clamp(out->olderLength, 0, bufferSize);
        std::memcpy(record, older, static_cast<size_t>(out->length));
        return hook ? hook(record, out->length, cookie) : 0;
      },
      bufferSize);
}
