// Key codes of the system: 16-bit codes with the PC keyboard scan code in the
// high byte for function, Alt and movement keys, the character code for the
// rest. They travel in 32-bit fields; Alt+9 and Alt+0 are kept sign-extended,
// as stored key tables hold them.
#pragma once
#include <cstdint>
#include <string>

#include "panelkit/export.h"

inline constexpr int32_t kPkKeyEnter = 13;
inline constexpr int32_t kPkKeyEsc = 27;
inline constexpr int32_t kPkKeyBackspace = 8;
inline constexpr int32_t kPkKeyTab = 9;
inline constexpr int32_t kPkKeySpace = 32;
inline constexpr int32_t kPkKeyShiftTab = 0x0F00;

inline constexpr int32_t kPkKeyF1 = 0x3B00;
inline constexpr int32_t kPkKeyF2 = 0x3C00;
inline constexpr int32_t kPkKeyF3 = 0x3D00;
inline constexpr int32_t kPkKeyF4 = 0x3E00;
inline constexpr int32_t kPkKeyF5 = 0x3F00;
inline constexpr int32_t kPkKeyF6 = 0x4000;
inline constexpr int32_t kPkKeyF7 = 0x4100;
inline constexpr int32_t kPkKeyF8 = 0x4200;
inline constexpr int32_t kPkKeyF9 = 0x4300;
inline constexpr int32_t kPkKeyF10 = 0x4400;
inline constexpr int32_t kPkKeyShiftF1 = 0x5400;
inline constexpr int32_t kPkKeyShiftF2 = 0x5500;
inline constexpr int32_t kPkKeyShiftF3 = 0x5600;
inline constexpr int32_t kPkKeyShiftF4 = 0x5700;
inline constexpr int32_t kPkKeyShiftF5 = 0x5800;
inline constexpr int32_t kPkKeyShiftF6 = 0x5900;
inline constexpr int32_t kPkKeyShiftF7 = 0x5A00;
inline constexpr int32_t kPkKeyShiftF8 = 0x5B00;
inline constexpr int32_t kPkKeyShiftF9 = 0x5C00;
inline constexpr int32_t kPkKeyShiftF10 = 0x5D00;

inline constexpr int32_t kPkKeyHome = 0x4700;
inline constexpr int32_t kPkKeyUp = 0x4800;
inline constexpr int32_t kPkKeyPgUp = 0x4900;
inline constexpr int32_t kPkKeyLeft = 0x4B00;
inline constexpr int32_t kPkKeyRight = 0x4D00;
inline constexpr int32_t kPkKeyEnd = 0x4F00;
inline constexpr int32_t kPkKeyDown = 0x5000;
inline constexpr int32_t kPkKeyPgDn = 0x5100;
inline constexpr int32_t kPkKeyIns = 0x5200;
inline constexpr int32_t kPkKeyDel = 0x5300;
inline constexpr int32_t kPkKeyCtrlEnd = 0x7500;
inline constexpr int32_t kPkKeyCtrlHome = 0x7700;
// Shift with an arrow (selection in the note window): the arrow's scan code
// with 1 in the low byte; the PC keyboard gives them no codes of their own.
inline constexpr int32_t kPkKeyShiftUp = 0x4801;
inline constexpr int32_t kPkKeyShiftLeft = 0x4B01;
inline constexpr int32_t kPkKeyShiftRight = 0x4D01;
inline constexpr int32_t kPkKeyShiftDown = 0x5001;
// Alt+Backspace: undo in the note window, where the terminal keeps Ctrl+Z
// for stopping the program.
inline constexpr int32_t kPkKeyAltBackspace = 0x0E00;

// Alt+letter: the letter's scan code times 256.
inline constexpr int32_t kPkKeyAltA = 0x1E00, kPkKeyAltB = 0x3000, kPkKeyAltC = 0x2E00,
                         kPkKeyAltD = 0x2000, kPkKeyAltE = 0x1200, kPkKeyAltF = 0x2100,
                         kPkKeyAltG = 0x2200, kPkKeyAltH = 0x2300, kPkKeyAltI = 0x1700,
                         kPkKeyAltJ = 0x2400, kPkKeyAltK = 0x2500, kPkKeyAltL = 0x2600,
                         kPkKeyAltM = 0x3200, kPkKeyAltN = 0x3100, kPkKeyAltO = 0x1800,
                         kPkKeyAltP = 0x1900, kPkKeyAltQ = 0x1000, kPkKeyAltR = 0x1300,
                         kPkKeyAltS = 0x1F00, kPkKeyAltT = 0x1400, kPkKeyAltU = 0x1600,
                         kPkKeyAltV = 0x2F00, kPkKeyAltW = 0x1100, kPkKeyAltX = 0x2D00,
                         kPkKeyAltY = 0x1500, kPkKeyAltZ = 0x2C00;
// Alt+1..Alt+9 are 0x7800..0x8000, Alt+0 0x8100; the last two sign-extended.
inline constexpr int32_t PkSignExtend16(int32_t code) { return code >= 0x8000 && code <= 0xFFFF ? code - 0x10000 : code; }
inline constexpr int32_t kPkKeyAlt1 = 0x7800;
inline constexpr int32_t kPkKeyAlt9 = PkSignExtend16(0x8000);
inline constexpr int32_t kPkKeyAlt0 = PkSignExtend16(0x8100);

// A character typed on the terminal that the stored set (code page 437)
// cannot hold: a text field refuses it with a message.
inline constexpr int32_t kPkKeyUnstorable = 0x7E01;

// Returned by a front end that has no more keys to give (a headless script
// that ran dry). Every loop of the run-time ends when it reads it.
inline constexpr int32_t kPkKeyNone = -0x7FFF;

// Alt code of a letter (either case) or digit; 0 for any other character.
PANELKIT_EXPORT int32_t PkAltKey(char c);
// The letter or digit of an Alt code, 0 when the code is no Alt code.
PANELKIT_EXPORT char PkAltChar(int32_t code);
// Readable name of a key: "F10", "Shift+F1", "Alt+P", "Enter", "'a'".
PANELKIT_EXPORT std::string PkKeyName(int32_t code);
// Key code of a name as PkKeyName writes it (case-insensitive, also "Esc",
// "PgDn", "Ctrl+Home", "Space", "0x4400"); 0 when unknown.
PANELKIT_EXPORT int32_t PkKeyFromName(const std::string& name);
