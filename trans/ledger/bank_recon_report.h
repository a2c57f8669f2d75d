// The reconciliation report (Shift+F7 on the reconciliation screen): the
// list as it stands in memory, its totals, the adjusted balance and what is
// still to be reconciled. Nothing is written to the data files.
#pragma once
#include <cstdint>

#include "ledger/bank_recon.h"
#include "reports/writer/repinfo.h"

inline constexpr char kReconReportTitle[] = "Reconciliation";

struct ReconReportRun {
  const Reconciliation* recon = nullptr;
  int16_t reg = 0;              // ZORCHCK
  const char* account = "";     // the header's account and its description
  const char* description = "";
  // Starts the report (1 started); null: the "Report Layout" dialog.
  int (*starter)(TagRepInfo* report, void* argument) = nullptr;
  void* starterArgument = nullptr;
  // Whether the user broke off; null polls the keyboard.
  int (*breakPoll)(void* argument) = nullptr;
  void* breakArgument = nullptr;
};

// Prints the report. The screen's answer to the key: always 32 (stay).
int ReconReportPrint(const ReconReportRun& run);
