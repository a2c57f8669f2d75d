// The Transactions-menu library's one command table: every command the
// dispatcher routes, the controller that runs it and the argument it gets,
// and the dispatcher around it. A controller whose screen is not built yet
// says so; the dispatcher still gives 0, as for any controller that ran.
#include <cstdio>
#include <cstring>
#include <string>

#include "commandtable.h"
#include "core/menunotice.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "docs/doc_printscreens.h"
#include "docs/doc_session.h"
#include "inventory/assembly_screen.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "reports/companystatus.h"
#include "inventory/invtran_screen.h"
#include "inventory/autopo_screen.h"
#include "inventory/backorder_purge.h"
#include "inventory/backorder_screen.h"
#include "inventory/recurbill_screen.h"
#include "inventory/timebill_alloc.h"
#include "ledger/autopay_screen.h"
#include "ledger/cash_adjustment_screen.h"
#include "ledger/bank_recon_screen.h"
#include "ledger/cash_screen.h"
#include "ledger/check_print.h"
#include "ledger/deposit_slip.h"
#include "ledger/gltran_screen.h"
#include "ledger/recurjournal_gen.h"
#include "ledger/recurjournal_screen.h"
#include "ledger/recurring_check_gen.h"
#include "ledger/recpay_screen.h"
#include "maint/cash/cash_post_screen.h"
#include "maint/cash/voidcheck_screen.h"
#include "maint/fixedasset/depreciation_screen.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_screen.h"
#include "transmenu.h"

namespace {

// Runs the command named in the shared state, if the folders, the user's rights and the command
// table let it. A Controller constant says what to call and with which argument, Route turns it
// into a plain function, and the table ties that function to a command number. TransMenuDispatch
// goes through the checks, each refusing by setting the command to -1, and then runs the route.
// The watch held here, when set, hears of each controller just before it would run.
TransControllerWatch g_watch;

// A controller as the table calls it. The argument is the kind letter or
// number the controller takes first (0 when it takes none); the parameter
// string is handed on only to the controllers that read it.
struct Controller {
  // Told to the watch; the call itself goes through the function pointer, so two constants may
  // share a name.
  const char* name;
  int argument;
  // When false, the controller and the watch both get null in place of the parameter string.
  bool takesParams;
  // Null while the controller's screen is not built.
  int (*run)(int argument, const char* params);
};

// The constant is a template argument, so each one gets a function of its own with the signature
// the table needs, and its settings are fixed at compile time.
template <const Controller& C>
int Route(const char* params) {
  const char* passed = C.takesParams ? params : nullptr;
  // Called before the built-or-not choice, so the watch also hears of a controller without a
  // screen.
  if (g_watch) g_watch(C.name, C.argument, passed);
  // Decided at compile time. The -1 goes no further than the route, as the dispatcher drops the
  // result of MenuRoutesRun.
  if constexpr (C.run == nullptr) {
    CommandNotAvailableShow(SharedStateGet()->command);
    return -1;
  } else {
    return C.run(C.argument, passed);
  }
}

// Names for the flag, so that the constants below read without counting arguments.
constexpr bool kParams = true;
constexpr bool kNoParams = false;

// This and the routes below give controllers of differing signatures the one that Controller::run
// has, dropping what they do not take. RecPayTranRun and DocEntryRun already fit and are used
// directly.
int GLTranRun(int, const char*) { return GLTranEntry(); }
int AssemblyRoute(int, const char*) { return AssemblyTranEntry(); }
int GLRecurRoute(int, const char*) { return GLRecurEntry(); }
int GenRecurGLRoute(int, const char*) { return GenRecurGLScreen(); }
// Passes both on: the kind letter tells deposits, checks and recurring checks apart.
int CashTranRoute(int kind, const char* params) { return CashTranRun(kind, params); }
int GenRecurCheckRoute(int, const char*) { return RecurCheckGenRun(); }
int CashAdjRoute(int, const char* params) { return CashAdjRun(params); }
int VoidCheckRoute(int, const char*) { return VoidCheckRun(); }
int TimeBillingRoute(int, const char*) { return CtAllocateScreen(); }
int DeprRoute(int, const char*) { return DeprScreen(); }
int PrintChecksRoute(int, const char*) { return CheckPrintScreen(); }
int DepositSlipsRoute(int, const char*) { return DepSlipScreen(); }
// The null is this route's own choice; the parameter string is not passed on even if one arrives.
int PriceBreakRoute(int, const char*) { return EditPriceBreaks(nullptr); }
int BankReconRoute(int, const char*) { return BankReconRun(); }
int BackOrdersRoute(int, const char*) { return BackOrderScreen(); }
int PurgeBackOrdersRoute(int, const char*) { return PurgeBackOrderScreen(); }
int GenRecurBillingRoute(int, const char*) { return GenRecurBillingScreen(); }
int ProductRoute(int, const char* params) { return EditProductByParams(params); }
int AutoPayRoute(int, const char* params) { return AutoPayRun(params); }
int InvTranRoute(int, const char* params) { return InvTranRun(params); }
int AutoPoRoute(int, const char* params) { return PoAutoRun(params); }
// One route for several documents, told apart by the kind: 1, 2, 3, 5 and 18 come through here,
// while invoices, kind 4, have a controller of their own.
int PrintFormsRoute(int kind, const char*) { return PrintDocumentForms(kind); }
int PrintInvoicesRoute(int kind, const char*) { return PrintInvoices(kind); }

// The screen can leave a follow-up command in the shared state, so the state is looked at after it
// closes. The result is 0 whatever became of that command.
int CashPostRoute(int, const char*) {
  CashPostScreen();
  // F9 there named the next command, which no library here routes.
  SharedState* st = SharedStateGet();
  // The tests run left to right: the hand-over is tried only if it was asked for, and the notice
  // appears only if the try gave -1 and the command still stands. A command changed by the try
  // therefore brings no notice.
  if (st->command == kCmdHandOver && MenuCommandRun(kCmdHandOver, "") == -1 && st->command == kCmdHandOver)
    ScreenNotAvailableShow("Command 602");
  return 0;
}

constexpr Controller kGeneralJournal{"GLTranEntry", 0, kNoParams, &GLTranRun};
// Receivables and payables share one controller and differ in this number, so the 0 of the next
// line is a real choice and not a missing argument.
constexpr Controller kReceivables{"RecPayTranRun", 1, kParams, &RecPayTranRun};
constexpr Controller kPayables{"RecPayTranRun", 0, kParams, &RecPayTranRun};
constexpr Controller kAssembly{"AssemblyTranEntry", 0, kNoParams, &AssemblyRoute};
constexpr Controller kInventory{"InvTranRun", 0, kParams, &InvTranRoute};
// Case matters in these letters: 'R' is deposits here, while 'r' further down is recurring checks.
constexpr Controller kDeposits{"CashTranRun", 'R', kParams, &CashTranRoute};
constexpr Controller kChecks{"CashTranRun", 'P', kParams, &CashTranRoute};
constexpr Controller kCashAdjustments{"CashAdjRun", 0, kParams, &CashAdjRoute};
constexpr Controller kPrintChecks{"CheckPrintScreen", 0, kNoParams, &PrintChecksRoute};
constexpr Controller kVoidCheck{"VoidCheckRun", 0, kNoParams, &VoidCheckRoute};
constexpr Controller kDepositSlips{"DepSlipScreen", 0, kNoParams, &DepositSlipsRoute};
constexpr Controller kAutoPay{"AutoPayRun", 0, kParams, &AutoPayRoute};
// The numbers given to DocEntryRun are document kinds, and the print constants use the same ones:
// quotes are entered and printed under 18. Changing one side alone would print another kind of
// document than the one entered.
constexpr Controller kPurchaseOrders{"DocEntryRun", 1, kParams, &DocEntryRun};
constexpr Controller kReceiving{"DocEntryRun", 2, kParams, &DocEntryRun};
constexpr Controller kPurchaseReturns{"DocEntryRun", 3, kParams, &DocEntryRun};
constexpr Controller kPrintPurchaseOrders{"PrintDocumentForms", 1, kNoParams, &PrintFormsRoute};
constexpr Controller kPrintReceived{"PrintDocumentForms", 2, kNoParams, &PrintFormsRoute};
constexpr Controller kPrintPurchaseReturns{"PrintDocumentForms", 3, kNoParams, &PrintFormsRoute};
constexpr Controller kAutoPurchaseOrders{"PoAutoRun", 0, kParams, &AutoPoRoute};
constexpr Controller kInvoices{"DocEntryRun", 4, kParams, &DocEntryRun};
constexpr Controller kBackOrders{"BackOrderScreen", 0, kNoParams, &BackOrdersRoute};
constexpr Controller kPurgeBackOrders{"PurgeBackOrderScreen", 0, kNoParams, &PurgeBackOrdersRoute};
constexpr Controller kSalesReturns{"DocEntryRun", 5, kParams, &DocEntryRun};
constexpr Controller kRecurringInvoices{"DocEntryRun", 7, kParams, &DocEntryRun};
constexpr Controller kGenRecurInvoices{"GenRecurBillingScreen", 0, kNoParams, &GenRecurBillingRoute};
constexpr Controller kPrintInvoices{"PrintInvoices", 4, kNoParams, &PrintInvoicesRoute};
constexpr Controller kPrintSalesReturns{"PrintDocumentForms", 5, kNoParams, &PrintFormsRoute};
constexpr Controller kQuotes{"DocEntryRun", 18, kParams, &DocEntryRun};
constexpr Controller kPrintQuotes{"PrintDocumentForms", 18, kNoParams, &PrintFormsRoute};
constexpr Controller kRecurringJournal{"GLRecurEntry", 0, kNoParams, &GLRecurRoute};
constexpr Controller kRecurringChecks{"CashTranRun", 'r', kParams, &CashTranRoute};
constexpr Controller kGenRecurJournal{"GenRecurGLScreen", 0, kNoParams, &GenRecurGLRoute};
constexpr Controller kGenRecurChecks{"RecurCheckGenRun", 0, kNoParams, &GenRecurCheckRoute};
constexpr Controller kProductByCode{"EditProductByParams", 0, kParams, &ProductRoute};
constexpr Controller kPriceBreaks{"EditPriceBreaks", 0, kNoParams, &PriceBreakRoute};
constexpr Controller kTimeBilling{"CtAllocateScreen", 0, kNoParams, &TimeBillingRoute};
constexpr Controller kBankReconciliation{"BankReconRun", 0, kNoParams, &BankReconRoute};
constexpr Controller kPostCash{"CashPostScreen", 0, kNoParams, &CashPostRoute};
constexpr Controller kDepreciate{"DeprScreen", 0, kNoParams, &DeprRoute};

// A new command needs a Controller constant above and a row here.
constexpr MenuCommandRoute kTransCommands[] = {
    {kCmdGeneralJournal, &Route<kGeneralJournal>},
    {kCmdReceivablesTransactions, &Route<kReceivables>},
    {kCmdPayablesTransactions, &Route<kPayables>},
    {kCmdAssemblyTransactions, &Route<kAssembly>},
    {kCmdInventoryTransactions, &Route<kInventory>},
    {kCmdDeposits, &Route<kDeposits>},
    {kCmdChecks, &Route<kChecks>},
    {kCmdCashAdjustments, &Route<kCashAdjustments>},
    {kCmdPrintChecks, &Route<kPrintChecks>},
    {kCmdVoidCheck, &Route<kVoidCheck>},
    {kCmdPrintDepositSlips, &Route<kDepositSlips>},
    {kCmdAutomaticPayments, &Route<kAutoPay>},
    {kCmdPurchaseOrders, &Route<kPurchaseOrders>},
    {kCmdMerchandiseReceiving, &Route<kReceiving>},
    {kCmdPurchaseReturns, &Route<kPurchaseReturns>},
    {kCmdPrintPurchaseOrders, &Route<kPrintPurchaseOrders>},
    {kCmdPrintMerchandiseReceived, &Route<kPrintReceived>},
    {kCmdPrintPurchaseReturns, &Route<kPrintPurchaseReturns>},
    {kCmdAutomaticPurchaseOrders, &Route<kAutoPurchaseOrders>},
    {kCmdInvoices, &Route<kInvoices>},
    {kCmdBackOrders, &Route<kBackOrders>},
    {kCmdPurgeBackOrders, &Route<kPurgeBackOrders>},
    {kCmdSalesReturns, &Route<kSalesReturns>},
    {kCmdRecurringInvoices, &Route<kRecurringInvoices>},
    {kCmdGenerateRecurringInvoices, &Route<kGenRecurInvoices>},
    {kCmdPrintInvoices, &Route<kPrintInvoices>},
    {kCmdPrintSalesReturns, &Route<kPrintSalesReturns>},
    {kCmdQuotes, &Route<kQuotes>},
    {kCmdPrintQuotes, &Route<kPrintQuotes>},
    {kCmdRecurringJournalEntries, &Route<kRecurringJournal>},
    {kCmdRecurringChecks, &Route<kRecurringChecks>},
    {kCmdGenerateRecurringJournal, &Route<kGenRecurJournal>},
    {kCmdGenerateRecurringChecks, &Route<kGenRecurChecks>},
    {kCmdProducts, &Route<kProductByCode>},
    {kCmdPriceBreaks, &Route<kPriceBreaks>},
    {kCmdTimeBillingAllocation, &Route<kTimeBilling>},
    {kCmdBankReconciliation, &Route<kBankReconciliation>},
    {kCmdPostCash, &Route<kPostCash>},
    {kCmdDepreciateFixedAssets, &Route<kDepreciate>},
};
// Works because the table is constexpr: a wrong row stops the build instead of failing when a user
// picks the command.
static_assert(MenuRoutesFit(kTransCommands, kMenuSlotTrans),
              "Transactions-menu table: a command that zormenu.h does not give to this library, or one "
              "listed twice");

// The shared state's folders, longest first named: the one that does not fit
// the record manager's path block.
const char* FolderTooLong(const SharedState* st) {
  // A field with no terminator within its kFolderSize bytes counts as too long, and strnlen does
  // not read past them. The pointer returned may thus lead to unterminated text; null means that
  // the four folders fit.
  for (const char* folder : {st->programFolder, st->baseFolder, st->dictionaryFolder, st->companyFolder})
    if (strnlen(folder, kFolderSize) >= static_cast<size_t>(kFolderSize)) return folder;
  return nullptr;
}

void FolderTooLongShow(const char* folder) {
  // Built with an explicit length, because a folder named by FolderTooLong has no terminator to
  // stop at.
  const std::string path(folder, kFolderSize);
  char limit[64];
  std::snprintf(limit, sizeof limit, "A folder is longer than %d characters:", kFolderSize - 1);
  // Shows the last 40 characters, the part that tells similar paths apart. The string has
  // kFolderSize characters, so that size must not drop below 40.
  PkMessageBox({limit, "..." + path.substr(path.size() - 40), "The command cannot run."}, nullptr, 0, kPkBoxPlain,
               nullptr);
}

// Refuses the current command (-1) unless the user may run it. A passwords
// record that cannot be read refuses it too: PasswordsLoad has said why.
void AccessCheck(SharedState* st) {
  int status = 0;
  // The rights are looked at only once the passwords record is loaded. A refusal travels through
  // the command itself, so the dispatcher needs no separate flag.
  if (!PasswordsLoad(&status) || !UserAccessCheck(st->accessLevel)) st->command = -1;
}

}  // namespace

// Holds one watch at a time; a new one replaces the last, and null switches it off.
void TransControllerWatchSet(TransControllerWatch watch) { g_watch = watch; }

// The command comes from the shared state and params only accompanies it. Gives 0 once a route has
// run, whatever the controller returned, and -1 if nothing ran.
int TransMenuDispatch(const char* params) {
  SharedState* st = SharedStateGet();
  PathBlock block;
  const bool folders = PathBlockBuild(&block);
  if (folders) {
    // Has to come before AccessCheck, which already reads the passwords record through these
    // folders.
    NxSetPathBlock(&block);
    AccessCheck(st);
  } else {
    // A cut folder would send every file of the command elsewhere.
    FolderTooLongShow(FolderTooLong(st));
    st->command = -1;
  }
  // Made for a refused command too, and matched by the call with 0 and -1 near the end, which is
  // reached on each path.
  if (!CommandAllowed(1, st->command)) st->command = -1;
  // Both reads go to files, so they are left out when the folders could not be set.
  if (folders) {
    SysPrefLoad(0, nullptr);
    LookupPrefsRead(0, nullptr);
  }
  // The product screen keeps the restricted launch the main program asked for.
  st->inTransactionCommand = 1;
  // Cleared before the run for other commands, and tested again after it because a controller can
  // change the command, as CashPostRoute shows.
  if (st->command != kCmdProducts) st->reducedProductScreen = 0;
  int result = -1;
  // A refused command and one missing from the table end alike: nothing runs and the result stays
  // -1.
  if (st->command != -1 && MenuRoutesHas(kTransCommands, st->command)) {
    MenuRoutesRun(kTransCommands, st->command, params);
    result = 0;
  }
  st->inTransactionCommand = 0;
  if (st->command != kCmdProducts) st->reducedProductScreen = 0;
  CommandAllowed(0, -1);
  CompanyBannerShow(0);
  return result;
}
