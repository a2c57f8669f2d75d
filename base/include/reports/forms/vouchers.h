// Ledger vouchers: a journal entry, a receivables or a payables transaction
// printed as saved, with its header, its distribution lines in debit and
// credit columns, and its totals. One printer per ledger, each with its own
// report: vouchers follow one another in it unless every voucher feeds a
// page or the output is the preview, where each is a report of its own.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/gltran_record.h"
#include "records/recpay_record.h"
#include "reports/writer/repinfo.h"

namespace ns_LEDGERS_PRINT {

struct RecPayLayout;

// Starts a voucher report on the cleared record (quiet, 80 columns): 1
// started. The default is the report writer's start with its dialog.
using VoucherReportStarter = int (*)(TagRepInfo* report, const char* title, void* argument);

class ZORBASE_API CLedgersPrintVouchers {
 public:
  enum Kind : int32_t { kGeneral = 1, kPayables = 2, kReceivables = 3 };

  CLedgersPrintVouchers();
  virtual ~CLedgersPrintVouchers();
  CLedgersPrintVouchers(const CLedgersPrintVouchers&) = delete;
  CLedgersPrintVouchers& operator=(const CLedgersPrintVouchers&) = delete;

  virtual bool LedgerPrint() = 0;
  virtual bool LedgerPrintHeader() = 0;
  virtual bool LedgerPrintTotal();

  // Header file (kept, not read), detail file, accounts, customers or vendors.
  void SetHandles(int16_t header, int16_t detail, int16_t accounts, int16_t custVend);
  bool HandlesSet() const { return handlesSet_ != 0; }
  void SetFeedPage(bool feed) { feedPage_ = feed ? 1 : 0; }
  bool FeedPage() const { return feedPage_ != 0; }
  void SetJournalCode(const char* code);
  void SetTranNo(const char* number);
  void SetAmount(double amount) { amount_ = amount; }
  void SetLedgerDetail(const TagLedgerDetail* line);
  void FormDetailKey();
  const char* ReportTitle() const { return title_; }
  void Init();
  bool InitReport();
  bool CheckFormHeader();
  void EndReport();
  bool LedgerPrintDetail();

  void SetReportStarter(VoucherReportStarter starter, void* argument);
  bool ReportStarted() const { return started_ != 0; }
  TagRepInfo& Report() { return report_; }

 protected:
  // The page ends, and the report with it, when every voucher feeds a page
  // or the output is the preview.
  bool EndsEachVoucher() const;
  // Header lines: one list of texts a line, then the page check.
  void HeaderLine(struct ReportField* fields);

  uint8_t handlesSet_ = 0;
  int16_t headerFile_ = 0, detailFile_ = 0, accountFile_ = 0, custVendFile_ = 0;
  TagLedgerDetail line_{};
  char journalCode_[kJournalCodeSize] = {};
  char tranNo_[kTransNumberSize] = {};
  double amount_ = 0;
  TagRepInfo report_{};
  char detailKey_[255] = {};
  uint8_t feedPage_ = 0;
  int32_t kind_ = 0;
  uint8_t started_ = 0;
  char title_[64] = {};
  VoucherReportStarter starter_ = nullptr;
  void* starterArgument_ = nullptr;
};

class ZORBASE_API CLedgersPrintVouchersGL : public CLedgersPrintVouchers {
 public:
  CLedgersPrintVouchersGL();
  void SetHeader(const TagGLHeader* header);
  bool LedgerPrint() override;
  bool LedgerPrintHeader() override;
  bool LedgerPrintTotal() override;

 private:
  TagGLHeader header_{};
};

// Payables and receivables share the header record; they differ in labels
// and in which file names the party.
class ZORBASE_API CLedgersPrintVouchersRecPay : public CLedgersPrintVouchers {
 public:
  void SetHeader(const TagRecPayHeader* header);
  bool LedgerPrint() override;
  bool LedgerPrintTotal() override;

 protected:
  TagRecPayHeader header_{};
  // The customer's or vendor's name; blank after the failure is shown.
  void PartyName(char* out, size_t size);
  // The six header lines in the ledger's labels and columns.
  bool HeaderLines(const RecPayLayout& layout);
};

class ZORBASE_API CLedgersPrintVouchersAP : public CLedgersPrintVouchersRecPay {
 public:
  CLedgersPrintVouchersAP();
  bool LedgerPrintHeader() override;
};

class ZORBASE_API CLedgersPrintVouchersAR : public CLedgersPrintVouchersRecPay {
 public:
  CLedgersPrintVouchersAR();
  bool LedgerPrintHeader() override;
};

class ZORBASE_API CLedgersPrint {
 public:
  CLedgersPrint() = default;
  ~CLedgersPrint() = default;  // members go GL, AP, AR: the reverse of their order
  CLedgersPrintVouchersGL& VoucherGL() { return gl_; }
  CLedgersPrintVouchersAP& VoucherAP() { return ap_; }
  CLedgersPrintVouchersAR& VoucherAR() { return ar_; }

 private:
  CLedgersPrintVouchersAR ar_;
  CLedgersPrintVouchersAP ap_;
  CLedgersPrintVouchersGL gl_;
};

}  // namespace ns_LEDGERS_PRINT
