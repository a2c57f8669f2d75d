// The row keys whose work is not built yet: saving a changed line, deleting
// a line or the document, serial numbers, on-the-fly assemblies, putting a
// line in and re-ordering from the history. Each says so and writes
// nothing; a row left unchanged needs no saving and is let go.
#include <cstring>

#include "core/menunotice.h"
#include "docs/doc_lines.h"

namespace {

int32_t NotYet(const char* what) {
  ScreenNotAvailableShow(what);
  return kPkStay;
}

}  // namespace

int32_t DocLineSave(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkStay;
  const DocSession& s = w->session;
  // Nothing to write: the row as it was read, or a posted document.
  if (s.posted == 'Y' || std::memcmp(&w->rowEdit->line, &s.line, sizeof s.line) == 0) return kPkEnd;
  return NotYet("Saving document lines");
}

int32_t DocLineDeleteKey(TagForm*) { return NotYet("Deleting document lines"); }
int32_t DocDocumentDeleteKey(TagForm*) { return NotYet("Deleting a document from its lines"); }
int32_t DocLineSerialKey(TagForm*) { return NotYet("Serial numbers of a document line"); }
int32_t DocLineAssemblyKey(TagForm*) { return NotYet("Assembling a product while invoicing"); }
int32_t DocLineInsertKey(TagForm*) { return NotYet("Inserting document lines"); }
int32_t DocLineReorderKey(TagForm*) { return NotYet("Re-ordering from the purchase history"); }
