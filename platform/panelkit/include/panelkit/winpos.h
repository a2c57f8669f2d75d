// The window-position store of the run-time: where the user last had each
// window, per station. The run-time keeps a window's state in an object of
// CVorWinPosition and asks the one registered object (the program's store)
// to load or save it; without one, windows stand where they are placed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "panelkit/export.h"
#include "panelkit/panelkit.h"

inline constexpr int kPkWinPosNameSize = 50;
inline constexpr uint8_t kPkWinPosPlace = 1;  // the state holds a place on the screen

// The window state block the store keeps as one block; the name and the kind
// byte after it are part of the store's key.
#pragma pack(push, 1)
struct PkWinPosState {
  char name[kPkWinPosNameSize];  // the window's name, NUL-padded
  uint8_t kind;                  // kPkWinPosPlace
  int16_t top, left;             // screen row and column of the window's corner
  int16_t rows, columns;         // its size when it was kept
  uint8_t reserved[268];
};
#pragma pack(pop)
static_assert(sizeof(PkWinPosState) == 327);
static_assert(offsetof(PkWinPosState, kind) == 50 && offsetof(PkWinPosState, top) == 51);

class PANELKIT_EXPORT CVorWinPosition {
 public:
  CVorWinPosition(const CVorWinPosition&) = delete;
  CVorWinPosition& operator=(const CVorWinPosition&) = delete;
  // Registers the object the run-time calls for every window (null: none).
  static void SetObject(CVorWinPosition* object);
  static CVorWinPosition* GetObject();
  // save true keeps State(); false reads the state kept for the name and kind
  // in State() into it. True on success; a failed load leaves State() as it was.
  virtual bool LoadOrSave(bool save) = 0;
  PkWinPosState* State() { return &state_; }

 protected:
  CVorWinPosition();
  // Not virtual: the store is destroyed as itself. A registered object is
  // unregistered.
  ~CVorWinPosition();

 private:
  PkWinPosState state_{};
};

// The place kept under name: true with its top and left (screen row and
// column); false without a store or a kept place.
PANELKIT_EXPORT bool PkWinPosLoad(const char* name, int* top, int* left);
// Keeps a window's place and size under name. False without a store, or when
// the store failed.
PANELKIT_EXPORT bool PkWinPosSave(const char* name, int top, int left, int rows, int columns);

// Opens a window of rows x columns (frame included) at the place kept under
// name, moved onto the screen when it would stand off it; without one,
// centred. Closing the window keeps its place under name. 0 when open.
PANELKIT_EXPORT int PkWindowOpenKept(PkWindowBlock* window, const char* name, int rows, int columns, int frame,
                                     int shadow, const char* title);
// The window's place on the screen (frame included). 0, or -1 when not open.
PANELKIT_EXPORT int PkWindowPosition(const PkWindowBlock* window, int* top, int* left);
