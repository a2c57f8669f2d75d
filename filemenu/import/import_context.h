// What one import command carries from its screen through every step of the
// run: the record type and its files, the layout's field descriptors, the
// input and the line being parsed, the layout editor's request and the note
// of the last field that would not convert. In-process only: its layout is
// the compiler's, never written anywhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/dictionary.h"
#include "panelkit/panelkit.h"

inline constexpr int kImportPathSize = 260;
inline constexpr int kImportRecordMax = 795;     // the longest record imported
inline constexpr int kImportFieldTextMax = 254;  // characters of one field of a line
inline constexpr int kImportBadTextSize = 21;    // the note keeps 20 characters
inline constexpr int kImportNoBadField = -2;
inline constexpr int kImportStatusTexts = 19;

// Record types, by the data-file number of the records imported.
inline constexpr int kImportCustomers = 22;
inline constexpr int kImportVendors = 66;
inline constexpr int kImportProducts = 43;
inline constexpr int kImportServices = 52;
inline constexpr int kImportAssets = 9;
inline constexpr int kImportLedger = 1;

struct ImportContext;

// A text of the line longer than its field, cut to the field's width.
struct ImportCut {
  int32_t field;        // index in the layout
  int32_t length;       // characters given
  std::string dropped;  // what did not fit
};
// A step of the run, a per-type callback or the type's importer: 1 go on,
// 0 stop.
using ImportStep = int (*)(ImportContext* context);
using ImportRecordHook = int (*)(ImportContext* context, void* record);
using ImportMergeHook = int (*)(ImportContext* context, void* stored, const void* fresh);
using ImportImporter = int (*)(ImportContext* context, void* log, int phase);

// What the import screen asks of the layout editor.
struct ImportLayoutRequest {
  int32_t type = 0;
  char name[kImportPathSize] = {};  // the layout's file name, ".IPT" included
};

// The layout reader's state.
struct ImportLayoutReader {
  int handle = -1;
  char buffer[512] = {};
  int32_t size = 0;
  int32_t position = 0;
  int32_t lastError = 0;
};

struct ImportContext {
  int32_t type = kImportCustomers;
  char layoutName[kImportPathSize] = {};
  char layoutPath[kImportPathSize] = {};
  char inputPath[kImportPathSize] = {};
  char delimiter[2] = {',', 0};
  char quote[2] = {'"', 0};
  int32_t overwrite = 0;  // 0 not asked, 1 ask each, 2 overwrite all, 3 skip all, 4 cancel
  int32_t typeIndex = 0;
  uint8_t validated = 0;
  TagForm* form = nullptr;
  PkWindowBlock status{};
  char* statusTexts[kImportStatusTexts] = {};
  int32_t lineNumber = 0;  // over non-blank lines
  int32_t linesFound = 0;
  char* code = nullptr;    // the record's key: the first field of the record
  int inputHandle = -1;
  uint8_t* record = nullptr;
  // The layout: one descriptor per field in line order; fields.size() may
  // hold one more, the end entry of field number -1.
  int32_t fieldCount = 0;
  std::vector<DictFieldDesc> fields;
  char* readBuffer = nullptr;
  char* line = nullptr;    // the line being parsed
  uint8_t recordBuffer[kImportRecordMax] = {};
  int16_t recordLength = 0;
  ImportLayoutRequest editor;
  ImportLayoutReader reader;
  uint8_t interfacePrefs[182] = {};
  char key[255] = {};
  int32_t badField = kImportNoBadField;  // index of the last field that did not convert
  char badText[kImportBadTextSize] = {};
  std::vector<ImportCut> cuts;  // of the line parsed last
  ImportStep prepare = nullptr;
  ImportStep records = nullptr;
  ImportStep finish = nullptr;
  ImportRecordHook defaults = nullptr;
  ImportMergeHook merge = nullptr;
  ImportRecordHook check = nullptr;
  ImportImporter importer = nullptr;
  // The type's empty record with its text fields padded, made once.
  std::vector<uint8_t> blankRecord;
  int32_t blankType = 0;
};
