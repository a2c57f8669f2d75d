// A small form on the terminal: every key the screens use shows its name, so
// that a terminal can be tried by hand (and by the terminal test).
#include <cstdio>
#include <string>

#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

namespace {

// Runs one form with four fields in a window and shows the name of the last key and the number of
// the current field. main starts the terminal, the session, the template and the window in that
// order, registers the keys, and hands control to PkFormRun. From there the work happens in the
// routines attached to keys, fields and the form, which get the form as argument and steer it by
// their return value. g_form and g_fields are shared by the setup and the run.
TagForm g_form{};
FieldTableEntry g_fields[5];

void ShowLastKey(TagForm* form) {
  std::string text = "Last key: " + PkKeyName(form->lastKey);
  // Padded with blanks to a fixed 40 columns so that a short name wipes out a longer one shown
  // before.
  text.resize(40, ' ');
  PkWindowWrite(&form->window, 9, 2, -1, text.c_str());
}

int32_t KeyShown(TagForm* form) {
  ShowLastKey(form);
  return kPkStay;
}

int32_t FieldEntered(TagForm* form) {
  std::string text = "On field " + std::to_string(PkFieldCurrent(form)) + " ";
  PkWindowWrite(&form->window, 8, 2, -1, text.c_str());
  return kPkGoOn;
}

int32_t Leave(TagForm*) {
  int answer = PkMessageBox({"Leave the demo?"}, "\x01Yes,No", 0, kPkBoxQuestion, " Demo ");
  // Only answer 1 ends the form; any other result keeps it open.
  return answer == 1 ? kPkEnd : kPkStay;
}

// Starts from a zeroed entry and sets what the demo uses. choices is kept as a pointer, so the
// text must outlive the form, as a string literal does.
FieldTableEntry Field(uint8_t n, uint8_t row, const char* format, const char* choices = nullptr) {
  FieldTableEntry e{};
  e.number = n;
  e.row = row;
  e.column = 14;
  std::snprintf(e.format, sizeof e.format, "%s", format);
  e.choices = choices;
  e.entryRoutine = FieldEntered;
  return e;
}

void AddKey(int32_t code, const char* caption, bool onBar, PkRoutine routine) {
  PkKeyEntry e{};
  e.code = e.code2 = code;
  std::snprintf(e.name, sizeof e.name, "%s", PkKeyName(code).c_str());
  std::snprintf(e.text1, sizeof e.text1, "%s", caption);
  std::snprintf(e.text2, sizeof e.text2, "%s", caption);
  e.flags[0] = onBar ? 1 : 0;
  e.routine = routine;
  PkKeyAdd(&g_form.keys, e);
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<PkFrontEnd> terminal = PkTerminalStart(&error);
  if (!terminal) {
    std::fprintf(stderr, "pkdemo: %s\n", error.c_str());
    return 2;
  }
  PkAppTitleSet("Vantrel screen run-time demo");
  g_fields[0] = Field(1, 1, "%-20sC");
  g_fields[1] = Field(2, 2, "%12.2f");
  g_fields[2] = Field(3, 3, "nn/nn/nnnn");
  // The escape \x01 ends at the N because N is no hexadecimal digit. A choice starting with A to F
  // or a digit would be drawn into it.
  g_fields[3] = Field(4, 4, "%-5sm", "\x01No,Yes");
  // The zeroed entry follows the real fields 1 to 4; a new field belongs before it.
  g_fields[4] = FieldTableEntry{};
  PkSessionStart(&g_form);
  PkTemplateLoad(&g_form, g_fields, 1);
  PkWindowOpen(&g_form.window, 3, 5, 16, 74, kPkFrameDouble, 1, 32, " Demo ");
  // The layout comes from the resource files when they are built.
  PkLayout layout;
  if (PkLayoutGet("RSPkDemo", &layout)) {
    std::snprintf(g_form.window.resource, sizeof g_form.window.resource, "RSPkDemo");
  } else {
    PkWindowWrite(&g_form.window, 1, 2, -1, "Name");
    PkWindowWrite(&g_form.window, 2, 2, -1, "Amount");
    PkWindowWrite(&g_form.window, 3, 2, -1, "Date");
    PkWindowWrite(&g_form.window, 4, 2, -1, "Active");
    PkWindowWrite(&g_form.window, 11, 2, -1, "Keys show their names here; Esc leaves.");
  }
  AddKey(kPkKeyF1, "Help", true, KeyShown);
  AddKey(kPkKeyF10, "OK", true, KeyShown);
  // The only key added without a routine; the question about leaving is in Leave, set as
  // leaveRoutine below.
  AddKey(kPkKeyEsc, "Close", true, nullptr);
  AddKey(kPkKeyShiftF1, "Index", false, KeyShown);
  // Neighbouring function keys are 0x100 apart: f = 2 adds 0x100 and f = 9 adds 0x800. F1 and F10
  // already have entries above.
  for (int f = 2; f <= 9; ++f) AddKey(kPkKeyF1 + ((f - 1) << 8), "", false, KeyShown);
  for (int32_t k = kPkKeyShiftF2; k <= kPkKeyShiftF10; k += 0x100) AddKey(k, "", false, KeyShown);
  for (char c : std::string("ADHNPQSUX")) AddKey(PkAltKey(c), "", false, KeyShown);
  AddKey(kPkKeyCtrlHome, "", false, KeyShown);
  AddKey(kPkKeyCtrlEnd, "", false, KeyShown);
  PkKeyFinish(&g_form.keys);
  g_form.leaveRoutine = Leave;
  PkFormRun(&g_form);
  PkWindowClose(&g_form.window);
  PkSessionEnd(&g_form);
  // The front end is destroyed before the closing line is printed, so that line goes to plain
  // stdout.
  terminal.reset();
  std::printf("pkdemo ended\n");
  return 0;
}
