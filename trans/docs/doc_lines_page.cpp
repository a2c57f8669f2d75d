// The lines page: the rows the grid shows, moving between them, and the run
// of the row editor on each.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dberror.h"
#include "core/periods.h"
#include "docs/doc_accept.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_strip.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "posting/documents/billing_calc.h"

namespace {

int DetailFile(const DocSession& s) { return DocKindInfoOf(s.kind)->lineFile; }

bool Exhausted(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }

BiPoLineKey KeyAt(const DocSession& s, int32_t lineNo) {
  return DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), static_cast<int16_t>(lineNo));
}

// The year columns the stock changes of the document go to.
void YearSlotSet(DocSession& s) {
  PeriodInfo info{};
  if (DocPeriodInfo(s, 0, s.periodStart, &info) == 0) s.yearSlot = info.nextYear ? kItemNextYearSlot : kItemThisYearSlot;
}

// Hands the document's lines from lineNo on to each, in order, while it
// returns 0 (-1 stops the walk; another value is the status of a write of
// the line, reported). 0, or the failure's status (reported).
template <class Each>
int LinesWalk(DocSession& s, int32_t lineNo, Each each) {
  const int16_t detail = s.files[kDocSlotDetail];
  BiPoLineKey k = KeyAt(s, lineNo);
  const BiPoLineKey walk = k;
  TagBiPoDetail line{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, detail, &k, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, walk)) {
    st = each(line);
    if (st == -1) return 0;
    if (st != 0) {
      op = nx::kOpUpdate;
      break;
    }
    op = nx::kOpGetNext;
    st = NxRead(op, detail, &k, &line, sizeof line);
  }
  if (st == 0 || Exhausted(st)) return 0;
  MsgDbError(st, 1, op, DetailFile(s), 0);
  return st;
}

// A changed customer or vendor carried into the lines, up to the first line
// that has it already.
int PartyCarry(DocSession& s) {
  return LinesWalk(s, 0, [&](TagBiPoDetail& line) {
    if (std::memcmp(line.CustVendCode, s.header.custVendCode, sizeof line.CustVendCode) == 0) return -1;
    std::memcpy(line.CustVendCode, s.header.custVendCode, sizeof line.CustVendCode);
    return static_cast<int>(NxWrite(nx::kOpUpdate, s.files[kDocSlotDetail], nullptr, &line, sizeof line));
  });
}

// A receiving prepared from an order starts with nothing received: each line
// gets a shipped quantity of 0 and the totals follow. 0, or 1 when it failed.
int ReceivingFromOrderReset(DocSession& s) {
  const int16_t detail = s.files[kDocSlotDetail];
  BiPoLineKey k = KeyAt(s, 0);
  const BiPoLineKey walk = k;
  TagBiPoDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, detail, &k, &line, sizeof line);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, DetailFile(s), 0);
    return 1;
  }
  while (st == 0 && DocLineBelongs(line, walk)) {
    const TagBiPoDetail read = line;
    line.QtyShipped = 0;
    BillingLineCompute(s.kind, &line, s.WeightProductsHandle(), s.files[kDocSlotWeightUnits]);
    BillingTotalsUpdate(&s.header, &line, &read);
    st = NxWrite(nx::kOpUpdate, detail, nullptr, &line, sizeof line);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, DetailFile(s), 0);
      return 1;
    }
    st = NxRead(nx::kOpGetNext, detail, &k, &line, sizeof line);
  }
  return 0;
}

void StripShow(DocWindow* w) {
  DocTotalsStripShow(w->session.kind, &w->session.header, &w->form.window, w->session.serviceLayout);
}

void RowDraw(DocWindow* w, int row) {
  DocSession& s = w->session;
  TagBiPoDetail line{};
  DocRowLineRead(s, row, &line);
  if (s.lines.rowPos[row] == 0) {
    PkAreaHold(&w->form.window, kDocGridArea, true);
    for (int c = 1; c <= kLfCount; ++c) PkAreaCellPut(&w->form.window, kDocGridArea, 2 * row, c, "");
    for (int c = 1; c <= kLfCount; ++c) PkAreaCellPut(&w->form.window, kDocGridArea, 2 * row + 1, c, "");
    PkAreaHold(&w->form.window, kDocGridArea, false);
    return;
  }
  DocGridLineShow(s.kind, row, s.serviceLayout, &line, &w->form.window);
}

// The rows after the lines moved up by one (before: the rows' lines until
// then): the grid's text moves up with them and only the new last row is read
// and drawn. Rows that did not simply move are all drawn again.
void ScrolledOneDraw(DocWindow* w, const uint32_t* before) {
  const DocLinesState& L = w->session.lines;
  const int v = L.visibleRows;
  bool moved = v > 1 && PkAreaRows(&w->form.window, kDocGridArea) == 2 * v;
  for (int r = 0; moved && r + 1 < v; ++r) moved = L.rowPos[r] == before[r + 1];
  if (!moved) {
    for (int r = 0; r < v; ++r) RowDraw(w, r);
    return;
  }
  PkAreaScroll(&w->form.window, kDocGridArea, 2);
  RowDraw(w, v - 1);
}

}  // namespace

int DocLinesVisibleOf(int gridRows) {
  if (gridRows < 0) return 0;
  return std::min(gridRows / 2, kDocRowTable);
}

bool DocRowStored(const DocSession& s) {
  const int r = s.lines.currentRow;
  return r >= 0 && r <= kDocRowTable && s.lines.rowPos[r] != 0;
}

bool DocRowLineRead(DocSession& s, int row, TagBiPoDetail* line) {
  *line = TagBiPoDetail{};
  if (row < 0 || row > kDocRowTable || s.lines.rowPos[row] == 0) return false;
  uint32_t pos = s.lines.rowPos[row];
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &pos, sizeof pos);
  const int st = NxRead(nx::kOpGetDirect, s.files[kDocSlotDetail], key, line, sizeof *line);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetDirect, DetailFile(s), 0);
    *line = TagBiPoDetail{};
    return false;
  }
  return true;
}

int DocLinesLoad(DocSession& s) {
  DocLinesState& L = s.lines;
  std::fill(std::begin(L.rowPos), std::end(L.rowPos), 0u);
  int row = 0;
  int32_t first = 0;
  const int st = LinesWalk(s, L.firstShown, [&](TagBiPoDetail& line) {
    if (row >= L.visibleRows) return -1;
    if (row == 0) first = line.LineNo;
    NxPosition(nx::kOpGetPosition, s.files[kDocSlotDetail], &L.rowPos[row++]);
    return 0;
  });
  L.firstShown = first;
  return st;
}

int DocLinesGoToEnd(DocSession& s) {
  DocLinesState& L = s.lines;
  std::fill(std::begin(L.rowPos), std::end(L.rowPos), 0u);
  const int keep = std::max(L.visibleRows - 1, 0);
  // The positions and numbers of the last lines, as a ring of `keep`.
  std::vector<uint32_t> pos(std::max(keep, 1));
  std::vector<int32_t> numbers(std::max(keep, 1));
  long count = 0;
  int32_t last = 0;
  const int st = LinesWalk(s, 0, [&](TagBiPoDetail& line) {
    if (keep > 0) {
      const size_t at = static_cast<size_t>(count % keep);
      NxPosition(nx::kOpGetPosition, s.files[kDocSlotDetail], &pos[at]);
      numbers[at] = line.LineNo;
    }
    last = line.LineNo;
    ++count;
    return 0;
  });
  if (st != 0) return st;
  const int shown = static_cast<int>(std::min<long>(count, keep));
  for (int i = 0; i < shown; ++i) {
    const size_t at = static_cast<size_t>((count - shown + i) % keep);
    L.rowPos[i] = pos[at];
    if (i == 0) L.firstShown = numbers[at];
  }
  if (shown == 0) L.firstShown = 0;
  L.currentRow = shown;
  L.nextLineNo = count ? last + 5 : 5;
  return 0;
}

int32_t DocLinePrevious(DocSession& s, int32_t lineNo) {
  const int16_t detail = s.files[kDocSlotDetail];
  // The line just below: the last line whose number is below lineNo.
  BiPoLineKey k = KeyAt(s, static_cast<int16_t>(lineNo));
  const BiPoLineKey walk = k;
  TagBiPoDetail line{};
  if (NxRead(nx::kOpGetLessThan, detail, &k, &line, sizeof line) == 0 && DocLineBelongs(line, walk) &&
      line.LineNo < lineNo)
    return line.LineNo;
  return lineNo;
}

void DocLinesDrawAll(DocWindow* w) {
  for (int r = 0; r < w->session.lines.visibleRows; ++r) RowDraw(w, r);
}

int32_t DocLinesPage(TagForm* form, int32_t entryKey) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return kPkKeyEsc;
  DocSession& s = w->session;
  DocLinesState& L = s.lines;
  YearSlotSet(s);
  L.visibleRows = DocLinesVisibleOf(PkAreaRows(&form->window, kDocGridArea));
  L.currentRow = 0;
  L.firstShown = 0;
  std::fill(std::begin(L.rowPos), std::end(L.rowPos), 0u);
  PartyCarry(s);
  if (s.kind == kDocReceiving && s.existingLoaded && !L.entered) {
    if (s.posted != 'Y' && s.fromOrder && ReceivingFromOrderReset(s) != 0) return 1;
    L.firstShown = 0;
    DocLinesGoToEnd(s);
    L.firstShown = 0;
    L.currentRow = 0;
    DocLinesLoad(s);
    DocLinesDrawAll(w);
    StripShow(w);
  } else {
    if (s.existingLoaded || entryKey == kPkKeyUp || L.entered) {
      DocLinesGoToEnd(s);
    } else {
      L.nextLineNo = 5;
    }
    if (entryKey != kPkKeyUp) DocLinesLoad(s);
    DocLinesDrawAll(w);
  }
  L.entered = 1;
  s.docFlag1 = 1;  // the header page, entered again, keeps the number and starts on its last field
  s.docFlag2 = 1;  // the lines page ran: lines and totals may differ from the header on file
  L.firstRow = 1;
  int32_t key = entryKey;
  for (;;) {
    key = DocLinesRowEdit(w, key);
    if (key == 0) return kPkKeyEsc;
    if (key == kPkKeyEnter || key == kPkKeyDown) {
      if (L.currentRow + 1 >= L.visibleRows) {
        // Scroll one line up: the line after row 0 becomes the first shown.
        uint32_t before[kDocRowTable + 1];
        std::copy(std::begin(L.rowPos), std::end(L.rowPos), before);
        L.firstShown += 1;
        DocLinesLoad(s);
        L.currentRow = std::max(L.visibleRows - 1, 0);
        ScrolledOneDraw(w, before);
      } else {
        ++L.currentRow;
      }
    } else if (key == kPkKeyUp) {
      if (L.currentRow == 0) {
        const int32_t before = L.firstShown ? DocLinePrevious(s, L.firstShown) : L.firstShown;
        if (L.firstShown != 0 && before != L.firstShown) {
          L.firstShown = before;
          DocLinesLoad(s);
          DocLinesDrawAll(w);
        } else if (s.posted != 'Y') {
          return kPkKeyUp;
        }
      } else {
        RowDraw(w, L.currentRow);
        --L.currentRow;
      }
    } else if (key == kPkKeyHome) {
      L.firstShown = 0;
      DocLinesLoad(s);
      L.currentRow = 0;
      DocLinesDrawAll(w);
    } else if (key == kPkKeyEnd) {
      DocLinesGoToEnd(s);
      DocLinesDrawAll(w);
      L.currentRow = std::max(L.visibleRows - 1, 0);
      if (L.currentRow > 0 && L.rowPos[L.currentRow - 1] == 0) {
        // Fewer lines than rows: the row after the last line.
        int r = 0;
        while (r < L.visibleRows && L.rowPos[r]) ++r;
        L.currentRow = r;
      }
    } else if (key == kPkKeyShiftF6) {
      if (L.visibleRows > 3 && !L.rowPos[1] && !L.rowPos[2] && !L.rowPos[3]) {
        const int32_t before = L.firstShown ? DocLinePrevious(s, L.firstShown) : L.firstShown;
        if (L.firstShown != 0 && before != L.firstShown) {
          L.firstShown = before;
        } else {
          L.firstShown = 5;
          TagBiPoDetail any{};
          BiPoLineKey k = KeyAt(s, 0);
          const BiPoLineKey walk = k;
          if (NxRead(nx::kOpGetGreaterOrEqual, s.files[kDocSlotDetail], &k, &any, sizeof any) != 0 ||
              !DocLineBelongs(any, walk))
            L.nextLineNo = 5;
        }
        DocLinesLoad(s);
        DocLinesDrawAll(w);
        StripShow(w);
      }
    } else if (key == kPkKeyF6) {
      return kPkKeyF6;
    } else if (key == kPkKeyF7) {
      if (s.kind == kDocQuote) return kPkKeyF7;
    } else if (key == kPkKeyEsc || key == kPkKeyF10) {
      if (s.posted != 'Y' && s.kind != kDocQuote) key = kPkKeyF10;
      if (key == kPkKeyF10) DocLinesDrawAll(w);
      return key;
    }
  }
}
