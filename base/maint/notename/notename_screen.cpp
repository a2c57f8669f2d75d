/*
 * Asks for the name of a note file and writes it, with the data file's note extension, into the
 * caller's buffer. EditNoteName opens the small form, NoteStart fills the field, NotePick can
 * replace its text from a file list, and NoteAccept checks it and ends the form. The buffer is
 * changed in NoteAccept alone, so leaving without it keeps the old name.
 */
#include "maint/notename/notename_screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/messages.h"
#include "maint/notes/notes.h"
#include "maint/subform.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flyfiles.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

constexpr int kNameField = 1;
constexpr int kNameWidth = 8;

int32_t NoteAccept(TagForm* form);

// The name is the answer, not a record's member.
FieldBindings NoteNameBindings() {
  static_assert(kNameWidth == 8, "the picture shows the name's width");
  // Leaving the field runs the same routine as F10.
  return {FieldUnbound(kNameField, "%-8sC", 489, 128).OnExit(&NoteAccept)};
}

const FieldBindings& NoteNameFieldTable() {
  static const FieldBindings table = NoteNameBindings();
  return table;
}

struct NoteNameScreen : SubForm {
  NoteNameScreen() : SubForm(NoteNameFieldTable()) {}
  char* name = nullptr;
  const char* code = nullptr;
  const char* ext = "";
};

NoteNameScreen* Of(TagForm* form) { return PkController<NoteNameScreen>(form); }

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

int32_t NoteStart(TagForm* form) {
  NoteNameScreen* s = Of(form);
  if (!s) return kPkGoOn;
  std::string shown;
  if (!s->name[0]) {
    // A code longer than the field is cut: CUSTOMER12 starts as CUSTOMER.
    shown = Trim(std::string(s->code ? s->code : "")).substr(0, kNameWidth);
  } else {
    // A stored name is shown without its extension, since NoteAccept adds it again: INV01.ext
    // shows as INV01.
    shown.assign(s->name, strnlen(s->name, kNoteNameSize));
    shown = shown.substr(0, std::min(shown.find('.'), size_t{9}));
  }
  PkFieldSet(s->Fields(), kNameField, shown.c_str());
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t NoteAccept(TagForm* form) {
  NoteNameScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string text = Trim(PkFieldText(s->Fields(), kNameField));
  // A dot is refused too, so the typed text cannot bring an extension of its own.
  if (!NoteNameValid(text.c_str())) {
    MsgShow(kMsgNoteNameInvalid, 1);
    return kPkStay;
  }
  std::memset(s->name, 0, kNoteNameSize);
  std::snprintf(s->name, kNoteNameSize, "%s%s", text.c_str(), s->ext);
  return kPkEnd;
}

int32_t NotePick(TagForm* form) {
  NoteNameScreen* s = Of(form);
  if (!s) return kPkStay;
  char folder[4096] = {};
  std::snprintf(folder, sizeof folder, "%s", DataPath());
  const std::string pattern = std::string("*") + s->ext;
  if (!FlyFiles(folder, pattern.c_str(), 5, 5, 10, 40)) return kPkStay;
  // The buffer now holds the picked path: /data/INV01.ext becomes INV01.ext and then INV01. With
  // no slash rfind gives npos, npos + 1 is 0, and the whole text is kept.
  std::string picked = folder;
  picked = picked.substr(picked.rfind('/') + 1);
  picked = picked.substr(0, picked.find('.'));
  PkFieldSet(s->Fields(), kNameField, picked.c_str());
  PkFieldRedisplay(s->Fields(), 0);
  return kPkAccepted;
}

}  // namespace

bool NoteNameValid(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    // What isalnum accepts depends on the locale, so the range test keeps bytes of 128 and above
    // out first.
    if (!(u < 128 && (std::isalnum(u) || u == '_' || u == '-'))) return false;
  }
  return true;
}

int EditNoteName(char* name, const char* code, int dataFile) {
  if (!name) return 0;
  NoteNameScreen screen;
  screen.name = name;
  screen.code = code;
  const char* ext = NoteFileExt(dataFile);
  screen.ext = ext ? ext : "";
  if (!screen.Open(kNameField, kColorsSubEntry, 5, 25, 7, 55, "RSEditNoteName")) return 0;
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 35, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &NotePick);
  PkKeyBind(&form.keys, kPkKeyF10, &NoteAccept);
  for (int32_t key : {kPkKeyF2, kPkKeyF6, kPkKeyF8, kPkKeyF9}) PkKeyUnbind(&form.keys, key);
  PkKeyFinish(&form.keys);
  // Must be set before the form runs, or the field would not get its starting name.
  form.startRoutine = &NoteStart;
  screen.RunAndClose();
  return 0;
}
