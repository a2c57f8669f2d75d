// The invoice navigation walking one customer's invoices (first, then next
// to the end) at 1,000 and 10,000 invoices, a pick list of 10,000 and
// 100,000 rows printed to a text file, and the open-invoice list of a deposit
// loaded for a customer of 200 and 2,000 invoices half of which the deposit
// pays: the times and their ratios (linear: near 10).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchutil.h"
#include "core/datafiles.h"
#include "core/dictionary.h"
#include "lookups/flyopenitems.h"
#include "lookups/lookup.h"
#include "lookups/lookupprint.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/messages.h"
#include "lookups/cashopeninvoices.h"
#include "records/companypref_record.h"
#include "reports/writer/writer.h"

namespace {

// Keys from a script without a key ever waiting: printing never stops.
class Keys : public PkHeadless {
 public:
  explicit Keys(const std::string& script) : PkHeadless(script) {}
  bool KeyWaiting() override { return false; }
};

// Makes an empty company with just its company record written, and returns the folder, or an empty
// string on failure. Each benchmark adds its own items and removes the folder at its end.
std::string Company() {
  char tmpl[] = "/tmp/vantrel-bench-openitems-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kFileGnrl), 0) != 0) return {};
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  std::snprintf(c.address.name, sizeof c.address.name, "Bench Company");
  NxWrite(nx::kOpInsert, h, nullptr, &c, sizeof c);
  NxClose(h);
  return tmpl;
}

// Adds one open item. The kind follows from the type: '1' for an invoice, '4' for anything else.
// The caller counts the ids up, so that each item has a record id of its own.
void Item(int16_t h, const char* code, int64_t invoice, char type, double amount, int32_t id) {
  TagOpenInvoice r{};
  std::snprintf(r.code, sizeof r.code, "%-10s", code);
  benchutil::PutText(r.invoiceNumber, sizeof r.invoiceNumber, "%010lld", static_cast<long long>(invoice));
  r.type = type;
  r.kind = type == kOITypeInvoice ? '1' : '4';
  r.recordId = id;
  r.documentDate = 20260101;
  r.amount = amount;
  NxWrite(nx::kOpInsert, h, nullptr, &r, sizeof r);
}

// Customer C1 gets an invoice and a payment for each number, so 1,000 invoices are 2,000 items. C0
// and C2 lie on either side of it with 100 invoices each, so the walk has to find where C1 starts
// and stop where it ends, not run to the ends of the file.
void BM_OpenItemReadInvoiceWalk(benchmark::State& state) {
  const std::string folder = Company();
  int16_t h = 0;
  if (folder.empty() || NxOpen(&h, FilePath(kOIFileReceivables), 0) != 0) {
    state.SkipWithError("the company could not be made");
    return;
  }
  const int64_t invoices = state.range(0);
  int32_t id = 0;
  NxBegin();
  for (int64_t i = 0; i < 100; ++i) Item(h, "C0", i, kOITypeInvoice, 10, ++id);
  for (int64_t i = 0; i < invoices; ++i) {
    Item(h, "C1", i, kOITypeInvoice, 100, ++id);
    Item(h, "C1", i, kOITypePayment, 40, ++id);
  }
  for (int64_t i = 0; i < 100; ++i) Item(h, "C2", i, kOITypeInvoice, 10, ++id);
  NxEnd();
  NxSetDefaults(h, kOIKeyKind, -1);
  char key[255];
  for (auto _ : state) {
    TagOpenInvoice r{};
    uint32_t at = 0;
    int64_t n = 0;
    // Code 12 starts the walk and 6 carries it on. Each call is handed the same key, record and
    // position as the one before, so these must not be reset inside the walk. Any status but 0
    // ends it.
    for (int st = OpenItemReadInvoice(12, kOIFileReceivables, h, 20260601, "C1", key, &r, &at); st == 0;
         st = OpenItemReadInvoice(6, kOIFileReceivables, h, 20260601, "C1", key, &r, &at))
      ++n;
    // The payments must not be counted as steps of their own: C1 has twice as many items as the
    // walk may return.
    if (n != invoices) state.SkipWithError("the walk missed invoices");
  }
  NxClose(h);
  std::filesystem::remove_all(folder);
}

// A deposit whose lines pay every second invoice of the customer, each line
// with its payment item.
void BM_CashOpenInvoicesLoad(benchmark::State& state) {
  const std::string folder = Company();
  int16_t items = 0, lines = 0, gnrl = 0;
  if (folder.empty() || NxOpen(&items, FilePath(kOIFileReceivables), 0) != 0 ||
      NxOpen(&lines, FilePath(kCashLineFile), 0) != 0 || NxOpen(&gnrl, FilePath(kFileGnrl), 0) != 0) {
    state.SkipWithError("the company could not be made");
    return;
  }
  const int64_t invoices = state.range(0);
  // Filled in before the loop, because CashLineNew makes every line of the deposit from this
  // header.
  TagCashHeader header{};
  CashNumberAlign(header.transNumber, "1");
  std::snprintf(header.custVendCode, sizeof header.custVendCode, "%-10s", "C1");
  header.kind = kCashKindDeposit;
  header.payeeType = kCashPayeeCustomer;
  header.source = kCashSourceReceivables;
  header.transDate = 20260601;
  int32_t id = 0;
  NxBegin();
  for (int64_t i = 0; i < invoices; ++i) {
    Item(items, "C1", i, kOITypeInvoice, 100, ++id);
    // Invoices with an odd number stay unpaid; the even ones, starting with 0, get a payment item
    // and a deposit line.
    if (i % 2) continue;
    Item(items, "C1", i, kOITypePayment, 40, ++id);
    TagCashDetail line = CashLineNew(header);
    benchutil::PutText(line.invoiceNumber, sizeof line.invoiceNumber, "%010lld", static_cast<long long>(i));
    line.amount = 40;
    // id still holds the number of the payment item just written, so this has to come before the
    // next Item call. Invoice 0 is item 1, its payment is item 2, and the first line links to 2.
    line.openItemId = id;
    line.lineNumber = 0;
    NxWrite(nx::kOpInsert, lines, nullptr, &line, sizeof line);
  }
  NxEnd();
  CashApplyFiles files;
  files.gnrl = gnrl;
  files.openItems = items;
  files.lines = lines;
  files.openItemFile = kOIFileReceivables;
  files.lineFile = kCashLineFile;
  NxSetDefaults(items, kOIKeyRecordId, -1);
  for (auto _ : state) {
    int64_t listed = 0, applied = 0;
    // Counts what the load hands over. An entry with a line position is one that a line of this
    // deposit pays.
    const int st = CashOpenInvoicesLoad(files, header, [&](const CashOpenInvoice& e) {
      ++listed;
      if (e.linePosition) ++applied;
      return true;
    });
    // Even numbers from 0 are paid, so the half is rounded up: 5 invoices give 0, 2 and 4, which
    // is (5 + 1) / 2 = 3.
    if (st != 0 || listed != invoices || applied != (invoices + 1) / 2) state.SkipWithError("the list is wrong");
  }
  NxClose(items);
  NxClose(lines);
  NxClose(gnrl);
  std::filesystem::remove_all(folder);
}

// ---- the printed list ----

struct Row {
  char code[11];
  char name[41];
  double amount;
};
// The list's state is global because the lookup's callbacks are given no more than the lookup
// itself. g_at is the index of the row now in g_row, and -1 before the first read.
int64_t g_rows = 0;
int64_t g_at = -1;
Row g_row{};
std::string g_path;

// Rows are computed from their index and not read from a file, so the timing holds no database
// reads. Row 8 becomes R000000008, "Row number 8" and 10.00.
void Fill(int64_t i) {
  benchutil::PutText(g_row.code, sizeof g_row.code, "R%09lld", static_cast<long long>(i));
  std::snprintf(g_row.name, sizeof g_row.name, "Row number %lld", static_cast<long long>(i));
  g_row.amount = static_cast<double>(i) * 1.25;
}

// Reads for the lookup: first, last and next are told apart, and any other operation steps back
// one row. Outside the list it returns 9 and leaves g_at and g_row as they were, so a step back
// after running off the end gives the last row but one.
int32_t ReadRows(TagLookUp* lookup) {
  const int op = lookup->data->operation;
  const int64_t next = op == kFdOpFirst ? 0 : op == kFdOpLast ? g_rows - 1 : op == kFdOpNext ? g_at + 1 : g_at - 1;
  if (next < 0 || next >= g_rows) return 9;
  g_at = next;
  Fill(next);
  return 0;
}

// Saves and restores a place in the list. Positions are the index plus one, which leaves 0 free to
// mean that none was saved: row 0 is saved as 1, and going to 1 sets g_at back to 0. Going to a
// place also refills g_row, so the record always matches the position.
int32_t RowPosition(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1: db->position1 = uint32_t(g_at + 1); return 0;
    case kFdOpSave2: db->position2 = uint32_t(g_at + 1); return 0;
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const uint32_t p = db->operation == kFdOpGoto1 ? db->position1 : db->position2;
      if (!p || int64_t(p) > g_rows) return 1;
      g_at = int64_t(p) - 1;
      Fill(g_at);
      return 0;
    }
    default: return 1;
  }
}

// Takes the place of the layout dialog: it picks a text file at g_path without asking and opens
// it. g_path must therefore be set before the print starts.
int ToFile(TagRepInfo* report, const char*, const char*, const char*) {
  report->outputKind = kRepTextFile;
  report->fileFormat = kRepFormatText;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", g_path.c_str());
  return ReportOutputOpen(report);
}

TagLookUpField Column(const char* heading, const char* format, int type, int offset, int alignment) {
  TagLookUpField f{};
  std::snprintf(f.heading, sizeof f.heading, "%s", heading);
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.type = type;
  f.offset = offset;
  f.alignment = alignment;
  return f;
}

void BM_LookupPrintToFile(benchmark::State& state) {
  const std::string folder = Company();
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  ReportOutputCalls output;
  output.layoutDialog = &ToFile;
  // The output calls are shared by the whole program, so the former ones are kept and put back
  // after the loop.
  const ReportOutputCalls before = ReportOutputCallsSet(output);
  g_rows = state.range(0);
  TagLookUpField columns[] = {Column("Code", "%-10s", 2, 0, 0), Column("Name", "%-30s", 2, 11, 0),
                              Column("Amount", "%12.2f", 10, 52, 3), TagLookUpField{}};
  int round = 0;
  for (auto _ : state) {
    g_path = folder + "/list" + std::to_string(++round) + ".prn";
    TagLookUp lookup{};
    LookupDataBlock data{};
    uint8_t work[kLookupWorkSize] = {};
    PkKeyTable keys{};
    PkKeyBind(&keys, kPkKeyF7, nullptr);
    lookup.keys = &keys;
    lookup.data = &data;
    lookup.work = work;
    // The lookup reads its columns straight from g_row, which Fill overwrites for each row.
    data.record = &g_row;
    data.dataLength = sizeof g_row;
    lookup.title = "Bench List";
    lookup.rows = 10;
    lookup.width = 78;
    lookup.fields = columns;
    lookup.readRecord = &ReadRows;
    lookup.rowPosition = &RowPosition;
    lookup.startMode = kFdStartFirst;
    lookup.print = &LookupPrint;
    // The script must exist before the lookup runs, since it supplies the keys: F7 prints the list
    // and Esc leaves it.
    Keys script("F7 Esc");
    LookupRunMode(&lookup, kLookupMode);
    // Checking and deleting the file is kept out of the measured time.
    state.PauseTiming();
    std::error_code ec;
    if (std::filesystem::file_size(g_path, ec) < uint64_t(g_rows) * 40) state.SkipWithError("the file is short");
    std::filesystem::remove(g_path, ec);
    state.ResumeTiming();
  }
  ReportOutputCallsSet(before);
  std::filesystem::remove_all(folder);
}

}  // namespace

// The sizes here and on the next two lines must match those main asks for, or the ratio for that
// benchmark is not printed.
BENCHMARK(BM_OpenItemReadInvoiceWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CashOpenInvoicesLoad)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupPrintToFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  // Prints nothing unless both sizes were run, as when a filter leaves one out. 2 ms at 1,000 and
  // 21 ms at 10,000 give a ratio of 10.50.
  auto ratio = [&](const char* family, int64_t small, int64_t large, const char* what) {
    std::map<int64_t, double> t = benchutil::TimesByArg(runs, family, {small, large});
    if (t.count(small) && t.count(large) && t[small] > 0)
      std::printf("%s: %.2f ms at %lld, %.2f ms at %lld, ratio %.2f (linear: near 10)\n", what, t[small],
                  static_cast<long long>(small), t[large], static_cast<long long>(large), t[large] / t[small]);
  };
  ratio("BM_OpenItemReadInvoiceWalk", 1000, 10000, "invoice navigation over one customer's invoices");
  ratio("BM_CashOpenInvoicesLoad", 200, 2000, "the open invoices of a deposit, half of them paid by it");
  ratio("BM_LookupPrintToFile", 10000, 100000, "a pick list printed to a text file");
  return 0;
}
