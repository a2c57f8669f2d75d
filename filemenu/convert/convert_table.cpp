// The converters by number, as the conversion steps name them, each unpacking
// the handles of its step.
#include "convert/convert.h"
#include "convert/convert_layoutrecs.h"
#include "convert/convert_layouts.h"
#include "convert/convert_prefs.h"

namespace {

int RunCopy(const ConvertCall& c) { return ConvertCopy(c.slot[0], c.slot[1], c.bufferSize); }
// Lines: slot 2 the older headers.
int RunAssemblyLines(const ConvertCall& c) { return ConvertAssemblyLines(c.slot[0], c.slot[1], c.slot[2]); }
// Documents: slots 2 and 3 the new and older open items (lines: slot 2 the
// older headers), 6 the older tax table.
template <int (*Routine)(int16_t, int16_t, int16_t, int16_t, int16_t, int, const PeriodsPref*, int)>
int RunDocHeadersOf(const ConvertCall& c) {
  return Routine(c.slot[0], c.slot[1], c.slot[2], c.slot[3], c.slot[6], c.openItemFile, c.periods, c.fileNumber);
}
template <int (*Routine)(int16_t, int16_t, int16_t, const PeriodsPref*, int)>
int RunDocLinesOf(const ConvertCall& c) {
  return Routine(c.slot[0], c.slot[1], c.slot[2], c.periods, c.fileNumber);
}
// Slots 0 and 1 the new and older lines, 2 and 3 the payables open items,
// 4 and 5 the receivables ones (new, then older).
int RunCashLines(const ConvertCall& c) {
  return ConvertCashLines(c.headers, c.slot[0], c.slot[1], c.slot[4], c.slot[5], c.slot[2], c.slot[3]);
}
int RunRecPayHeaders(const ConvertCall& c) {
  return ConvertRecPayHeaders(c.slot[0], c.slot[1], c.slot[2], c.slot[3], c.openItemFile, c.periods);
}

// Master files: the new and the older file only; customers and vendors by
// the file number.
template <int (*Routine)(int16_t, int16_t)>
int RunPair(const ConvertCall& c) {
  return Routine(c.slot[0], c.slot[1]);
}
template <int (*Routine)(int16_t, int16_t, const PeriodsPref*)>
int RunWithPeriods(const ConvertCall& c) {
  return Routine(c.slot[0], c.slot[1], c.periods);
}
// Preference records: the general file alone, in place (slot 0).
template <int (*Routine)(int16_t)>
int RunOne(const ConvertCall& c) {
  return Routine(c.slot[0]);
}
int RunCustVend(const ConvertCall& c) { return ConvertCustVend(c.slot[0], c.slot[1], c.fileNumber); }
int RunCustVendSecond(const ConvertCall& c) { return ConvertCustVendSecond(c.slot[0], c.slot[1], c.fileNumber); }
// Layouts: the files of the company folder, no handle.
int RunImportLayouts(const ConvertCall&) { return ConvertImportLayouts(); }
int RunNoteFileNames(const ConvertCall& c) { return ConvertNoteFileNames(c.slot[0], c.slot[1], c.fileNumber); }
// Report headers: slot 2 the older report details.
int RunReportHeaders(const ConvertCall& c) { return ConvertReportHeaders(c.slot[0], c.slot[1], c.slot[2]); }

// In number order; a converter added later takes its place here.
constexpr ConvertExport kConverters[] = {
    {3, "ConvertAccounts", RunPair<ConvertAccounts>},
    {4, "ConvertAltAddresses", RunPair<ConvertAltAddresses>},
    {5, "ConvertAltAddressesSecond", RunPair<ConvertAltAddressesSecond>},
    {6, "ConvertAssemblyLines", RunAssemblyLines},
    {7, "ConvertAssemblyHeaders", RunWithPeriods<ConvertAssemblyHeaders>},
    {8, "ConvertAssemblyHeadersSecond", RunWithPeriods<ConvertAssemblyHeadersSecond>},
    {13, "ConvertCopy", RunCopy},
    {14, "ConvertBackOrders", RunPair<ConvertBackOrders>},
    {15, "ConvertBackOrdersSecond", RunPair<ConvertBackOrdersSecond>},
    {16, "ConvertDocHeaders", RunDocHeadersOf<ConvertDocHeaders>},
    {17, "ConvertDocHeadersSecond", RunDocHeadersOf<ConvertDocHeadersSecond>},
    {18, "ConvertDocHeadersThird", RunDocHeadersOf<ConvertDocHeadersThird>},
    {19, "ConvertDocLines", RunDocLinesOf<ConvertDocLines>},
    {20, "ConvertDocLinesSecond", RunDocLinesOf<ConvertDocLinesSecond>},
    {21, "ConvertDocLinesThird", RunDocLinesOf<ConvertDocLinesThird>},
    {22, "ConvertCheckRegister", RunPair<ConvertCheckRegister>},
    {23, "ConvertCheckRegisterSecond", RunPair<ConvertCheckRegisterSecond>},
    {24, "ConvertCashLines", RunCashLines},
    {25, "ConvertRecurCashLines", RunPair<ConvertRecurCashLines>},
    {26, "ConvertCashHeaders", RunWithPeriods<ConvertCashHeaders>},
    {27, "ConvertCashHeadersSecond", RunWithPeriods<ConvertCashHeadersSecond>},
    {28, "ConvertBiPoCodes", RunPair<ConvertBiPoCodes>},
    {29, "ConvertNothing", RunPair<ConvertNothing>},
    {30, "ConvertBom", RunPair<ConvertBom>},
    {31, "ConvertCustVend", RunCustVend},
    {32, "ConvertCustVendSecond", RunCustVendSecond},
    {35, "ConvertFixedAssets", RunPair<ConvertFixedAssets>},
    {36, "ConvertGLHeaders", RunPair<ConvertGLHeaders>},
    {37, "ConvertGLHeadersSecond", RunPair<ConvertGLHeadersSecond>},
    {38, "ConvertGeneralFile", RunPair<ConvertGeneralFile>},
    {39, "ConvertCompanySecond", RunOne<ConvertCompanySecond>},
    {40, "ConvertDefaultsSecond", RunOne<ConvertDefaultsSecond>},
    {41, "ConvertDefaultsSecondWide", RunOne<ConvertDefaultsSecondWide>},
    {42, "ConvertTransInfoBom", RunOne<ConvertTransInfoBom>},
    {43, "ConvertFormatBom", RunOne<ConvertFormatBom>},
    {44, "ConvertSystemSecond", RunOne<ConvertSystemSecond>},
    {46, "ConvertTransInfoSecond", RunOne<ConvertTransInfoSecond>},
    {47, "ConvertGraphDefinitions", RunPair<ConvertGraphDefinitions>},
    {48, "ConvertImportLayouts", RunImportLayouts},
    {54, "ConvertNoteFileNames", RunNoteFileNames},
    {59, "ConvertOpenItems", RunPair<ConvertOpenItems>},
    {60, "ConvertNothing", RunPair<ConvertNothing>},
    {61, "ConvertPhysicalCounts", RunPair<ConvertPhysicalCounts>},
    {62, "ConvertPriceBreaks", RunPair<ConvertPriceBreaks>},
    {63, "ConvertProducts", RunPair<ConvertProducts>},
    {65, "ConvertProductsMoveTotals", RunPair<ConvertProductsMoveTotals>},
    {66, "ConvertProductsWiden", RunPair<ConvertProductsWiden>},
    {67, "ConvertReportHeaders", RunReportHeaders},
    {81, "ConvertReportHeaders", RunPair<ConvertReportHeaders>},
    {82, "ConvertRecPayHeaders", RunRecPayHeaders},
    {83, "ConvertRecPayHeadersSecond", RunWithPeriods<ConvertRecPayHeadersSecond>},
    {84, "ConvertServices", RunPair<ConvertServices>},
    {85, "ConvertServicesSecond", RunPair<ConvertServicesSecond>},
    {86, "ConvertSalesDetails", RunPair<ConvertSalesDetails>},
    {87, "ConvertSalesDetailsSecond", RunPair<ConvertSalesDetailsSecond>},
    {88, "ConvertSerialNumbers", RunPair<ConvertSerialNumbers>},
    {89, "ConvertSalesPersons", RunPair<ConvertSalesPersons>},
    {90, "ConvertSalesPersonsSecond", RunPair<ConvertSalesPersonsSecond>},
    {91, "ConvertTaxCodes", RunPair<ConvertTaxCodes>},
};

}  // namespace

const ConvertExport* ConvertExportFind(int number) {
  for (const ConvertExport& e : kConverters)
    if (e.number == number) return &e;
  return nullptr;
}

int ConvertExportRun(int number, const ConvertCall& call) {
  const ConvertExport* e = ConvertExportFind(number);
  return e ? e->run(call) : -1;
}
