/*
 * Helpers for checking folders and memory, comparing amounts, reading fields from raw records and
 * tidying address and position blocks. The folder and memory checks show their own message before
 * reporting a problem. Block routines edit the caller's memory in place by fixed offsets and do
 * nothing for null.
 */
#include "core/utilities.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/messages.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"

namespace {

constexpr int kVoidTextOffset = 38;

constexpr int kMsgOutOfMemory = 1;
constexpr int kMsgFolderBlank = 23;
constexpr int kMsgFolderMissing = 351;
constexpr int kMsgMemoryQuery = 525;

char g_monthAbbr[4];

// Tests a terminated copy, since a full-width line may have no terminator of its own.
bool LineBlank(const char* line) {
  char text[kAddressLineSize];
  std::memcpy(text, line, kAddressLineSize - 1);
  text[kAddressLineSize - 1] = 0;
  return PkTextIsBlank(text);
}

char* Line(void* address, int index) { return static_cast<char*>(address) + index * kAddressLineSize; }

}  // namespace

// ---- Folders, memory, amounts, texts ------------------------------------------

bool PathValidate(char* folder) {
  if (!folder || PkTextIsBlank(folder)) {
    MsgShow(kMsgFolderBlank, kMsgOwnHelp);
    return false;
  }
  PkTextNormalize(folder, kPkTrimSpace);
  if (PkFolderExists(folder)) return true;
  // A drive letter alone ("Q:") has no folder above it to fall back on.
  bool bareDrive = std::strlen(folder) == 2 && folder[1] == ':';
  if (!bareDrive) {
    std::string parent = folder;
    size_t cut = parent.find_last_of('/');
    if (cut != std::string::npos) {
      // A missing folder still passes if its parent exists. For "/new" the cut is 0, so one
      // character is kept to make the parent "/" and not an empty path.
      parent.resize(cut == 0 ? 1 : cut);
      if (PkFolderExists(parent.c_str())) return true;
    }
  }
  MsgShow(kMsgFolderMissing, kMsgOwnHelp);
  return false;
}

// True means do not go ahead: memory is short or the query failed. A request equal to the free
// amount counts as short.
bool MemoryShortCheck(unsigned size) {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    MsgShow(kMsgMemoryQuery, kMsgOwnHelp);
    return true;
  }
  unsigned long long available = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
  if (size >= available) {
    MsgShow(kMsgOutOfMemory, kMsgOwnHelp);
    return true;
  }
  return false;
}

// Change from a to b: 100 to 75 gives -25. Amounts PkEqual accepts as equal give exactly 0.
double AmountDelta(double a, double b) {
  if (PkEqual(a, b)) return 0;
  return AmountDeltaRaw(a, b);
}

double AmountDeltaRaw(double a, double b) {
  if (a == 0) return b;
  if (b == 0) return -a;
  return b - a;
}

bool TextIsVoid(const void* record) {
  if (!record) return false;
  return strncasecmp(static_cast<const char*>(record) + kVoidTextOffset, "VOID", 4) == 0;
}

// Returns one shared buffer that the next call overwrites. A month outside 1 to 12 gives an empty
// string.
const char* DateMonthAbbr(int32_t date) {
  static const char* const kMonths[13] = {nullptr, "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul",   "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year, month, day;
  PkDateSplit(date, &year, &month, &day);
  g_monthAbbr[0] = 0;
  if (month >= 1 && month <= 12) std::memcpy(g_monthAbbr, kMonths[month], 4);
  return g_monthAbbr;
}

// The length is bounded in case the field has no terminator. "000123" becomes "123"; all zeros
// leave an empty string.
int DocNumberTrimZeros(const void* document, char* out) {
  const char* number = static_cast<const char*>(document) + 1;
  size_t n = strnlen(number, sizeof(TagBiPoHeader::docNumber) - 1);
  size_t i = 0;
  while (i < n && number[i] == '0') ++i;
  std::memcpy(out, number + i, n - i);
  out[n - i] = 0;
  return 0;
}

// ---- Address blocks -----------------------------------------------------------

int AddressLinesCompact(void* address, int flag) {
  if (!address) return 0;
  char copy[kNameAddressBlockSize];
  std::memcpy(copy, address, sizeof copy);
  std::memset(copy, 0, kAddressLines * kAddressLineSize);
  int next = 0;
  for (int i = 0; i < kAddressLines; ++i) {
    if (!flag && i == 1) {
      std::memcpy(Line(copy, 1), Line(address, 1), kAddressLineSize);
      continue;
    }
    if (LineBlank(Line(address, i))) continue;
    if (!flag && next == 1) next = 2;
    std::memcpy(Line(copy, next++), Line(address, i), kAddressLineSize);
  }
  std::memcpy(address, copy, sizeof copy);
  return 0;
}

int AddressLineFill(void* address, int flag) {
  if (!address) return 0;
  char* text = static_cast<char*>(address) + kAddressMovableText;
  for (int i = 0; i < kAddressLines; ++i) {
    if (!flag && i == 1) continue;
    char* line = Line(address, i);
    if (!LineBlank(line)) continue;
    std::memset(line, 0, kAddressLineSize);
    std::memcpy(line, text, kAddressMovableSize);
    line[kAddressMovableSize] = 0;
    std::memset(text, 0, kAddressMovableSize);
    return 0;
  }
  return 0;
}

int CompanyAddressCompact(void* address) {
  if (!address) return 0;
  static constexpr int kSlots[] = {0, 2, 3, 4};
  char lines[kAddressLines][kAddressLineSize] = {};
  int next = 0;
  for (int i : kSlots) {
    if (LineBlank(Line(address, i))) continue;
    std::memcpy(lines[kSlots[next++]], Line(address, i), kAddressLineSize);
  }
  std::memcpy(address, lines, sizeof lines);
  return 0;
}
// Pairs A B C D E become B C E D 0: pair 3 stays put. The moves must run in this order, so that
// each source is read before it is overwritten.
void PositionPairsShift(int32_t* block) {
  if (!block) return;
  auto move = [block](int to, int from) {
    block[2 * to] = block[2 * from];
    block[2 * to + 1] = block[2 * from + 1];
  };
  move(0, 1);
  move(1, 2);
  move(2, 4);
  block[8] = block[9] = 0;
}

// The same shift on single values: 1 2 3 4 5 becomes 2 3 5 4 0.
void PositionSlotsShift(int32_t* block) {
  if (!block) return;
  block[0] = block[1];
  block[1] = block[2];
  block[2] = block[4];
  block[4] = 0;
}
