// The frame every pick list runs through. A list declares what it is once
// (FlyList: its file, row, title, columns, keys and routines) and the frame
// fills the dialog's descriptor, data block, work block, key table, columns,
// title and row buffer of one run from it; the call adds only what the
// caller gives (window, start, the add/edit routine). The run state of a
// list lives in an object of the call that the descriptor carries
// (routineData, reached with FlyStateOf), never in module globals: a list
// opened from a key of another list, or the session interface, leaves the
// other run's state alone. Marked for export only where the menu libraries
// call it (the company list, editors opened off a ledger line).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/dictionary.h"
#include "core/export.h"
#include "core/screenkeys.h"
#include "lookups/lookup.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

// One key of a list, applied in order after the key groups.
struct FlyKey {
  enum Act : uint8_t { kBind, kUnbind, kDisable };
  int32_t key = 0;
  LookupRoutine routine = nullptr;  // kBind
  Act act = kBind;
};
inline constexpr FlyKey FlyUnbind(int32_t key) { return FlyKey{key, nullptr, FlyKey::kUnbind}; }
inline constexpr FlyKey FlyDisable(int32_t key) { return FlyKey{key, nullptr, FlyKey::kDisable}; }

inline constexpr int kFlyFields = 25;  // dictionary columns a list may name
inline constexpr int kFlyKeys = 8;

// What one pick list is.
struct FlyList {
  enum Dialog : uint8_t {
    kStandard,   // the file dialog with a handle, else the plain one
    kPlain,      // rows only from the list's routines
    kColumns,    // the column dictionary's list (LookupColumnsRun)
    kVariables,  // the form variables' list (LookupVariablesRun)
    kFixedCols,  // the purchase history's built-in columns
  };
  int file = 0;          // data file of the rows, for reports; 0 for rows of the list's own
  int recordLength = 0;  // bytes of a row
  int title = 0;         // numbered text, or
  const char* titleText = nullptr;
  // Columns from the dictionary of columnsFile, columnRows reserved (the
  // rows after the last field stay empty); 0 ends the fields. No
  // columnsFile: the call gives its own (OwnColumns, Columns).
  int columnsFile = 0;
  int columnRows = 0;
  int fields[kFlyFields] = {};
  // Filter columns (one per value handed to FilterRun), the same way.
  int filterFile = 0;
  int filterRows = 0;
  int filterFields[4] = {};
  unsigned keyGroups = 0;  // ScreenKeysInit
  int keyLines = 0;        // message of the key lines, 0 none
  FlyKey keys[kFlyKeys] = {};  // key 0 ends
  int16_t keyNumber = 0;
  // The standard readers of a file list where the list names none.
  bool fileReaders = false;
  LookupRoutine readRecord = nullptr;
  LookupRoutine readSearch = nullptr;
  LookupRoutine rowPosition = nullptr;
  LookupRoutine select = nullptr;
  LookupRoutine startFind = nullptr;
  LookupRoutine searchEdit = nullptr;
  LookupRoutine countRows = nullptr;  // rows of a list of its own, for the scroll bar
  LookupRoutine rowMark = nullptr;    // rows shown marked (LookupRowMark)
  FdPrintRoutine print = nullptr;
  bool noPrompt = false;     // no search line
  bool noSearchKey = false;  // typed characters do not search
  Dialog dialog = kStandard;
  int16_t runMode = 0;       // 0: mode 4
  int colors = kColorsPickList;
};

class FlyFrame {
 public:
  // The list on handle (0 for rows of its own); state becomes the
  // descriptor's routineData. Ok() is false when a dictionary failed.
  ZORBASE_API FlyFrame(const FlyList& list, int16_t handle, void* state = nullptr);
  FlyFrame(const FlyFrame&) = delete;
  FlyFrame& operator=(const FlyFrame&) = delete;

  bool Ok() const { return ok_; }
  // False when the key lines of the list's message could not be loaded.
  bool KeysOk() const { return keysOk_; }

  // Column rows of the list's own (count of them, an empty row is added).
  ZORBASE_API void OwnColumns(const TagLookUpField* rows, int count);
  void OwnFilter(const TagLookUpField* rows, int count);
  // The frame's column rows, for a list that adjusts their formats.
  TagLookUpField* ColumnRows() { return columns_.data(); }
  void Title(int number);
  void Title(const char* text);
  void PrintTitle(const char* text) { lookup.printTitle = text; }
  void Subtitle(const char* text);
  // F8 and F9 bound to routine, or taken out when null.
  void AddEdit(LookupRoutine routine);
  void Bind(int32_t key, LookupRoutine routine) { LookupKeyBind(&lookup, key, routine); }
  ZORBASE_API void Window(int top, int left, int rows, int width);
  // startMode 1 on the start code when not blank, else on remembered when
  // given and not blank, else the first row.
  void Start(const char* start, const char* remembered = nullptr);
  // Starts on the key bytes as they are (length of them).
  ZORBASE_API void StartOnKey(const void* key, int length);
  void StartFirst() { lookup.startMode = kFdStartFirst; }
  bool StartsOnKey() const { return lookup.startMode == kFdStartKey; }
  // The key path the list reads on (the handle's own is the caller's
  // business: FlyKeyPath).
  void KeyNumber(int16_t key) { data.keyNumber = key; }
  // The state the list's routines reach (routineData).
  void State(void* state) { lookup.routineData = state; }
  // Rows read into the caller's buffer in place of the frame's.
  void RowBuffer(void* record) { data.record = record; }

  ZORBASE_API int Run();
  ZORBASE_API int FilterRun(void** values);
  // Calls routine on the descriptor as the list calls a key's routine on
  // its row, with key in the work block (an editor reads F8 add or F9
  // change there); the routine's result.
  int32_t Call(LookupRoutine routine, int32_t key);

  uint8_t* Row() { return row_.data(); }

  TagLookUp lookup{};
  LookupDataBlock data{};
  PkKeyTable keys{};

 private:
  FlyList::Dialog dialog_ = FlyList::kStandard;
  bool ok_ = true;
  bool keysOk_ = true;
  std::vector<TagLookUpField> columns_;
  std::vector<TagLookUpField> filter_;
  std::vector<uint8_t> row_;
  uint8_t work_[kLookupWorkSize] = {};
  char title_[kPkTextMaxChars + 1] = {};
};

// A check list over a file (rights, warehouses): the file's rows with the
// list's marks laid over them by its readers; F3 marks a row, F7 all or
// none, F10 accepts; add, edit, delete and key switching are off, and there
// is no search line.
struct FlyCheckRoutines {
  LookupRoutine read, position, toggle, all, accept;
};
FlyList FlyCheckList(int file, int recordLength, int title, std::initializer_list<int> fields,
                     const FlyCheckRoutines& routines);
// The window the check lists open in.
void FlyCheckWindow(FlyFrame& frame);

// An editor opened on record of file (on handle) the way a list's F9 opens
// it on the highlighted row: it changes the record, or adds one when the
// record's code is not on file; the editor's result (F10 when saved).
ZORBASE_API int32_t FlyEditRow(LookupRoutine editor, int file, int recordLength, int16_t handle, void* record);

// The run state a list's routine reaches from its descriptor.
template <class T>
T* FlyStateOf(TagLookUp* lookup) {
  return static_cast<T*>(lookup->routineData);
}

// The handle's key path and lock default, saved at construction and set
// back (lock default -1) by Restore; the destructor restores when nobody did.
class FlyKeyPath {
 public:
  ZORBASE_API explicit FlyKeyPath(int16_t handle);
  ~FlyKeyPath() { Restore(); }
  FlyKeyPath(const FlyKeyPath&) = delete;
  FlyKeyPath& operator=(const FlyKeyPath&) = delete;
  ZORBASE_API void Restore();
  int16_t Path() const { return path_; }

 private:
  int16_t handle_;
  int16_t path_ = 0;
  int16_t lock_ = 0;
  bool saved_ = false;
};

// The position of the handle's current record; 0 when it has none.
uint32_t FlyPositionOf(int16_t handle);
// The chosen record's position for standing on it afterwards; a failure is
// shown (operation 23 on the list's file) and gives 0.
uint32_t FlyChosenPosition(int16_t handle, int file);
// Makes the record at position current again (nothing for 0).
void FlyStandOn(int16_t handle, uint32_t position, void* buffer, int length);
