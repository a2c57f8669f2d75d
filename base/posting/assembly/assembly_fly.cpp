/*
 * Creates an assembly transaction from its bill of materials, lets its lines be changed one at a
 * time, and deletes or posts it. AssmFlyBuild writes the header and a line for each component;
 * AssmFlyRowStore, AssmFlyRowDelete and AssmFlyDelete then change them, each inside a transaction
 * of its own. These steps keep two figures in line with the stored lines: the committed quantity
 * of the products and the header's Amount. AssmFlyPost makes its checks first and leaves the
 * writing to PostWrites, again in one transaction. A return before Commit abandons what was
 * written.
 */
#include "posting/assembly/assembly_fly.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "assembly_keys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/msgscreens.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/progress.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/assembly/assembly_post.h"
#include "posting/ledger/glpost.h"
#include "records/account_record.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"

namespace {

using namespace assmkeys;
constexpr int kFieldTableItem = 269;  // the error screen of an item not on file

// Trailing spaces are cut so that codes compare equal however their field was padded: "AB  " and
// "AB" both give "AB". The width bounds the scan when the field has no terminator.
std::string CodeOf(const char* text, size_t width) {
  std::string c(text, strnlen(text, width));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// Shown once no write transaction is open any more.
void Show(int message) {
  AfterTransaction([message] { MsgShow(message, kMsgOwnHelp); });
}

// Hands the status back so that a caller can report and leave in one statement.
int Reported(int status, int operation, int file) {
  MsgDbError(status, 1, operation, file, 0);
  return status;
}

// Adds the header's amount change and writes it.
int HeaderAmountAdd(const AssmFlyFiles& f, TagAssmHeader* header, double delta) {
  TextKey key(header->TranNumber, kAssmTranNumberSize - 1);
  // The header is read again so that the change is added to the amount on file and not to the
  // caller's copy. With 100.00 on file and a delta of -12.50, 87.50 is written. The caller's
  // header is replaced only after the write succeeded.
  TagAssmHeader onFile{};
  NxSetDefaults(f.headers, kAssmHeaderKeyNumber, -1);
  int st = NxRead(nx::kOpGetEqual, f.headers, key.bytes, &onFile, sizeof onFile);
  if (st != 0) return Reported(st, nx::kOpGetEqual, kAssemblyHeaderFile);
  onFile.Amount = PkRound(onFile.Amount + delta, 2);
  st = NxWrite(nx::kOpUpdate, f.headers, nullptr, &onFile, sizeof onFile);
  if (st != 0) return Reported(st, nx::kOpUpdate, kAssemblyHeaderFile);
  *header = onFile;
  return 0;
}

// What a stored line holds on its product: its whole need (none for a service).
int ReservationGiveBack(const AssmFlyFiles& f, const TagAssmDetail& line) {
  // The product is looked up by item code, so the products handle must stand on its code key. A
  // code that is not in the product file is taken as a service, which never reserved anything.
  ItemKey key(line.ComponentCode);
  TagProduct p{};
  const int st = NxRead(nx::kOpGetEqual, f.products, key.bytes, &p, sizeof p);
  if (Exhausted(st)) return 0;
  if (st != 0) return Reported(st, nx::kOpGetEqual, kProductFile);
  return AssmCommittedAdd(f.products, line.ComponentCode, -line.Needed);
}

// Reserves the whole need, including the part that is short. ReservationGiveBack takes back the
// same figure, so the two must keep to one rule or the committed quantity drifts.
int Reserve(const AssmFlyFiles& f, const AssmTranRow& row) {
  return row.service ? 0 : AssmCommittedAdd(f.products, row.code, row.needed);
}

int LineInsert(const AssmFlyFiles& f, const TagAssmDetail& line, uint32_t* position) {
  TagAssmDetail copy = line;
  NxSetDefaults(f.lines, kAssmLineKeyNumber, -1);
  int st = NxWrite(nx::kOpInsert, f.lines, nullptr, &copy, sizeof copy);
  if (st != 0) return Reported(st, nx::kOpInsert, kAssemblyLineFile);
  // The position is that of the record just inserted, so no other operation on the lines handle
  // may come between the insert and this call.
  st = NxPosition(nx::kOpGetPosition, f.lines, position);
  return st == 0 ? 0 : Reported(st, nx::kOpGetPosition, kAssemblyLineFile);
}

// A failure of the posting: shown once its transaction has ended.
void ShowDbErrorAfter(const PostResult& r) {
  // The result is captured by value, since the message may run after the caller's PostResult is
  // gone.
  AfterTransaction(
      [r] { MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, r.status, r.operation, r.fileId, nullptr); });
}

void ShowDbErrorAfter(int status, int operation, int file) {
  PostResult r{};
  r.status = status;
  r.operation = operation;
  r.fileId = file;
  ShowDbErrorAfter(r);
}

// The status window of the run, with the transaction's number.
class PostingWindow {
 public:
  explicit PostingWindow(const char* number) {
    open_ = StatusWindowOpen(kColorsSubEntry, -1, -1, 3, 48, nullptr) == 0;
    if (!open_) return;
    StatusWindowSelect(kAssmFlyStatusWindow);
    FieldTableEntry defs[1]{};
    defs[0].number = 2;
    defs[0].row = 1;
    defs[0].column = 0;
    // The doubled percent sign leaves "%-5s" in the field definition.
    std::snprintf(defs[0].format, sizeof defs[0].format, "%%-5s");
    StatusWindowSetFields(defs, sizeof defs);
    StatusWindowShow(1);
    std::string shown = CodeOf(number, kAssmTranNumberSize - 1);
    // Numbers are stored right-aligned, so the leading spaces are skipped for display. A number
    // made only of spaces shows as empty text.
    const size_t first = shown.find_first_not_of(' ');
    StatusWindowSetText(0, -1, first == std::string::npos ? "" : shown.c_str() + first);
  }
  ~PostingWindow() { Close(); }
  PostingWindow(const PostingWindow&) = delete;
  PostingWindow& operator=(const PostingWindow&) = delete;
  // May be called more than once: open_ is cleared, so the destructor does nothing after an
  // explicit Close.
  void Close() {
    if (open_) StatusWindowClose();
    open_ = false;
  }

 private:
  bool open_ = false;
};

// The message log of the run, closed on every way out.
class RunLog {
 public:
  // Only a log opened here is closed here. One that was already open stays with whoever opened it.
  RunLog() { opened_ = !MsgLogIsOpen() && MsgLogOpen() == 0; }
  ~RunLog() {
    if (opened_) MsgLogClose();
  }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

 private:
  bool opened_ = false;
};

// Steps that write: the "AS" header, components, assembled product, the
// posted mark, the summary lines and their posting to the accounts. Inside
// the caller's transaction; false after a failure (its report waits for the
// transaction's end).
bool PostWrites(const AssmFlyFiles& f, const InterfacePref& iface, const PeriodInfo& period, TagAssmHeader* header) {
  PostResult r{};
  TagGLHeader gl{};
  AssmGLHeaderInit(header->Reference, header->TranDate, &gl);
  // The journal number has to be drawn before the header is inserted, because the header is stored
  // with it and the summary lines are later written for the same header.
  if (PostJournalNextNumber(f.journals, gl.journalCode, gl.transNumber, &r) != 0 ||
      PostGLHeaderInsert(f.glHeaders, &gl, &r) != 0) {
    ShowDbErrorAfter(r);
    return false;
  }
  double services = 0;
  // AssmPostItems has already arranged its own report in this case, so nothing is added here. It
  // also gathers the cost of the services, which the summary lines need apart from the stock.
  if (AssmPostItems(1, f.lines, f.products, f.services, &services, header, &r) == kPostReportShown) return false;
  TagProduct assembled{};
  NxSetDefaults(f.products, 0, -1);
  const int rs = PostReadRecord(f.products, kProductFile, header->AssemblyCode, &assembled, &r);
  if (rs == nx::kKeyNotFound) {
    const std::string code = CodeOf(header->AssemblyCode, sizeof header->AssemblyCode);
    const std::string number = CodeOf(header->TranNumber, sizeof header->TranNumber);
    // Code and number are copied into the callback, which runs after this function has returned.
    AfterTransaction([code, number] {
      MsgErrorScreen(kMsgAssmItemMissing, kFieldTableItem, kButtonContinue, kLogCopy, code.c_str(), number.c_str(),
                     nullptr);
    });
    return false;
  }
  if (rs != 0) {
    ShowDbErrorAfter(r);
    return false;
  }
  if (int st = AssmProdUpdate(f.products, &assembled, header)) {
    ShowDbErrorAfter(st, nx::kOpUpdate, kProductFile);
    return false;
  }
  TextKey key(header->TranNumber, kAssmTranNumberSize - 1);
  TagAssmHeader onFile{};
  NxSetDefaults(f.headers, kAssmHeaderKeyNumber, -1);
  int st = NxRead(nx::kOpGetEqual, f.headers, key.bytes, &onFile, sizeof onFile);
  if (st == 0) {
    // Only the flag is changed on a freshly read header, so the other stored fields are written
    // back as they are on file.
    onFile.PostedFlag = 'Y';
    st = NxWrite(nx::kOpUpdate, f.headers, nullptr, &onFile, sizeof onFile);
  }
  if (st != 0) {
    ShowDbErrorAfter(st, nx::kOpUpdate, kAssemblyHeaderFile);
    return false;
  }
  // The amount is split into services and the rest: with an Amount of 100 and services of 30, the
  // remaining 70 is passed as the stock part.
  if (AssmGLLinesWrite(f.glLines, services, header->Amount - services, &iface, &gl, &r) != 0) return false;
  double debits = 0, credits = 0;
  if (PostGLToAccounts(f.glHeaders, f.glLines, f.accounts, &debits, &credits, &period, &gl, &r, 0) != 0) {
    // The posting may have shown its own report already; the state in r prevents a second one for
    // the same failure.
    if (r.reportState != kPostReportShown) ShowDbErrorAfter(r);
    return false;
  }
  *header = onFile;
  return true;
}

}  // namespace

// Fills a row from the product file, or from the service file when no product has the code. The
// caller sets row->needed beforehand, since the shortage is worked out from it. Returns 0, a
// message number when the item is refused, or the file status.
int AssmFlyRowMake(const AssmFlyFiles& f, const char* code, double held, AssmTranRow* row) {
  const double needed = row->needed;
  ItemCodeForm(row->code, CodeView(code, kCodeChars));
  ItemKey key(code);
  NxSetDefaults(f.products, 0, -1);
  TagProduct p{};
  // The record is locked without waiting, so a product in use elsewhere comes back as a status at
  // once.
  int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, f.products, key.bytes, &p, sizeof p);
  if (st == 0) {
    if (p.productType == kProdTypeNonInventory) {
      uint32_t at = 0;
      // A non-inventory product is refused, so its lock is released by position instead of being
      // held on.
      if (NxPosition(nx::kOpGetPosition, f.products, &at) == 0) NxUnlock(nx::kOpUnlockOne, f.products, at);
      Show(kMsgAssmFlyNonInventory);
      return kMsgAssmFlyNonInventory;
    }
    row->needed = needed;
    AssmRowProduct(p, held, kAssmDirectionAssemble, SysPrefGetChar(kAssmCostingOption), row);
    return 0;
  }
  // Held by another station: not a service of that code, not missing.
  if (!Exhausted(st)) return Reported(st, nx::kOpGetEqual, kProductFile);
  ServiceRec s{};
  NxSetDefaults(f.services, 0, -1);
  st = NxRead(nx::kOpGetEqual, f.services, key.bytes, &s, sizeof s);
  if (Exhausted(st)) {
    Show(kMsgAssmFlyItemMissing);
    return kMsgAssmFlyItemMissing;
  }
  if (st != 0) return Reported(st, nx::kOpGetEqual, kServiceFile);
  row->needed = needed;
  AssmRowService(s, row);
  return 0;
}

void AssmFlyRowFigures(AssmTranRow* row) {
  // A service has no stock: making available equal to the need means it can never be short.
  if (row->service)
    row->available = row->needed;
  else
    AssmRowShortage(kAssmDirectionAssemble, row);
}

void AssmFlyLineOf(const AssmTranRow& row, const TagAssmHeader& header, TagAssmDetail* line) {
  // AssmLineFromRow turns any override other than 'Y' into 'N', so the typed value has to be put
  // back after it.
  AssmLineFromRow(row, header.TranNumber, header.Direction, line);
  // The override as typed: blank stays blank.
  line->ShortOverride = row.override;
}

// The stored line has no cost, service mark or held quantity, so these keep their initial values
// in the row. AssmFlyRowMake has to fill them before an amount is worked out from it.
void AssmFlyRowOf(const TagAssmDetail& line, AssmTranRow* row) {
  *row = AssmTranRow{};
  std::memcpy(row->code, line.ComponentCode, sizeof row->code);
  row->code[sizeof row->code - 1] = 0;
  row->sequence = line.Sequence;
  row->available = line.Available;
  row->needed = line.Needed;
  row->shortQty = line.ShortQty;
  row->newOnHand = line.NewOnHand;
  row->fraction = AssmFraction(line.BuyFraction);
  row->override = line.ShortOverride;
  row->stored = true;
}

// The record is fetched by its physical position, passed in the first bytes of the key buffer. The
// status is returned unreported; the callers report it.
int AssmFlyLineAt(int16_t lines, uint32_t position, TagAssmDetail* line) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &position, sizeof position);
  return NxRead(nx::kOpGetDirect, lines, key, line, sizeof *line);
}

int AssmFlyBuild(const AssmFlyFiles& f, TagAssmHeader* header, std::vector<uint32_t>* positions,
                 int16_t* nextSequence) {
  // Both results are cleared at the start and filled only after the commit, so a failed build
  // hands out no positions of lines that were abandoned.
  positions->clear();
  *nextSequence = 0;
  const std::string assembly = CodeOf(header->AssemblyCode, sizeof header->AssemblyCode);
  ItemKey key(header->AssemblyCode);
  BomComponentRec bill{};
  NxSetDefaults(f.bills, kBomKeyAssembly, -1);
  // The first bill line at or after the code is read. If it belongs to another assembly, this one
  // has no bill, and nothing has been written yet.
  int st = NxRead(nx::kOpGetGreaterOrEqual, f.bills, key.bytes, &bill, sizeof bill);
  if (st != 0 && !Exhausted(st)) return Reported(st, nx::kOpGetGreaterOrEqual, kAssemblyFile);
  if (st != 0 || CodeOf(bill.assemblyCode, sizeof bill.assemblyCode) != assembly) {
    MsgShow(kMsgAssmNoBill, kMsgOwnHelp);
    return kMsgAssmNoBill;
  }
  CProgress progress(kAssmFlyProgressName, NxRecordCount(f.bills));
  TxnScope txn(kAssemblyHeaderFile);
  if (int bs = txn.Begin()) return bs;
  // The header goes in with an amount of zero; the sum of the lines is added once at the end.
  header->Amount = 0;
  header->PostedFlag = 'N';
  header->DeletedFlag = 'N';
  header->reserved41 = 0;
  NxSetDefaults(f.headers, kAssmHeaderKeyNumber, -1);
  TagAssmHeader written = *header;
  if (int hs = NxWrite(nx::kOpInsert, f.headers, nullptr, &written, sizeof written))
    return Reported(hs, nx::kOpInsert, kAssemblyHeaderFile);
  std::vector<uint32_t> made;
  int16_t sequence = 0;
  double amount = 0;
  while (st == 0 && CodeOf(bill.assemblyCode, sizeof bill.assemblyCode) == assembly) {
    progress.Step();
    AssmTranRow row;
    // A component used twice per unit in an assembly of 5 needs 10.
    row.needed = bill.quantity * header->Quantity;
    row.sequence = sequence;
    row.override = 'N';
    if (int ms = AssmFlyRowMake(f, bill.componentCode, 0, &row)) return ms;
    // The reservation is written before the next component is read, so a component listed twice
    // competes with itself. With 10 on hand, none committed and a need of 6 each time, the first
    // row finds 10 available, the second finds 4 and is short by 2.
    if (int rs = Reserve(f, row)) return rs;
    TagAssmDetail line{};
    AssmFlyLineOf(row, *header, &line);
    uint32_t position = 0;
    if (int ls = LineInsert(f, line, &position)) return ls;
    amount += line.AmountShifted;
    made.push_back(position);
    ++sequence;
    NxSetDefaults(f.bills, kBomKeyAssembly, -1);
    st = NxRead(nx::kOpGetNext, f.bills, key.bytes, &bill, sizeof bill);
  }
  if (st != 0 && !Exhausted(st)) return Reported(st, nx::kOpGetNext, kAssemblyFile);
  if (int as = HeaderAmountAdd(f, header, amount)) return as;
  if (int cs = txn.Commit()) return cs;
  *positions = std::move(made);
  *nextSequence = sequence;
  return 0;
}

int AssmFlyRowStore(const AssmFlyFiles& f, TagAssmHeader* header, const AssmTranRow& row, const TagAssmDetail* entry,
                    uint32_t* position, int16_t* nextSequence) {
  TxnScope txn(kAssemblyLineFile);
  if (int bs = txn.Begin()) return bs;
  // Changes go to a copy, so the caller's header still matches the file when a step fails.
  TagAssmHeader working = *header;
  TagAssmDetail line{};
  double before = 0;
  uint32_t at = *position;
  // Position 0 stands for a line not stored yet; any other value is the line's place in the file.
  const bool stored = at != 0;
  if (stored) {
    TagAssmDetail onFile{};
    NxSetDefaults(f.lines, kAssmLineKeyNumber, -1);
    if (int st = AssmFlyLineAt(f.lines, at, &onFile)) return Reported(st, nx::kOpGetDirect, kAssemblyLineFile);
    // When entry is given, its component and need are what is given back; otherwise those of the
    // line on file are.
    if (int st = ReservationGiveBack(f, entry ? *entry : onFile)) return st;
    AssmFlyLineOf(row, working, &line);
    // An edited line keeps its sequence number, and with it its key.
    line.Sequence = onFile.Sequence;
    // The line is current again once its product was read.
    if (int st = AssmFlyLineAt(f.lines, at, &onFile)) return Reported(st, nx::kOpGetDirect, kAssemblyLineFile);
    if (int st = NxWrite(nx::kOpUpdate, f.lines, nullptr, &line, sizeof line))
      return Reported(st, nx::kOpUpdate, kAssemblyLineFile);
    before = onFile.AmountShifted;
  } else {
    AssmTranRow fresh = row;
    fresh.sequence = *nextSequence;
    AssmFlyLineOf(fresh, working, &line);
    if (int st = LineInsert(f, line, &at)) return st;
  }
  // For a stored line this follows the give-back, so only the difference remains: an old need of
  // 10 and a new one of 6 lower the committed quantity by 4.
  if (int st = Reserve(f, row)) return st;
  // Only the change of the line reaches the header: a line going from 50.00 to 35.00 adds -15.00.
  // For a new line, before is 0 and its full amount is added.
  if (int st = HeaderAmountAdd(f, &working, line.AmountShifted - before)) return st;
  if (int st = txn.Commit()) return st;
  // The caller learns the position and moves to the next sequence only after the commit, so a
  // failed insert can be tried again with the same number.
  if (!stored) {
    *position = at;
    ++*nextSequence;
  }
  *header = working;
  return 0;
}

int AssmFlyRowDelete(const AssmFlyFiles& f, TagAssmHeader* header, uint32_t position) {
  TxnScope txn(kAssemblyLineFile);
  if (int bs = txn.Begin()) return bs;
  TagAssmHeader working = *header;
  TagAssmDetail line{};
  NxSetDefaults(f.lines, kAssmLineKeyNumber, -1);
  if (int st = AssmFlyLineAt(f.lines, position, &line)) return Reported(st, nx::kOpGetDirect, kAssemblyLineFile);
  if (int st = ReservationGiveBack(f, line)) return st;
  // Takes the line's amount off the header. The remaining lines keep their sequence numbers, so a
  // gap may stay in them.
  if (int st = HeaderAmountAdd(f, &working, -line.AmountShifted)) return st;
  if (int st = NxWrite(nx::kOpDelete, f.lines, nullptr, &line, sizeof line))
    return Reported(st, nx::kOpDelete, kAssemblyLineFile);
  if (int st = txn.Commit()) return st;
  *header = working;
  return 0;
}

// The header is kept on file, marked deleted and with zero quantity and amount, while its lines
// are removed and their reservations given back.
int AssmFlyDelete(const AssmFlyFiles& f, TagAssmHeader* header) {
  TxnScope txn(kAssemblyHeaderFile);
  if (int bs = txn.Begin()) return bs;
  TextKey key(header->TranNumber, kAssmTranNumberSize - 1);
  TagAssmHeader onFile{};
  NxSetDefaults(f.headers, kAssmHeaderKeyNumber, -1);
  int st = NxRead(nx::kOpGetEqual, f.headers, key.bytes, &onFile, sizeof onFile);
  if (st != 0) return Reported(st, nx::kOpGetEqual, kAssemblyHeaderFile);
  // The whole field is cleared first, so that no end of a longer old reference stays behind the
  // deletion text.
  std::memset(onFile.Reference, 0, sizeof onFile.Reference);
  std::memcpy(onFile.Reference, kAssmDeletedReference, sizeof kAssmDeletedReference);
  onFile.DeletedFlag = 'Y';
  onFile.Quantity = 0;
  onFile.Amount = 0;
  st = NxWrite(nx::kOpUpdate, f.headers, nullptr, &onFile, sizeof onFile);
  if (st != 0) return Reported(st, nx::kOpUpdate, kAssemblyHeaderFile);
  // The lowest possible sequence makes the read start at the first line of this number.
  LineKey lk = LineKeyOf(header->TranNumber, INT16_MIN);
  NxSetDefaults(f.lines, kAssmLineKeyNumber, -1);
  TagAssmDetail line{};
  st = NxRead(nx::kOpGetGreaterOrEqual, f.lines, &lk, &line, sizeof line);
  while (st == 0 && std::strncmp(line.TranNumber, header->TranNumber, kAssmTranNumberSize - 1) == 0) {
    const TagAssmDetail gone = line;
    if (int rs = ReservationGiveBack(f, gone)) return rs;
    // The line is current again once the product was read.
    LineKey at = LineKeyOf(gone.TranNumber, gone.Sequence);
    TagAssmDetail again{};
    st = NxRead(nx::kOpGetEqual, f.lines, &at, &again, sizeof again);
    if (st == 0) st = NxWrite(nx::kOpDelete, f.lines, nullptr, &again, sizeof again);
    if (st != 0) return Reported(st, nx::kOpDelete, kAssemblyLineFile);
    // The line with this key has just been deleted, so greater-or-equal lands on the one after it.
    // A line of another number, or the end of the file, stops the loop.
    st = NxRead(nx::kOpGetGreaterOrEqual, f.lines, &at, &line, sizeof line);
  }
  if (st != 0 && !Exhausted(st)) return Reported(st, nx::kOpGetNext, kAssemblyLineFile);
  if (int cs = txn.Commit()) return cs;
  *header = onFile;
  return 0;
}

// Posts the transaction on the screen and returns kAssmFlyPosted only after the commit. The
// accounts and lines are checked before the transaction begins, so a refusal there leaves nothing
// to undo.
int AssmFlyPost(const AssmFlyFiles& f, TagAssmHeader* header) {
  PeriodInfo period{};
  PeriodInfoGet(0, header->TranDate, &period);
  InterfacePref iface{};
  if (PrefRead(f.gnrl, &iface) != 0) return kAssmFlyNotPosted;
  RunLog log;
  // Only the transaction on the screen: one posted or gone meanwhile is
  // never exchanged for the next unposted one.
  TagAssmHeader mine{};
  if (AssmHeaderRead(f.headers, header->TranNumber, &mine) != 0 || AssmHeaderState(mine) != AssmState::kUnposted) {
    MsgShow(kMsgAssmFlyNothingPosted, kMsgOwnHelp);
    return kAssmFlyNotPosted;
  }
  PostResult r{};
  TextKey key(header->TranNumber, kAssmTranNumberSize - 1);
  TagAssmHeader found{};
  NxSetDefaults(f.headers, kAssmHeaderKeyNumber, -1);
  const int st =
      PostGetNextUnposted('N', nx::kOpGetEqual, f.headers, kAssemblyHeaderFile, key.bytes, &found, &period, &r);
  const bool same = st == 0 && std::memcmp(found.TranNumber, header->TranNumber, sizeof found.TranNumber) == 0;
  // Only a header that is missing or not the one asked for gets this message. Another read failure
  // just leaves through the next test.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound || (st == 0 && !same))
    MsgShow(kMsgAssmFlyNothingPosted, kMsgOwnHelp);
  if (!same) return kAssmFlyNotPosted;
  TagAccount account{};
  if (InterfaceAcctsVerify(1, f.accounts, &account, &iface, &r, kAssmInventorySlot, -1) != 0) return kAssmFlyNotPosted;
  // The window closes through its destructor on the early returns below.
  PostingWindow window(found.TranNumber);
  int32_t serviceChecked = 0;
  NxSetDefaults(f.lines, kAssmLineKeyNumber, -1);
  if (AssmPostVerify(f.lines, f.accounts, f.products, f.services, &serviceChecked, &iface, found.TranNumber, &r) !=
      kPostReportNone)
    return kAssmFlyNotPosted;
  {
    // The block ends the transaction before the summary is shown, so no records are held while the
    // user reads it.
    TxnScope txn(kAssemblyHeaderFile);
    if (txn.Begin() != 0) return kAssmFlyNotPosted;
    if (!PostWrites(f, iface, period, &found)) return kAssmFlyNotPosted;
    if (txn.Commit() != 0) return kAssmFlyNotPosted;
  }
  PostSummaryShow(kAssmFlySummaryStatus, 0, 1, found.Amount, found.Amount);
  window.Close();
  *header = found;
  return kAssmFlyPosted;
}
