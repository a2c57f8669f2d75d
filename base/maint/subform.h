// The small screens a maintenance screen opens over its record, and the
// prompts base/maint runs on their own: one form of fields declared by a
// field table, in a window of its own.
#pragma once
#include <cstdint>
#include <vector>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"

class SubForm : public PkFormController {
 public:
  explicit SubForm(const FieldBindings& bindings) : fields_(FieldTableOf(bindings)) {}
  SubForm(const SubForm&) = delete;
  SubForm& operator=(const SubForm&) = delete;

  FieldTableEntry* Fields() { return fields_.data(); }

  // The fields loaded and the window opened on the layout resource: false,
  // with the session ended, when either fails.
  bool Open(int firstField, int colorsKind, int top, int left, int bottom, int right, const char* resource);
  // Runs the form, then closes the window and ends the session: true when
  // it ended by Esc.
  bool RunAndClose();

  TagForm form{};

 private:
  std::vector<FieldTableEntry> fields_;
};

// The user-defined fields of a maintenance form, with no room on it, in a
// window of their own over it (PgDn): the form's fields firstLabel to last,
// the labels shown and the values from firstValue on open.
struct UdfSpan {
  int firstLabel, firstValue, last;
};
// The window's fields: the form's entries of the span as they are on it.
FieldBindings UdfWindowFields(const FieldBindings& form, UdfSpan span);
// Runs the window on layout over form: F10 takes the values typed back into
// the form's fields, Esc leaves them as they were. kPkStay.
int32_t UdfWindowRun(TagForm* form, const FieldBindings& window, UdfSpan span, const char* layout);
// PgDn in the form's key table, named for the key line and F2, bound to routine.
void UdfWindowKeyBind(PkKeyTable* keys, PkRoutine routine);

// The label settings of one kind of record (customer, vendor, product) while
// its screen runs. Labels that cannot be read show blank; the values still work.
class UdfLabels {
 public:
  explicit UdfLabels(char entity) : entity_(entity) {}
  ~UdfLabels() { Release(); }
  UdfLabels(const UdfLabels&) = delete;
  UdfLabels& operator=(const UdfLabels&) = delete;
  void Load();
  void Release();
  // The twelve labels into the form's fields from first on.
  void Show(TagForm* form, int first) const;

 private:
  char entity_;
  bool loaded_ = false;
};

// A window over a maintenance screen that edits its record's history in
// place: fields from 1, sub-entry colours, a single frame on layout; the
// standard keys, then keys binds the screen's own; load as the start
// routine, the question before leaving as the leave routine. Runs it and
// closes it: false when it could not be shown.
struct HistoryWindow {
  int16_t top, left, bottom, right;
  const char* layout;
  void (*keys)(PkKeyTable* keys);
  PkRoutine load;
};
bool HistoryWindowRun(TagForm* form, FieldTableEntry* fields, const HistoryWindow& window);

// A sub-screen of amount columns whose total fields follow every change
// typed into an amount.
class AmountColumnsForm : public SubForm {
 public:
  using SubForm::SubForm;
  // The entry and exit routines on amount fields first to last.
  void TrackAmounts(int first, int last);

 protected:
  // The total field of an amount field's column.
  virtual int TotalFieldOf(int field) const = 0;

 private:
  static int32_t AmountEntry(TagForm* form);
  static int32_t AmountExit(TagForm* form);

  double entered_ = 0;
};
