// The Transactions-menu library's one command table: every command the
// dispatcher routes and the routine that runs it. A command whose routine is
// null has no screen yet and is refused.
#include "commandtable.h"
#include "core/sharedstate.h"
#include "transmenu.h"

namespace {

constexpr MenuCommandRoute kTransCommands[] = {
    {kCmdProducts, nullptr},
    {kCmdPriceBreaks, nullptr},

    {kCmdGeneralJournal, nullptr},
    {kCmdReceivablesTransactions, nullptr},
    {kCmdPayablesTransactions, nullptr},
    {kCmdAssemblyTransactions, nullptr},
    {kCmdInventoryTransactions, nullptr},
    {kCmdDeposits, nullptr},
    {kCmdChecks, nullptr},
    {kCmdCashAdjustments, nullptr},
    {kCmdPrintChecks, nullptr},
    {kCmdVoidCheck, nullptr},
    {kCmdPrintDepositSlips, nullptr},
    {kCmdAutomaticPayments, nullptr},
    {kCmdBankReconciliation, nullptr},
    {kCmdPurchaseOrders, nullptr},
    {kCmdMerchandiseReceiving, nullptr},
    {kCmdPurchaseReturns, nullptr},
    {kCmdPrintPurchaseOrders, nullptr},
    {kCmdPrintMerchandiseReceived, nullptr},
    {kCmdPrintPurchaseReturns, nullptr},
    {kCmdAutomaticPurchaseOrders, nullptr},
    {kCmdInvoices, nullptr},
    {kCmdBackOrders, nullptr},
    {kCmdPurgeBackOrders, nullptr},
    {kCmdSalesReturns, nullptr},
    {kCmdRecurringInvoices, nullptr},
    {kCmdGenerateRecurringInvoices, nullptr},
    {kCmdPrintInvoices, nullptr},
    {kCmdPrintSalesReturns, nullptr},
    {kCmdQuotes, nullptr},
    {kCmdPrintQuotes, nullptr},
    {kCmdRecurringJournalEntries, nullptr},
    {kCmdRecurringChecks, nullptr},
    {kCmdGenerateRecurringJournal, nullptr},
    {kCmdGenerateRecurringChecks, nullptr},
    {kCmdTimeBillingAllocation, nullptr},
};
static_assert(MenuRoutesFit(kTransCommands, kMenuSlotTrans),
              "Transactions-menu table: a command that zormenu.h does not give to this library, or one "
              "listed twice");

}  // namespace

int TransMenuDispatch(const char* params) {
  return MenuRoutesRun(kTransCommands, SharedStateGet()->command, params);
}
