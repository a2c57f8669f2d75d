// The transaction export for an outside host system: the invoices and sales
// returns of ZORINHD, their lines and serial numbers as delimited text, each
// exported invoice marked with the run's batch number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "panelkit/panelkit.h"

#include "records/doc_record.h"
#include "records/serial_record.h"
#include "records/terms_record.h"

struct ExportSettings {
  int mode = 1;             // 1 the unexported invoices of a date range, 2 a batch again
  std::string path;         // the export file
  int32_t batch = 0;
  char separator = ',';
  char quote = '"';
  int32_t fromDate = 0;
  int32_t toDate = 0;       // 0: no upper bound
};

// One record of the export file: fields joined by the separator, ended by
// CR LF. A quote inside a text is doubled, as delimited readers expect.
class ExportLine {
 public:
  ExportLine(char separator, char quote) : separator_(separator), quote_(quote) {}
  ExportLine& Char(char c);
  // The text up to its NUL (at most size bytes), trailing blanks removed.
  ExportLine& Text(const char* text, size_t size);
  ExportLine& Text(const char* text);
  ExportLine& Int(int64_t value);
  ExportLine& Real(double value, int decimals);
  std::string Done() const { return text_ + "\r\n"; }

 private:
  void Next();
  char separator_, quote_;
  std::string text_;
};

std::string ExportFileHeader(const ExportSettings& settings, int32_t today);
// terms: the record of the header's terms code, an empty one when none.
std::string ExportHeaderRecord(const ExportSettings& settings, const TagBiPoHeader& header, const TermsRec& terms);
// cost and productType as looked up for the line (see ExportInvoiceLines).
std::string ExportDetailRecord(const ExportSettings& settings, const TagBiPoHeader& header, const TagBiPoDetail& line,
                               double cost, int productType);
std::string ExportSerialRecord(const ExportSettings& settings, const SerialNumMove& move);

// The run of the mode the settings give: 1 when invoices were written, else
// 0 (after its message). The file is written under a work name and put in
// place once whole; mode 1 then marks the invoices in one record-manager
// transaction, so a failure leaves no mark and the previous file as it was.
int ExportRun(const ExportSettings& settings);
// Mode 2: the invoices of one batch written again, their marks unchanged.
int ExportBatchAgain(const ExportSettings& settings);
// Clears the exported mark of the invoices dated from..to (0: no upper
// bound) in one transaction: 1 when done, else 0.
int ExportPurgeMarks(int32_t fromDate, int32_t toDate);

// The progress screens of the run and of the clearing: their windows and
// text slots.
inline constexpr int kExportProgressTop = 7, kExportProgressLeft = 20, kExportProgressBottom = 13,
                     kExportProgressRight = 60;
inline constexpr int kPurgeStatusTop = 10, kPurgeStatusLeft = 20, kPurgeStatusBottom = 15, kPurgeStatusRight = 60;
std::vector<FieldTableEntry> ExportProgressSlots();
std::vector<FieldTableEntry> PurgeStatusSlots();

// Test seam: the nth record written to the export file fails (0: none).
void ExportWriteFaultSet(int nth);
