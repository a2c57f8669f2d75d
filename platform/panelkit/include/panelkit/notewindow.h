// The note window: a framed window holding a multi-line edit area over one
// text. Typing, Enter, Backspace and Del edit it; arrows, Home, End, PgUp,
// PgDn, Ctrl+Home and Ctrl+End move the caret; Shift with an arrow extends a
// selection that typing or a replacement takes the place of; Ctrl+Z or
// Alt+Backspace takes the last edit back (and again puts it back). Every key goes to
// the owner's key handler first. The text is lines joined by CR LF.
#pragma once
#include <cstdint>
#include <string>

#include "panelkit/export.h"
#include "panelkit/panelkit.h"

struct PkNoteWindow;

// Called for every key; non-zero when the key was handled (the edit area
// then does not see it).
using PkNoteKeyHandler = int (*)(PkNoteWindow* note, int32_t key);

// What the owner hands to PkNoteWindowCreate. Rows and columns are screen
// rows and columns of the frame (inclusive).
struct PkNoteBlock {
  int top = 0, left = 0, bottom = 0, right = 0;
  int fileHandle = -1;         // kept for the owner
  const char* fileName = nullptr;  // kept for the owner; the title when it fits
  PkKeyTable* keys = nullptr;  // shown on the key bar
  PkNoteKeyHandler keyHandler = nullptr;
  void* owner = nullptr;       // the owner's state, for its key handler
  uint8_t colors[5] = {};      // all 0: the run-time's default colours
};

// Null when the place does not fit the screen or leaves no edit area.
PANELKIT_EXPORT PkNoteWindow* PkNoteWindowCreate(const PkNoteBlock& block);
// Closes the window when it is open and frees the object.
PANELKIT_EXPORT void PkNoteWindowDestroy(PkNoteWindow* note);
// Opens the window on the screen.
PANELKIT_EXPORT int PkNoteWindowShow(PkNoteWindow* note);
// Reads and handles keys until PkNoteWindowClose, or until the front end has
// no more keys. 0.
PANELKIT_EXPORT int PkNoteWindowRun(PkNoteWindow* note);
// Ends the run after the key being handled and takes the window off the screen.
PANELKIT_EXPORT int PkNoteWindowClose(PkNoteWindow* note);
PANELKIT_EXPORT bool PkNoteWindowIsOpen(const PkNoteWindow* note);

// Puts a text in the edit area (lines split at CR LF or LF), the caret at its
// start; clears the changed flag and the undo step.
PANELKIT_EXPORT int PkNoteWindowTextSet(PkNoteWindow* note, const std::string& text);
// The whole text, lines joined by CR LF.
PANELKIT_EXPORT std::string PkNoteWindowTextFetch(const PkNoteWindow* note);
// Puts text (which may hold CR LF) in the place of the selection, or at the
// caret when nothing is selected; the caret goes after it. With undo the
// step can be taken back with Ctrl+Z. Sets the changed flag.
PANELKIT_EXPORT int PkNoteWindowReplaceSelection(PkNoteWindow* note, const std::string& text, bool undo);
// Takes back the last edit (again: puts it back). 0, or -1 when there is none.
PANELKIT_EXPORT int PkNoteWindowUndo(PkNoteWindow* note);
// The selected text ("" when none).
PANELKIT_EXPORT std::string PkNoteWindowSelection(const PkNoteWindow* note);
// Caret line and column, from 0.
PANELKIT_EXPORT void PkNoteWindowCaret(const PkNoteWindow* note, int* line, int* column);

// Set by every edit; the owner clears it after saving.
PANELKIT_EXPORT bool PkNoteWindowChanged(const PkNoteWindow* note);
PANELKIT_EXPORT void PkNoteWindowChangedSet(PkNoteWindow* note, bool changed);

// The members kept for the owner.
PANELKIT_EXPORT int PkNoteWindowFileHandle(const PkNoteWindow* note);
PANELKIT_EXPORT void PkNoteWindowFileHandleSet(PkNoteWindow* note, int handle);
PANELKIT_EXPORT const char* PkNoteWindowFileName(const PkNoteWindow* note);
PANELKIT_EXPORT PkKeyTable* PkNoteWindowKeys(const PkNoteWindow* note);
PANELKIT_EXPORT void* PkNoteWindowOwner(const PkNoteWindow* note);
// The window block (for the owner's boxes to know where it stands).
PANELKIT_EXPORT PkWindowBlock* PkNoteWindowBlock(PkNoteWindow* note);
