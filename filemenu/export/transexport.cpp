/*
 * Turns invoice headers, their lines and serial records into delimited text and keeps a batch mark
 * in each header it has newly exported. ExportWrite carries both modes: it collects the headers,
 * formats them into a work file, sets the marks in mode 1, renames the file and commits, so a
 * failed step before the commit can still undo the marks. The record builders hold no state beyond
 * their ExportLine and read many fields by byte offset, so a change in a record layout has to be
 * followed here. ExportPurgeMarks resets marks to 0, making those invoices eligible again.
 */
#include "export/transexport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/sessiondates.h"
#include "import/import_record.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/product_record.h"

namespace {

constexpr int kMsgNothingToExport = 197;
constexpr int kMsgCannotCreate = 1009;
constexpr int kMsgWriteFailed = 1013;
constexpr int kMsgCannotClose = 1015;

constexpr int16_t kStatusNotFound = 4;
constexpr int16_t kStatusEnd = 9;
// The index whose key is the mark itself; Collect searches it with the batch number.
constexpr int16_t kKeyExportBatch = 7;
// Stands in for a toDate of 0: no date of eight digits or fewer is greater, so the comparison with
// it never ends a scan.
constexpr int32_t kNoUpperDate = 99999999;
constexpr const char* kWorkSuffix = ".wrk";

// Compared with Writer's running count, in which the file header is record 1; 2 therefore fails
// the first invoice header.
int gWriteFault = 0;

// The mark is the first four bytes of reserved1249: 0 for an invoice not yet exported, else the
// batch that exported it. It is copied bytewise because the field need not be aligned for an
// int32_t.
int32_t MarkOf(const TagBiPoHeader& h) {
  int32_t mark;
  std::memcpy(&mark, h.reserved1249, sizeof mark);
  return mark;
}
void MarkSet(TagBiPoHeader* h, int32_t mark) { std::memcpy(h->reserved1249, &mark, sizeof mark); }

// Copies the value out, so odd offsets such as 405 or 519 cause no misaligned access. The caller
// must name the type really stored there and keep offset + sizeof(T) inside the record.
template <class T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}
const char* TextAt(const void* record, size_t offset) { return static_cast<const char*>(record) + offset; }

// The signed amounts of a return are written negated.
double Signed(const TagBiPoHeader& h, double value) { return h.docType == kDocTypeReturn ? -value : value; }

bool EndStatus(int status) { return status == kStatusEnd || status == kStatusNotFound; }

}  // namespace

void ExportWriteFaultSet(int nth) { gWriteFault = nth; }

// The separator goes before a field, and an empty text_ is taken to mean the first one. A record
// must therefore open with a field that is not empty, as the builders do with '@', 'H', 'D' or
// 'S'; otherwise the first separator would be missing and the columns would shift.
void ExportLine::Next() {
  if (!text_.empty()) text_ += separator_;
}

ExportLine& ExportLine::Char(char c) {
  Next();
  if (c != 0) text_ += c;  // an unset character is an empty field, never a NUL in the text
  return *this;
}

// Leading blanks are kept. With the quote character ", the text 5" pipe followed by two blanks
// becomes "5"" pipe", and a blank text becomes two quotes with nothing between them.
ExportLine& ExportLine::Text(const char* text, size_t size) {
  Next();
  size_t n = strnlen(text, size);
  while (n > 0 && text[n - 1] == ' ') --n;
  text_ += quote_;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == quote_) text_ += quote_;
    text_ += text[i];
  }
  text_ += quote_;
  return *this;
}

ExportLine& ExportLine::Text(const char* text) { return Text(text, std::strlen(text)); }

ExportLine& ExportLine::Int(int64_t value) {
  Next();
  text_ += std::to_string(value);
  return *this;
}

ExportLine& ExportLine::Real(double value, int decimals) {
  Next();
  char out[64];
  PkNumberFormat(value, decimals, 0, out, sizeof out);
  text_ += out;
  return *this;
}

std::string ExportFileHeader(const ExportSettings& s, int32_t today) {
  return ExportLine(s.separator, s.quote)
      .Char('@')
      .Text("VantrelHOST")
      .Text("Vantrel Accounting")
      .Int(s.batch)
      .Int(today)
      .Done();
}

// The order of the calls is the column order of the file. Constant zeros and empty texts hold the
// place of columns that have no source here, so leaving one out would shift the columns after it.
// Amounts taken through R change sign on a return; those written with l.Real directly do not.
std::string ExportHeaderRecord(const ExportSettings& s, const TagBiPoHeader& h, const TermsRec& terms) {
  ExportLine l(s.separator, s.quote);
  // No field length is known here, so the limit is the rest of the record and the text must end
  // with a NUL inside its own field, or it would run on into the next one.
  const auto T = [&](size_t offset) { l.Text(TextAt(&h, offset), kBiPoHeaderSize - offset); };
  const auto R = [&](size_t offset, int decimals) { l.Real(Signed(h, At<double>(&h, offset)), decimals); };
  l.Char('H').Text(h.docNumber, sizeof h.docNumber).Text(h.deleted == 'Y' ? "V" : "1").Int(0);
  T(111);
  l.Text(h.custVendCode, sizeof h.custVendCode);
  for (size_t offset : {535, 576, 617, 658, 699, 740}) T(offset);
  T(756);
  T(760);
  l.Int(h.docDate);
  T(771);
  T(417);
  l.Real(At<float>(&h, 424), 3).Text(h.termsCode, sizeof h.termsCode);
  l.Char(terms.kind).Char(terms.nextMonth).Real(terms.discountPercent, 0);
  l.Int(terms.discountDays).Int(terms.netDays).Int(terms.cutOffDay);
  T(105);
  T(83);
  T(148);
  l.Text("");
  T(168);
  l.Text("");
  R(479, 2);
  R(436, 2);
  R(511, 2);
  R(519, 2);
  l.Real(0, 2);
  R(519, 2);
  l.Real(0, 2).Real(0, 3).Int(0).Real(0, 2);
  R(495, 2);
  R(428, 2);
  R(487, 2);
  R(471, 2);
  l.Int(s.batch).Real(0, 2).Real(0, 2).Text("");
  l.Int(At<int32_t>(&h, 405)).Int(At<int32_t>(&h, 401));
  l.Real(At<double>(&h, 1257), 4).Real(At<double>(&h, 1265), 2).Char(h.onAccount);
  T(1274);
  T(1285);
  return l.Done();
}

// Column order is fixed here as in ExportHeaderRecord. The sign comes from the header's document
// type, which is why the header is passed along with the line.
std::string ExportDetailRecord(const ExportSettings& s, const TagBiPoHeader& h, const TagBiPoDetail& d, double cost,
                               int productType) {
  ExportLine l(s.separator, s.quote);
  const auto T = [&](size_t offset) { l.Text(TextAt(&d, offset), kBiPoDetailSize - offset); };
  const auto R = [&](size_t offset, int decimals) { l.Real(Signed(h, At<double>(&d, offset)), decimals); };
  const bool comment = d.LineKind == kLineCode;
  char kind = 'D';
  // The range test covers the product kinds as one block, so a new kind numbered between these two
  // would also be written as 'P'. CostOf uses the same range and has to stay in step.
  if (d.LineKind >= kLineProduct && d.LineKind <= kLineNegativeStock) kind = 'P';
  if (comment) kind = 'C';
  if (d.LineKind == kLineService) kind = 'S';
  l.Char('D').Text(d.DocNumber, sizeof d.DocNumber).Int(0);
  T(84);
  l.Char(kind);
  if (comment) {
    // A comment line has no item code; its text from offset 29 takes that column, without leading
    // blanks.
    const char* text = TextAt(&d, 29);
    while (*text == ' ') ++text;
    // The limit shrinks as text moves forward, so the reading still stops at the end of the
    // record.
    l.Text(text, size_t(TextAt(&d, kBiPoDetailSize) - text));
  } else {
    l.Text(d.ItemCode, sizeof d.ItemCode);
  }
  T(43);
  T(135);
  l.Real(At<float>(&d, 143), 3);
  if (comment) {
    // Writes 1, or -1 on a return, beside the unsigned value at 196. Their product agrees, apart
    // from rounding, with the signed value at 196 written further down: a return with 25 there
    // gives -1, 25 and -25.
    l.Real(Signed(h, 1), 4).Real(At<double>(&d, 196), 4);
  } else {
    l.Real(Signed(h, At<double>(&d, 212)), 4).Real(At<double>(&d, 228), 4);
  }
  l.Real(At<float>(&d, 176), 4);
  R(180, 2);
  R(147, 2);
  R(196, 2);
  R(196, 2);
  l.Real(At<double>(&d, 188), 4).Real(cost, 2);
  R(236, 12);
  l.Int(comment ? 1 : At<int16_t>(&d, 116)).Int(comment ? 1 : At<int16_t>(&d, 118));
  // The 'Y' rests on the same test of SerialLink by which ExportInvoiceLines goes on to look for
  // serial records to write after this one.
  l.Char(At<char>(&d, 142)).Char(d.SerialLink != 0 ? 'Y' : 'N').Char(At<char>(&d, 121));
  l.Int(productType);
  return l.Done();
}

std::string ExportSerialRecord(const ExportSettings& s, const SerialNumMove& m) {
  return ExportLine(s.separator, s.quote)
      .Char('S')
      .Text(m.itemCode, sizeof m.itemCode)
      .Text(m.serialNumber, sizeof m.serialNumber)
      .Char(m.source)
      .Char(m.docType)
      .Text(m.docNumber, sizeof m.docNumber)
      .Text(m.custVendCode, sizeof m.custVendCode)
      .Char(m.movement)
      .Int(m.date)
      .Done();
}

namespace {

// Opened once for the whole run and shared by the steps that read lines, costs and serials. Open
// stops at the first file that fails, and the run then ends before anything is written.
struct Files {
  FileHandle headers, lines, products, serials, services;
  bool Open() {
    return headers.Open(kDocInvoiceHeaderFile, nx::kModeNormal, OpenReport::kAll) == 0 &&
           lines.Open(kDocInvoiceLineFile, nx::kModeNormal, OpenReport::kAll) == 0 &&
           products.Open(kProductFile, nx::kModeNormal, OpenReport::kAll) == 0 &&
           serials.Open(kSerialDetailFile, nx::kModeNormal, OpenReport::kAll) == 0 &&
           services.Open(kServiceFile, nx::kModeNormal, OpenReport::kAll) == 0;
  }
};

// The invoices the run exports, in key order; false after a reported failure.
bool Collect(const ExportSettings& s, int16_t handle, std::vector<TagBiPoHeader>* out) {
  // Headers are copied out in full before anything is written, so MarkAll can later move the same
  // handle to another index without disturbing this scan.
  TagBiPoHeader h{};
  char key[kBiPoHeaderKeySize * 2]{};
  const bool again = s.mode == 2;
  NxSetDefaults(handle, again ? kKeyExportBatch : kBiPoHeaderKeyDate, -1);
  // The number searched for fills the first four bytes of the key and the rest stays zero. In mode
  // 2 it is the batch, in mode 1 the first date.
  const int32_t from = again ? s.batch : s.fromDate;
  std::memcpy(key, &from, sizeof from);
  const int32_t to = s.toDate == 0 ? kNoUpperDate : s.toDate;
  int16_t op = again ? nx::kOpGetEqual : nx::kOpGetGreaterOrEqual;
  for (;;) {
    const int status = NxRead(op, handle, key, &h, sizeof h);
    if (EndStatus(status)) break;
    if (status != 0) {
      MsgDbError(status, 1, op, kDocInvoiceHeaderFile, 0);
      return false;
    }
    op = nx::kOpGetNext;
    // Equal keys stand together in the index, so the first header outside the group ends the scan:
    // marks 7, 7, 8 with batch 7 give two invoices. In mode 1 the first date past the bound ends
    // it.
    if (again ? MarkOf(h) != s.batch : h.docDate > to) break;
    // In mode 1 an invoice already marked is skipped but the scan goes on, since unmarked ones may
    // follow within the dates.
    if (again || MarkOf(h) == 0) out->push_back(h);
  }
  return true;
}

// Returns a zeroed record when the code is blank or cannot be looked up, so the header record
// keeps its terms columns, with empty characters and zeros.
TermsRec TermsOf(const TagBiPoHeader& h) {
  TermsRec terms{};
  if (PkTextIsBlank(std::string(h.termsCode, strnlen(h.termsCode, sizeof h.termsCode)).c_str())) return terms;
  FileHandle file;
  const int status = file.Open(kTermsFile, nx::kModeNormalAlt, OpenReport::kAll);
  if (status != 0) return terms;
  char key[sizeof terms.code]{};
  std::memcpy(key, h.termsCode, sizeof key);
  // The record is reset after a failed read so that nothing the call may have left in the buffer
  // reaches the export.
  if (NxRead(nx::kOpGetEqual, file.get(), key, &terms, sizeof terms) != 0) terms = TermsRec{};
  return terms;
}

// A product gives its cost and type, a service only its cost with type 0. A product missing from
// its file gives cost 0 and type 3; other line kinds leave both at 0.
void CostOf(Files& f, const TagBiPoDetail& d, double* cost, int* productType) {
  *cost = 0;
  *productType = 0;
  const bool product = d.LineKind >= kLineProduct && d.LineKind <= kLineNegativeStock;
  if (!product && d.LineKind != kLineService) return;
  char key[sizeof d.ItemCode + 1]{};
  std::memcpy(key, d.ItemCode, sizeof d.ItemCode);
  if (product) {
    TagProduct p{};
    *productType = 3;
    if (NxRead(nx::kOpGetEqual, f.products.get(), key, &p, sizeof p) == 0) {
      *cost = At<double>(&p, 290);
      *productType = p.productType;
    }
  } else {
    ServiceRec sv{};
    if (NxRead(nx::kOpGetEqual, f.services.get(), key, &sv, sizeof sv) == 0) *cost = At<double>(&sv, 99);
  }
}

}  // namespace

std::vector<FieldTableEntry> ExportProgressSlots() {
  return {FieldMake(1, 1, 2, "%-37s", 0, 0, kPkModeDisplay),  FieldMake(2, 2, 2, "%-37s", 0, 0, kPkModeDisplay),
          FieldMake(3, 3, 2, "%-37s", 0, 0, kPkModeDisplay),  FieldMake(4, 4, 12, "%-10s", 0, 0, kPkModeDisplay),
          FieldMake(5, 5, 12, "%-10s", 0, 0, kPkModeDisplay), FieldMake(6, 4, 24, "%-15s", 0, 0, kPkModeDisplay)};
}

std::vector<FieldTableEntry> PurgeStatusSlots() {
  return {FieldMake(1, 1, 12, "%-25s", 0, 0, kPkModeDisplay), FieldMake(2, 2, 12, "%-10s", 0, 0, kPkModeDisplay)};
}

namespace {

// A status window on a named screen whose fields are text slots; texts are
// dropped when the window could not be opened.
class StatusScreen {
 public:
  StatusScreen(int row, int column, int height, int width, const char* screen, const std::vector<FieldTableEntry>& slots) {
    open_ = StatusWindowOpen(kColorsSubEntry, row, column, height, width, nullptr) == 0;
    if (!open_) return;
    StatusWindowSelectName(screen);
    StatusWindowSetFields(slots.data(), unsigned(slots.size() * sizeof(FieldTableEntry)));
    StatusWindowShow(1);
  }
  ~StatusScreen() {
    if (open_) StatusWindowClose();
  }
  // A copy would close the one status window a second time from its own destructor.
  StatusScreen(const StatusScreen&) = delete;
  StatusScreen& operator=(const StatusScreen&) = delete;
  // field counts from 1, as on the screen.
  void Set(int field, const std::string& text) {
    // Fields count from 1 but the window's text slots from 0, so field 4 is slot 3.
    if (open_) StatusWindowSetText(field - 1, 0, text.c_str());
  }

 private:
  bool open_ = false;
};

// A number as shown: without the blanks its stored form is aligned with.
std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

// The run's progress on its screen, worded by text list 582: what is being
// done, the document being written and the counts so far.
class Progress {
 public:
  static constexpr int kTextList = 582;
  Progress()
      : screen_(kExportProgressTop, kExportProgressLeft, kExportProgressBottom - kExportProgressTop + 1,
                kExportProgressRight - kExportProgressLeft + 1, "RSEIExpTrnProcess", ExportProgressSlots()) {
    for (int field = 1; field <= 6; ++field) screen_.Set(field, "");
    screen_.Set(1, Entry(1));
    screen_.Set(2, Entry(8));
    Count(0, 0);
  }
  // Puts the document's wording in field 1, which Count sets back to the general text once the
  // invoice is done.
  void Document(const char* number, size_t size) {
    const std::string doc = Trimmed(number, size);
    screen_.Set(3, doc + Entry(7));
    screen_.Set(1, Entry(3) + " " + doc + " " + Entry(4));
  }
  void Count(int invoices, int records) {
    screen_.Set(4, Counter(invoices));
    screen_.Set(5, Counter(records));
    screen_.Set(1, Entry(1));
    screen_.Set(2, Entry(8));
  }

 private:
  // A text that cannot be read becomes an empty string, so a missing list blanks the wording but
  // does not stop the export.
  static std::string Entry(int n) {
    char text[128];
    return PkTextListGet(kTextList, n, text, sizeof text) == 0 ? text : "";
  }
  // The counter format of the list ("%ld"), checked before it is used.
  static std::string Counter(long value) {
    std::string format = Entry(5);
    if (format != "%ld") format = "%ld";
    char text[32];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
  }
  StatusScreen screen_;
};

// Counts the records it is given, the file header and a failed one included, and leaves closing
// the handle to WriteFile.
class Writer {
 public:
  explicit Writer(int handle) : handle_(handle) {}
  int Count() const { return count_; }
  bool Put(const std::string& record) {
    ++count_;
    if (gWriteFault != 0 && count_ == gWriteFault) return false;
    int32_t written = 0;
    return PkFileWrite(handle_, record.data(), int32_t(record.size()), &written) == 0;
  }

 private:
  int handle_;
  int count_ = 0;
};

// The lines of one invoice, then the serial records of each line.
bool ExportInvoiceLines(const ExportSettings& s, Files& f, const TagBiPoHeader& h, Writer* w) {
  TagBiPoDetail d{};
  char key[kBiPoDetailKeySize + 2]{};
  // Lines begin with the same key bytes as their header. With the remainder zero, the
  // greater-or-equal read lands on the invoice's first line, or on a later invoice when it has
  // none.
  std::memcpy(key, &h, kBiPoHeaderKeySize);
  NxSetDefaults(f.lines.get(), 0, -1);
  int16_t op = nx::kOpGetGreaterOrEqual;
  for (;; op = nx::kOpGetNext) {
    if (NxRead(op, f.lines.get(), key, &d, sizeof d) != 0) break;
    // A different prefix means the next invoice's lines have begun.
    if (std::memcmp(&d, &h, kBiPoHeaderKeySize) != 0) break;
    if (d.LineKind == kLineHidden) continue;
    double cost;
    int type;
    CostOf(f, d, &cost, &type);
    if (!w->Put(ExportDetailRecord(s, h, d, cost, type))) return false;
    if (d.SerialLink == 0) continue;
    SerialNumMove m{};
    char skey[sizeof m]{};
    std::memcpy(skey, &d.SerialLink, sizeof d.SerialLink);
    // Serial records are found through the link index, where those of one line stand together; the
    // inner loop ends at the first other link.
    NxSetDefaults(f.serials.get(), kSerialMoveKeyLink, -1);
    for (int16_t sop = nx::kOpGetEqual;; sop = nx::kOpGetNext) {
      if (NxRead(sop, f.serials.get(), skey, &m, sizeof m) != 0 || m.link != d.SerialLink) break;
      if (!w->Put(ExportSerialRecord(s, m))) return false;
    }
    NxSetDefaults(f.serials.get(), 0, -1);
  }
  return true;
}

// Writes the work file: true when whole and closed.
bool WriteFile(const ExportSettings& s, Files& f, const std::vector<TagBiPoHeader>& invoices, const std::string& work) {
  int handle = -1;
  if (PkFileCreate(work.c_str(), &handle) != 0) {
    MsgShow(kMsgCannotCreate, 1);
    return false;
  }
  Writer w(handle);
  Progress progress;
  progress.Count(0, 0);
  bool ok = w.Put(ExportFileHeader(s, SessionWorkingDate()));
  for (size_t i = 0; ok && i < invoices.size(); ++i) {
    progress.Document(invoices[i].docNumber, sizeof invoices[i].docNumber);
    // The header record must come before its lines, and a failed write skips the remaining records
    // because ok also guards the loop.
    ok = w.Put(ExportHeaderRecord(s, invoices[i], TermsOf(invoices[i]))) &&
         ExportInvoiceLines(s, f, invoices[i], &w);
    // The file header is taken off the count. One invoice with three lines and two serials makes 7
    // records written and shows 6.
    progress.Count(int(i + 1), w.Count() - 1);
  }
  if (!ok) {
    MsgShow(kMsgWriteFailed, 1);
    PkFileClose(handle);
    return false;
  }
  // Here a nonzero result is the success, unlike the PkFile calls.
  return ImportFileClose(handle, kMsgCannotClose) != 0;
}

// Sets the mark of each invoice (read again by key) inside the caller's
// transaction: 0, or the failed status with its operation in *op.
int MarkAll(int16_t handle, const std::vector<TagBiPoHeader>& invoices, int32_t batch, int16_t* failedOp) {
  // Headers are read again instead of written from the collected copies, so changes made to them
  // since Collect are not overwritten; only the mark differs. The first failure stops the loop and
  // leaves the abort to the caller.
  NxSetDefaults(handle, kBiPoHeaderKeyNumber, -1);
  for (const TagBiPoHeader& wanted : invoices) {
    TagBiPoHeader h{};
    char key[kBiPoHeaderKeySize]{};
    std::memcpy(key, &wanted, sizeof key);
    int status = NxRead(nx::kOpGetEqual, handle, key, &h, sizeof h);
    int16_t op = nx::kOpGetEqual;
    if (status == 0) {
      MarkSet(&h, batch);
      op = nx::kOpUpdate;
      status = NxWrite(op, handle, key, &h, sizeof h);
    }
    if (status != 0) {
      *failedOp = op;
      return status;
    }
  }
  return 0;
}

// The invoices the settings choose written to the file, and in mode 1
// marked.
int ExportWrite(const ExportSettings& s) {
  Files f;
  if (!f.Open()) return 0;
  std::vector<TagBiPoHeader> invoices;
  if (!Collect(s, f.headers.get(), &invoices)) return 0;
  if (invoices.empty()) {
    MsgShow(kMsgNothingToExport, 1);
    return 0;
  }
  const std::string work = s.path + kWorkSuffix;
  if (!WriteFile(s, f, invoices, work)) {
    PkFileDelete(work.c_str());
    return 0;
  }
  const bool marks = s.mode != 2;
  // The transaction starts after the slow writing of the file, so it spans just the marks and the
  // rename. Mode 2 needs none, as it changes no record.
  if (marks && NxBegin() != 0) {
    PkFileDelete(work.c_str());
    return 0;
  }
  int16_t failedOp = 0;
  const int status = marks ? MarkAll(f.headers.get(), invoices, s.batch, &failedOp) : 0;
  if (status != 0) {
    NxAbort();
    PkFileDelete(work.c_str());
    MsgDbError(status, 1, failedOp, kDocInvoiceHeaderFile, 0);
    return 0;
  }
  // The rename comes before the commit because marks can still be aborted if it fails, while a
  // replaced file could not be brought back if the commit came first and the rename were refused.
  if (PkFileRename(work.c_str(), s.path.c_str()) != 0) {
    if (marks) NxAbort();
    PkFileDelete(work.c_str());
    MsgShow(kMsgCannotCreate, 1);
    return 0;
  }
  if (marks) {
    const int ended = NxEnd();
    if (ended != 0) {
      // The file is in place without marks: the next run exports them again.
      MsgDbError(ended, 1, nx::kOpUpdate, kDocInvoiceHeaderFile, 0);
      return 0;
    }
  }
  return 1;
}

}  // namespace

// The settings must already carry mode 2: ExportWrite looks only at s.mode, and any other value
// would select by date and set marks.
int ExportBatchAgain(const ExportSettings& s) { return ExportWrite(s); }

int ExportRun(const ExportSettings& s) { return s.mode == 2 ? ExportBatchAgain(s) : ExportWrite(s); }

int ExportPurgeMarks(int32_t fromDate, int32_t toDate) {
  FileHandle file;
  if (file.Open(kDocInvoiceHeaderFile, nx::kModeNormalAlt, OpenReport::kAll) != 0) return 0;
  const int32_t to = toDate == 0 ? kNoUpperDate : toDate;
  if (NxBegin() != 0) return 0;
  // The walk follows the document number, which clearing a mark leaves unchanged. On the mark's
  // own index an update would move the record being visited.
  NxSetDefaults(file.get(), kBiPoHeaderKeyNumber, -1);
  TagBiPoHeader h{};
  char key[kBiPoHeaderKeySize]{};
  int status = 0;
  int16_t op = nx::kOpGetFirst;
  StatusScreen shown(kPurgeStatusTop, kPurgeStatusLeft, kPurgeStatusBottom - kPurgeStatusTop + 1,
                     kPurgeStatusRight - kPurgeStatusLeft + 1, "RSExtHdrPurgeStatus", PurgeStatusSlots());
  long read = 0;
  for (;; op = nx::kOpGetNext) {
    status = NxRead(op, file.get(), key, &h, sizeof h);
    if (status != 0) break;
    shown.Set(2, std::to_string(++read));
    shown.Set(1, Trimmed(h.docNumber, sizeof h.docNumber));
    if (h.docDate < fromDate || h.docDate > to || MarkOf(h) == 0) continue;
    MarkSet(&h, 0);
    // Recorded for the test after the loop; the loop's own step sets it back to the next-record
    // read when the update succeeds.
    op = nx::kOpUpdate;
    status = NxWrite(op, file.get(), key, &h, sizeof h);
    if (status != 0) break;
  }
  // Running out of records is the normal end. The second condition keeps a failed update from
  // passing for it, even if its status were 4 or 9.
  if (!EndStatus(status) || op == nx::kOpUpdate) {
    NxAbort();
    MsgDbError(status, 1, op, kDocInvoiceHeaderFile, 0);
    return 0;
  }
  status = NxEnd();
  if (status != 0) {
    MsgDbError(status, 1, nx::kOpUpdate, kDocInvoiceHeaderFile, 0);
    return 0;
  }
  return 1;
}
