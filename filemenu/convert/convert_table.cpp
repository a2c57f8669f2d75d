// The converters by number, as the conversion steps name them, each unpacking
// the handles of its step.
#include "convert/convert.h"

namespace {

int RunCopy(const ConvertCall& c) { return ConvertCopy(c.slot[0], c.slot[1], c.bufferSize); }
// Lines: slot 2 the older headers.
int RunAssemblyLines(const ConvertCall& c) { return ConvertAssemblyLines(c.slot[0], c.slot[1], c.slot[2]); }
int RunAssemblyHeaders(const ConvertCall& c) { return ConvertAssemblyHeaders(c.slot[0], c.slot[1], c.periods); }
int RunBackOrders(const ConvertCall& c) { return ConvertBackOrders(c.slot[0], c.slot[1]); }
// Slots 2 and 3 the new and older open items, 6 the older tax table.
int RunDocHeaders(const ConvertCall& c) {
  return ConvertDocHeaders(c.slot[0], c.slot[1], c.slot[2], c.slot[3], c.slot[6], c.openItemFile, c.periods,
                           c.fileNumber);
}
int RunDocLines(const ConvertCall& c) {
  return ConvertDocLines(c.slot[0], c.slot[1], c.slot[2], c.periods, c.fileNumber);
}
int RunCheckRegister(const ConvertCall& c) { return ConvertCheckRegister(c.slot[0], c.slot[1]); }
// Slots 0 and 1 the new and older lines, 2 and 3 the payables open items,
// 4 and 5 the receivables ones (new, then older).
int RunCashLines(const ConvertCall& c) {
  return ConvertCashLines(c.headers, c.slot[0], c.slot[1], c.slot[4], c.slot[5], c.slot[2], c.slot[3]);
}
int RunRecurCashLines(const ConvertCall& c) { return ConvertRecurCashLines(c.slot[0], c.slot[1]); }
int RunCashHeaders(const ConvertCall& c) { return ConvertCashHeaders(c.slot[0], c.slot[1], c.periods); }
int RunGLHeaders(const ConvertCall& c) { return ConvertGLHeaders(c.slot[0], c.slot[1]); }
int RunRecPayHeaders(const ConvertCall& c) {
  return ConvertRecPayHeaders(c.slot[0], c.slot[1], c.slot[2], c.slot[3], c.openItemFile, c.periods);
}
int RunSalesDetails(const ConvertCall& c) { return ConvertSalesDetails(c.slot[0], c.slot[1]); }

// In number order; a converter added later takes its place here.
constexpr ConvertExport kConverters[] = {
    {6, "ConvertAssemblyLines", RunAssemblyLines},
    {7, "ConvertAssemblyHeaders", RunAssemblyHeaders},
    {13, "ConvertCopy", RunCopy},
    {14, "ConvertBackOrders", RunBackOrders},
    {16, "ConvertDocHeaders", RunDocHeaders},
    {19, "ConvertDocLines", RunDocLines},
    {22, "ConvertCheckRegister", RunCheckRegister},
    {24, "ConvertCashLines", RunCashLines},
    {25, "ConvertRecurCashLines", RunRecurCashLines},
    {26, "ConvertCashHeaders", RunCashHeaders},
    {36, "ConvertGLHeaders", RunGLHeaders},
    {82, "ConvertRecPayHeaders", RunRecPayHeaders},
    {86, "ConvertSalesDetails", RunSalesDetails},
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
