// One document through the window's pages: header, lines and footer, moved
// between with Home, Up and the keys that end a page, and the header file's
// locks let go after every document.
#include <cstring>

#include "core/dberror.h"
#include "docs/doc_footer.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "nexdb/nexdb.h"

namespace {

constexpr DocPages kBuiltPages{&DocHeaderPage, &DocLinesPage, &DocFooterPage};

// A recurring invoice has no footer: its totals are its subtotal and first
// tax, written back to the stored header.
int32_t RecurringTotals(DocWindow* w) {
  DocSession& s = w->session;
  TagBiPoHeader& h = s.header;
  h.total = h.netToPay = h.subtotal + h.tax1.amount;
  if (h.docNumber[0] == '\0') return kPkKeyF10;  // nothing stored to write back
  DocHeaderUpdate(s.files[kDocSlotHeader], &h, DocKindInfoOf(s.kind)->headerFile);
  return kPkKeyF10;
}

bool EndsDocument(int32_t key, int page, int kind) {
  if (key == kPkKeyEsc || key == kPkKeyF6 || key == kPkKeyF7) return true;
  if (key == kPkKeyAltQ && kind == kDocInvoice) return true;
  return key == kPkKeyF10 && page == 2;
}

}  // namespace

const DocPages& DocPagesBuilt() { return kBuiltPages; }

int32_t DocPageLoop(DocWindow* w) {
  DocSession& s = w->session;
  s.DocumentReset();
  PkAreaFocus(&w->form.window, kDocGridArea, -1);
  int page = 0;
  int32_t key = 0;
  for (;;) {
    if (page == 0) {
      key = w->pages->header(&w->form);
    } else if (page == 1) {
      key = w->pages->lines(&w->form, key);
    } else {
      key = s.kind == kDocRecurringInvoice ? RecurringTotals(w) : w->pages->footer(&w->form);
    }
    if (EndsDocument(key, page, s.kind)) break;
    if (key == kPkKeyHome) page = 0;
    else if (key == kPkKeyUp) page = page > 0 ? page - 1 : 0;
    else if (page < 2) ++page;
    // The footer hands back no other key; one that comes stays on the footer.
  }
  const int16_t st = NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotHeader], 0);
  if (st != 0) MsgDbError(st, 0, nx::kOpUnlockAll, DocKindInfoOf(s.kind)->headerFile, 0);
  return key;
}
