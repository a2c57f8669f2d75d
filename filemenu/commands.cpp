// The File-menu library's one command table: every command the dispatcher
// routes (the File menu, the Edit-menu screens, the commands on no menu) and
// the routine that runs it. A command whose routine is null has no screen yet
// and is refused.
#include "commandtable.h"
#include "core/sharedstate.h"
#include "filemenu.h"

namespace {

constexpr MenuCommandRoute kFileCommands[] = {
    {kCmdOpenCompany, nullptr},
    {kCmdCopyCompany, nullptr},
    {kCmdSetupWizard, nullptr},
    {kCmdSystemDate, nullptr},
    {kCmdDefaultPrinter, nullptr},
    {kCmdImport, nullptr},
    {kCmdExportChartOfAccounts, nullptr},
    {kCmdExportTransactions, nullptr},
    {kCmdConsolidationExport, nullptr},
    {kCmdConvertCompanyData, nullptr},
    {kCmdFileUtilities, nullptr},
    {kCmdExit, nullptr},

    {kCmdChartOfAccounts, nullptr},
    {kCmdCustomers, nullptr},
    {kCmdVendors, nullptr},
    {kCmdMasterItems, nullptr},
    {kCmdServices, nullptr},
    {kCmdFixedAssets, nullptr},
    {kCmdPurchaseCodes, nullptr},
    {kCmdBillingCodes, nullptr},
    {kCmdSalesPersons, nullptr},
    {kCmdSerialNumbers, nullptr},
    {kCmdPromotionalPrices, nullptr},
    {kCmdMessageCodes, nullptr},
    {kCmdTermsCodes, nullptr},
    {kCmdTaxCodes, nullptr},
    {kCmdWarehouses, nullptr},
    {kCmdShipVia, nullptr},
    {kCmdWeightUnits, nullptr},
    {kCmdCompanyInformation, nullptr},
    {kCmdSystemPreferences, nullptr},
    {kCmdInterfaceOptions, nullptr},
    {kCmdCustomerDefaults, nullptr},
    {kCmdVendorDefaults, nullptr},
    {kCmdProductDefaults, nullptr},
    {kCmdSupervisorPassword, nullptr},
    {kCmdFormSetup, nullptr},
    {kCmdAssemblyAdjustment, nullptr},
    {kCmdUserAccess, nullptr},
    {kCmdUserDefinedFields, nullptr},

    {kCmdShowMessage, nullptr},
    {kCmdStartupOpenCompany, nullptr},
    {kCmdRedrawMainWindow, nullptr},
    {kCmdHelpContext, nullptr},
    {kCmdHelpIndex, nullptr},
    {kCmdRedrawDesktop, nullptr},
    {kCmdVariablesDictionary, nullptr},
};
static_assert(MenuRoutesFit(kFileCommands, kMenuSlotFile),
              "File-menu table: a command that zormenu.h does not give to this library, or one listed twice");

}  // namespace

int FileMenuDispatch(const char* params) {
  return MenuRoutesRun(kFileCommands, SharedStateGet()->command, params);
}
