// The header record of the document in entry and the header page's fields
// kept in step: the record shown, the fields taken back, the document key
// built from the number field, and the window's grid filled from the lines.
#pragma once
#include <cstdint>

#include "docs/doc_header.h"
#include "panelkit/panelkit.h"
#include "records/doc_record.h"

struct DocWindow;
struct DocSession;

// The header page's state of a window; null until the page runs.
DocHeaderState* DocHeaderStateOf(const TagForm* form);

// What the header page's routines reach from their form.
struct DocHeaderRefs {
  DocWindow* w;
  DocSession* s;
  DocHeaderState* st;
  FieldTableEntry* t;
};
// false when the form is no document window with its header page running.
bool DocHeaderRefsOf(TagForm* form, DocHeaderRefs* refs);

// The session's header onto the page.
void DocHeaderToScreen(TagForm* form);
// The page's fields into the session's header; printed marks go back to 'N'
// and the period follows the date.
void DocHeaderFromScreen(TagForm* form);
// The 16-byte key of the number in field 1 (or, once, of the launch block's
// number and receipt number, which are then cleared), the number in its
// stored form. The receipt number is kept as the caller set it on the
// receiving page, 0 on the others.
void DocKeyBuild(TagForm* form, BiPoHeaderKey* key);
// The grid filled from the document's lines, rows past them blanked. On a
// receiving just opened, a line of an order line gets its back-ordered
// quantity from the order line again.
void DocLinesShow(TagForm* form);
// Blank footer lines 1 to 3 take the default message's lines.
void DocDefaultFooterLines(TagForm* form);

