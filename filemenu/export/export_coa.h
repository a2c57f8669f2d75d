// Command 114: the company's detail accounts written to GLCOAT.DAT in the
// company data folder, in fixed 64-byte lines for programs that read a chart
// of accounts in columns.
#pragma once
#include <string>

inline constexpr char kChartExportName[] = "GLCOAT.DAT";
inline constexpr int kChartLineBytes = 64;  // 62 characters, CR, LF
inline constexpr int kMsgChartCannotCreate = 1519;
inline constexpr int kMsgChartTooManyFiles = 1521;
inline constexpr int kTextChartWritten = 40;

// 1 after the file was written (and text 40 shown); otherwise the status of
// the failing step. The previous file stays whole until the new one is
// complete.
int ExportChartOfAccounts();
// The header line (without CR LF) for the date text and count.
std::string ChartHeaderLine(const char* dateText, int count);
