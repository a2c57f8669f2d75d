// The set-up store, the defaults and the colour palette.
#include <cstdio>
#include <cstring>
#include <string>

#include "nexdb/nexdb.h"
#include "reptor/reptor.h"

using namespace rp;

namespace {

constexpr int kKeyLength = 16 + 51;

// One open handle of the store, closed on every way out.
class StoreHandle {
 public:
  StoreHandle() = default;
  ~StoreHandle() {
    if (open_) NxClose(handle_);
  }
  StoreHandle(const StoreHandle&) = delete;
  StoreHandle& operator=(const StoreHandle&) = delete;
  // A failed Open leaves nothing to close, so the same object may try again, as ReportSetupUpdate
  // does after making the store. After a successful one, a second Open would lose the first
  // handle.
  int16_t Open(const std::string& path, int16_t mode) {
    int16_t st = NxOpen(&handle_, path.c_str(), mode);
    open_ = st == nx::kOk;
    return st;
  }
  int16_t handle() const { return handle_; }

 private:
  int16_t handle_ = -1;
  bool open_ = false;
};

// A null or empty folder means the current one. Trailing slashes go, so "/data/" and "/data" give
// the same path.
std::string StorePath(const char* baseFolder) {
  std::string folder = baseFolder ? baseFolder : "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return (folder.empty() ? std::string(".") : folder) + "/" + kRpSetupFile;
}

// Station id and report name as the key holds them: the text up to its NUL,
// without trailing blanks, NUL-padded.
void NormaliseField(char* field, size_t width) {
  // Looking at width - 1 bytes keeps room for a NUL at the end. With "AB" and two blanks in 16
  // bytes, n falls from 4 to 2 and 14 bytes are cleared.
  size_t n = strnlen(field, width - 1);
  while (n > 0 && field[n - 1] == ' ') --n;
  std::memset(field + n, 0, width - n);
}

// Builds the key from a normalised copy, leaving the caller's record as it is; key must have room
// for kKeyLength bytes.
void KeyOf(const TagRepSetup& s, char* key) {
  TagRepSetup copy = s;
  NormaliseField(copy.stationId, sizeof copy.stationId);
  NormaliseField(copy.reportName, sizeof copy.reportName);
  std::memcpy(key, copy.stationId, sizeof copy.stationId);
  std::memcpy(key + sizeof copy.stationId, copy.reportName, sizeof copy.reportName);
}

int16_t CreateStore(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = kRpSetupSize;
  spec.pageSize = 4096;
  // One key made of two segments, station id then report name. The positions in keys count from 1,
  // so the name at offset 16 starts at 17. Neither segment regards case.
  spec.keyCount = 1;
  const int16_t text = nx::kKeyExtendedType | nx::kKeyCaseInsensitive;
  const nx::NxKeySpec keys[2] = {
      {1, 16, int16_t(text | nx::kKeySegmented), 0, nx::kTypeString, 0, 0, 0, 0},
      {17, 51, text, 0, nx::kTypeString, 0, 0, 0, 0},
  };
  int16_t st = NxCreate(path.c_str(), &spec, keys, sizeof keys, 0);
  // Another process may have made the store since the failed open; its file serves as well.
  return st == nx::kFileExists ? nx::kOk : st;
}

}  // namespace

void ReportSetupDefaults(TagRepSetup* setup) {
  if (!setup) return;
  char station[16], name[51];
  // The two names identify the record and must outlive the memset.
  std::memcpy(station, setup->stationId, sizeof station);
  std::memcpy(name, setup->reportName, sizeof name);
  std::memset(setup, 0, sizeof *setup);
  std::memcpy(setup->stationId, station, sizeof station);
  std::memcpy(setup->reportName, name, sizeof name);
  for (int f = 0; f < kRpFonts; ++f) {
    TagRepSetupFont& font = setup->fonts[f];
    std::snprintf(font.face, sizeof font.face, "%s", "DejaVu Sans Mono");
    font.size = 10;
    // VorRepGetRGBColor turns -1 into 0, which is black.
    font.colour = -1;
  }
  setup->fonts[0].size = 12;  // the company name heads the page
  setup->fonts[0].style = kRpStyleBold;
  setup->paperCode = kRpPaperLetter;
  std::snprintf(setup->paperName, sizeof setup->paperName, "%s", "Letter");
  setup->orientation = 1;
  setup->copies = 1;
}

// Takes the station id and report name from setup and replaces the whole of it. A missing store or
// record is no failure: the defaults come back with 1. Any other error gives 0 and leaves setup
// unchanged.
int16_t ReportSetupRead(TagRepSetup* setup, const char* baseFolder) {
  if (!setup) return 0;
  char key[kKeyLength];
  KeyOf(*setup, key);
  StoreHandle store;
  int16_t st = store.Open(StorePath(baseFolder), nx::kModeReadOnly);
  if (st == nx::kFileNotFound) {
    ReportSetupDefaults(setup);
    return 1;
  }
  if (st != nx::kOk) return 0;
  TagRepSetup found{};
  st = NxRead(nx::kOpGetEqual, store.handle(), key, &found, sizeof found);
  if (st == nx::kKeyNotFound) {
    ReportSetupDefaults(setup);
    return 1;
  }
  if (st != nx::kOk) return 0;
  *setup = found;
  return 1;
}

int16_t ReportSetupUpdate(const TagRepSetup* setup, const char* baseFolder) {
  if (!setup) return 0;
  TagRepSetup record = *setup;
  // The record is stored with its names in the same form that KeyOf searches by.
  NormaliseField(record.stationId, sizeof record.stationId);
  NormaliseField(record.reportName, sizeof record.reportName);
  std::string path = StorePath(baseFolder);
  StoreHandle store;
  int16_t st = store.Open(path, nx::kModeNormal);
  if (st == nx::kFileNotFound) {
    if (CreateStore(path) != nx::kOk) return 0;
    st = store.Open(path, nx::kModeNormal);
  }
  if (st != nx::kOk) return 0;
  // Another process may insert the same pair between the read and the
  // insert: then the insert meets its record and it is updated instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    char key[kKeyLength];
    KeyOf(record, key);
    TagRepSetup old{};
    st = NxRead(nx::kOpGetEqual, store.handle(), key, &old, sizeof old);
    if (st == nx::kOk) return NxWrite(nx::kOpUpdate, store.handle(), nullptr, &record, sizeof record) == nx::kOk;
    if (st != nx::kKeyNotFound) return 0;
    st = NxWrite(nx::kOpInsert, store.handle(), nullptr, &record, sizeof record);
    if (st == nx::kOk) return 1;
    // A duplicate sends the loop round once more to look for the other record; a second duplicate
    // ends in 0.
    if (st != nx::kDuplicateKey) return 0;
  }
  return 0;
}

int16_t ReportCustomLayoutExist(const char*, const char*, const char*) { return 0; }

// Packs a palette colour with red in the low byte: 12 is {255, 0, 0} and gives 255, 1 is {0, 0,
// 128} and gives 128 * 65536 = 8388608. An index outside -1 to 15 gives -1.
int32_t VorRepGetRGBColor(int32_t colour) {
  static constexpr uint8_t kPalette[16][3] = {
      {0, 0, 0},     {0, 0, 128},     {0, 128, 0},   {0, 128, 128},   {128, 0, 0},   {128, 0, 128},
      {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
      {255, 0, 0},   {255, 0, 255},   {255, 255, 0}, {255, 255, 255}};
  if (colour == -1) return 0;
  if (colour < 0 || colour > 15) return -1;
  const uint8_t* c = kPalette[colour];
  return c[0] | (c[1] << 8) | (c[2] << 16);
}
