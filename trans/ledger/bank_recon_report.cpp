// The reconciliation report through the report writer.
#include "ledger/bank_recon_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "ledger/deposit_slip.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kFontTitle = 8;
constexpr int kFontBank = 9;
constexpr int kFontColumns = 13;
// Twelve characters, as wide as the bank column. The column's format aligns to the left, so the
// leading blanks are what bring the word to the right edge; kVoid is padded the same way.
constexpr char kOut[] = "         OUT";
constexpr char kVoid[] = "        VOID";

enum Column { kDate, kDescription, kReference, kDebit, kCredit, kBank, kColumns };
// The count of the first totals line stands after its label, which is
// longer than the description column and would be overwritten at 30.
constexpr int kCount = kReference;
// The label starts at column 9 and has 26 characters, so it fills 9 to 34. At 36 the count follows
// after one blank, and its five places end at 40, before the debits at 42.
constexpr int kCountColumn = 36;

// The line's descriptors over its own text buffers.
struct ReportLine {
  char values[kColumns][48] = {};
  ReportField fields[kColumns + 1] = {};
  ReportLine() {
    static const struct {
      int column;
      const char* format;
    } layout[kColumns] = {{0, "%-8s"}, {9, "%-20s"}, {30, "%-11s"}, {42, "%-12s"}, {55, "%-12s"}, {68, "%-12s"}};
    for (int c = 0; c < kColumns; ++c) {
      fields[c].type = 2;
      std::snprintf(fields[c].format, sizeof fields[c].format, "%s", layout[c].format);
      fields[c].column = layout[c].column;
      fields[c].value = values[c];
    }
  }
  // Each descriptor points into this object's own values. A copy's descriptors would still point
  // at the buffers of the object it came from, so copying is ruled out.
  ReportLine(const ReportLine&) = delete;
  // Text beyond 47 characters is cut. Setting a value also brings a hidden column back, which the
  // totals lines rely on: they hide everything first and then set what they need.
  void Set(int c, const std::string& text) {
    std::snprintf(values[c], sizeof values[c], "%s", text.c_str());
    fields[c].skip = 0;
  }
  void Hide(int c) { fields[c].skip = 1; }
};

std::string DateText(int32_t date) {
  char out[16] = {};
  PkDateText(date, out, false);
  return out;
}

// Used for the first page and again after each page break; only the first page names the bank and
// the statement balance. The titles go through a ReportLine, so they stand exactly over the
// columns of the rows.
void Heading(TagRepInfo* report, const ReconReportRun& run, bool first) {
  ReportPageHeader(report, 0, 2);
  ReportBlockBegin(report, kFontTitle);
  ReportWriteText(report, "Reconciliation Summary", kRepAlignCentreLine, 1);
  if (first) {
    ReportSetFont(report, kFontBank);
    char bank[160];
    std::snprintf(bank, sizeof bank, "Bank : %s %s Statement Balance :  %12.2f", run.account, run.description,
                  ReconAmount(run.recon->state.statement));
    ReportWriteText(report, bank, 0, 1);
  }
  ReportBlockEnd(report);
  ReportBlockBegin(report, kFontColumns);
  ReportLine titles;
  const char* names[kColumns] = {"Date", "Description", "Chk.Ref", "Debits", "Credits", "Bank Stmt"};
  for (int c = 0; c < kColumns; ++c) titles.Set(c, names[c]);
  ReportWriteFields(report, titles.fields, 1);
  ReportWriteFieldFill(report, titles.fields, 1, '-');
  ReportBlockEnd(report);
}

// A poll given by the caller replaces the keyboard check altogether.
bool BrokenOff(const ReconReportRun& run) {
  if (run.breakPoll) return run.breakPoll(run.breakArgument) != 0;
  char keys[32] = {};
  return ReportCheckAbort(keys) != 0;
}

}  // namespace

int ReconReportPrint(const ReconReportRun& run) {
  const Reconciliation& recon = *run.recon;
  if (recon.rows.empty()) {
    MsgShow(kMsgDepSlipNothing, kMsgOwnHelp);
    return kPkStay;
  }
  TagRepInfo report;
  // Cleared before the starter gets it, so that whatever a starter does not fill in reads as zero;
  // a linesPerPage of zero means no page breaks below.
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  // The mask belongs to the dialog's result only, since & binds tighter than the conditional. A
  // caller's starter is taken as it answers.
  const int started = run.starter ? run.starter(&report, run.starterArgument)
                                  : ReportOutputStart(&report, kReconReportTitle) & 0xFFFF;
  if (!started) return kPkStay;
  Heading(&report, run, true);
  Cents debits = 0, credits = 0, cleared = 0;
  int count = 0;
  for (const ReconRow& row : recon.rows) {
    if (BrokenOff(run)) {
      ReportEnd(&report);
      return kPkStay;
    }
    ReportLine line;
    if (row.IsAdjustment()) {
      line.Set(kDate, DateText(row.adjustment->date));
      line.Set(kDescription, FieldTrimmedOf(row.adjustment->description, sizeof row.adjustment->description));
      line.Set(kReference, std::string(8, ' '));
    } else {
      TagCheckRegister e{};
      if (const int st = ReconEntryRead(run.reg, row.position, &e); st != 0) {
        MsgDbError(st, 1, nx::kOpGetDirect, kCheckRegFile, 0);
        // An entry that cannot be read is neither printed nor counted, and its amount stays out of
        // the totals.
        continue;
      }
      line.Set(kDate, DateText(e.date));
      line.Set(kDescription, row.multiDeposit ? std::string("Multi-Deposit") : FieldTrimmedOf(e.payee, 20));
      line.Set(kReference, std::string(1, e.typeLetter) + FieldTrimmedOf(e.checkNumber, sizeof e.checkNumber));
    }
    const bool outstanding = row.status == kReconOutstanding;
    // A void entry shows no amount and adds to no total, yet it is printed and counted like the
    // others.
    if (row.kind == kCheckRegTypeVoid) {
      line.Hide(kDebit);
      line.Hide(kCredit);
      line.Set(kBank, kVoid);
    } else {
      const bool debit = row.kind == kCheckRegTypeDeposit || row.kind == kReconAdjustDebit;
      line.Set(debit ? kDebit : kCredit, ReconAmountText(row.amount));
      line.Hide(debit ? kCredit : kDebit);
      (debit ? debits : credits) += row.amount;
      // Only cleared rows count here, debits added and credits taken off. With a cleared deposit
      // of 500.00, a cleared check of 120.00 and an outstanding check of 30.00, debits are 500.00,
      // credits 150.00 and cleared 380.00.
      if (!outstanding) cleared += debit ? row.amount : -row.amount;
      line.Set(kBank, outstanding ? std::string(kOut) : ReconAmountText(row.amount));
    }
    ReportWriteFields(&report, line.fields, 1);
    ++count;
    // Checked after the row is written, so a row that fills the page brings a new heading even
    // when only the totals follow.
    if (report.linesPerPage > 0 && report.lineCounter >= report.linesPerPage) {
      ReportNewPage(&report);
      Heading(&report, run, false);
    }
  }
  ReportLine rule;
  for (int c : {kDebit, kCredit, kBank}) rule.Set(c, "");
  for (int c : {kDate, kDescription, kReference}) rule.Hide(c);
  ReportWriteFieldFill(&report, rule.fields, 1, '=');
  // Prints one totals line. An empty text leaves its column hidden, while the label and the bank
  // amount are set on each line. The count column is moved on this line's own descriptors, so the
  // detail rows keep theirs.
  auto totals = [&](const char* label, const std::string& number, const std::string& debit, const std::string& credit,
                    const std::string& bank) {
    ReportLine t;
    t.fields[kCount].column = kCountColumn;
    std::snprintf(t.fields[kCount].format, sizeof t.fields[kCount].format, "%s", "%-5s");
    for (int c = 0; c < kColumns; ++c) t.Hide(c);
    t.Set(kDescription, label);
    if (!number.empty()) t.Set(kCount, number);
    if (!debit.empty()) t.Set(kDebit, debit);
    if (!credit.empty()) t.Set(kCredit, credit);
    t.Set(kBank, bank);
    ReportWriteFields(&report, t.fields, 1);
  };
  totals("Number of Entries Printed:", std::to_string(count), ReconAmountText(debits), ReconAmountText(credits), ReconAmountText(cleared));
  totals("Adjusted Balance:", "", "", "", ReconAmountText(recon.state.Adjusted()));
  totals("Amount to be reconciled", "", "", "", ReconAmountText(recon.state.Difference()));
  ReportEnd(&report);
  return kPkStay;
}
