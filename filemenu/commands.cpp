// The File-menu library's one command table: every command the dispatcher
// routes (the File menu, the Edit-menu screens, the commands on no menu) and
// the routine that runs it, and the dispatcher around it. A command whose
// screen is not built yet runs NotAvailable, which says so and refuses it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commandtable.h"
#include "company/companycopy.h"
#include "company/companyopen.h"
#include "company/setupwizard.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "core/userfolder.h"
#include "export/consolidate_screen.h"
#include "export/export_coa.h"
#include "export/transexport_screen.h"
#include "filemenu.h"
#include "import/import_screen.h"
#include "lookups/lookupprefs.h"
#include "maint/account/account_screen.h"
#include "maint/assmadj/assmadj_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "maint/forms/formsetup_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/promo/promo_screen.h"
#include "maint/serial/serial_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/service/service_screen.h"
#include "maint/product/product_defaults.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/resources.h"
#include "reports/companystatus.h"
#include "reports/writer/repoutput.h"
#include "settings/companyinfo.h"
#include "settings/interface_screen.h"
#include "settings/lookupsettings.h"
#include "settings/password_screen.h"
#include "settings/syspref_screen.h"
#include "settings/systemdate.h"
#include "settings/udfsettings.h"
#include "settings/useraccess.h"
#include "settings/varsfile_screen.h"
#include "utilities/utility_screen.h"

namespace {

// Runs one command for a caller that has left its number in the shared state. FileMenuDispatch
// sets the path block, turns a command the user may not run into -1, loads the preferences for the
// higher numbers, and then looks for the routine in kFileCommands or, failing that, in
// kFileDirectCommands. The small routines in between adapt screens of differing shapes to the one
// signature the tables need. They answer through the shared state as well as by return value, so
// st->command and st->result may have changed when a routine comes back.
constexpr int kMsgLeaveQuestion = 1215;
constexpr int kResultCancelled = 27;

SharedState* State() { return SharedStateGet(); }

// A command whose screen is not built yet: said so, and refused, so that no
// caller takes it as done.
int NotAvailable(const char*) {
  SharedState* st = State();
  CommandNotAvailableShow(st->command);
  // The notice needs the command's number, so it is shown before -1 overwrites it. The dispatcher
  // keeps its own copy of the number for the banner rule.
  st->command = -1;
  return -1;
}

int ShowMessage(const char*) {
  SharedState* st = State();
  // The number of the message comes in through st->result, which has to be filled before the
  // dispatch. A startMessageHelp of 0 falls back to the message's own help.
  MsgShow(st->result, st->startMessageHelp != 0 ? st->startMessageHelp : kMsgOwnHelp);
  return 0;
}

int ChartOfAccounts(const char* params) { return EditAccountByParams(params); }
int ChartExport(const char*) {
  ExportChartOfAccounts();
  return 0;
}
// Customers and vendors share one screen: the second argument is 1 for customers and 0 for
// vendors, and the two defaults commands below follow the same rule.
int Customers(const char* params) { return EditCustVendByParams(params, 1); }
int Vendors(const char* params) { return EditCustVendByParams(params, 0); }

int FixedAssets(const char*) {
  EditFixedAssets();
  // No status is taken from the screen, so 0 says that it was run, not that anything was saved.
  // The same holds for the other wrappers that end in a plain return 0.
  return 0;
}
int SalesPersons(const char*) { return EditSalesPerson(nullptr); }
int Warehouses(const char*) { return EditWarehouses(nullptr); }
int SerialNumbers(const char*) { return EditSerialNumbers(); }
int PromotionalPrices(const char*) {
  EditPromotionalPrice();
  return 0;
}
int MasterItems(const char*) { return EditMasterItems(nullptr); }
int WeightUnits(const char*) { return EditWUCode(nullptr); }
int PurchaseCodes(const char*) { return EditPOCode(nullptr); }
int MessageCodes(const char*) { return EditMsgCode(nullptr); }
int AssemblyAdjustment(const char*) { return EditAssmAdj(); }

int ShipViaCodes(const char*) { return EditShipVia(nullptr); }
int ProductDefaultsCommand(const char*) { return EditProductDefaults(nullptr); }
int PriceBreaks(const char*) { return EditPriceBreaks(nullptr); }

int TermsCodes(const char*) {
  EditTermsCode(nullptr);
  return 0;
}

int TaxCodes(const char*) {
  EditTaxCode(nullptr);
  return 0;
}

int UserAccess(const char*) {
  EditUserAccess();
  return 0;
}

int UDFSettings(const char*) {
  EditUDFSettings();
  return 0;
}

int CustomerDefaults(const char*) { return EditCustVendDefaults(nullptr, 1); }
int VendorDefaults(const char*) { return EditCustVendDefaults(nullptr, 0); }

int SystemDate(const char*) {
  EditSystemDate(0);
  return 0;
}

int SystemPreferences(const char*) { return EditSystemPref(); }
int InterfaceOptions(const char*) { return EditInterface(); }
int LookupSettings(const char*) { return EditSystemLook(); }
int SupervisorPassword(const char*) { return EditPassword(); }

int CompanyInformation(const char*) {
  EditCompanyId();
  // Shown again once the screen has closed, whether or not anything was changed there, because no
  // result of the edit is looked at.
  CompanyPeriodShow();
  return 0;
}

int RedrawMainWindow(const char*) {
  // The fill comes first so that it does not wipe out the banner and the period drawn after it.
  // The banner is drawn here, which is why the dispatcher leaves it out after this command.
  DesktopFillChar();
  CompanyBannerShow(0);
  CompanyPeriodShow();
  return 0;
}

int RedrawDesktop(const char*) {
  DesktopFillChar();
  return 0;
}

int Leave(const char*) {
  int choice = 1;
  MsgAsk(kMsgLeaveQuestion, kMsgOwnHelp, &choice, kButtonsYesNo);
  // A yes is passed on only through st->result, set to 27. The return value is 0 for either
  // answer, so a caller that looks at nothing else cannot tell them apart.
  if (choice == 1) State()->result = kResultCancelled;
  return 0;
}

int DefaultPrinter(const char*) {
  SharedState* st = State();
  // One byte longer than the 14 that are copied, and zero-filled, so the text is terminated even
  // when stationId uses all 14. Copying the full size of station would lose that terminator.
  char station[15] = {};
  std::memcpy(station, st->stationId, sizeof station - 1);
  DefaultPrinterEdit(UserFolder(st->baseFolder), station, kGenericReport);
  return 0;
}

int HelpContext(const char*) {
  HelpShowContext(2);
  return 0;
}

int FileUtilities(const char*) { return UtilityScreen(); }

int FormSetup(const char*) { return EditFormSetup(); }

int VariablesDictionary(const char*) { return EditVarsFile(); }

int ImportCommand(const char*) {
  ImportExportMain();
  return 0;
}

int Transactions(const char*) {
  ExportTransactions();
  return 0;
}

int SetupWizard(const char*) { return SetupWizardRun(); }

int HelpContents(const char*) {
  HelpIndex();
  return 0;
}

// A routine that already takes the params text and returns an int is listed directly; the others
// go through a wrapper above. A new command must also be given to this library in zormenu.h, or
// the assertion after the table stops the build.
constexpr MenuCommandRoute kFileCommands[] = {
    {kCmdOpenCompany, &OpenCompanyCommand},
    {kCmdCopyCompany, &CompanyCopyCommand},
    {kCmdSetupWizard, &SetupWizard},
    {kCmdSystemDate, &SystemDate},
    {kCmdDefaultPrinter, &DefaultPrinter},
    {kCmdImport, &ImportCommand},
    {kCmdExportChartOfAccounts, &ChartExport},
    {kCmdExportTransactions, &Transactions},
    {kCmdConsolidationExport, &FileConsolidate},
    {kCmdConvertCompanyData, &NotAvailable},
    {kCmdFileUtilities, &FileUtilities},
    {kCmdExit, &Leave},

    {kCmdChartOfAccounts, &ChartOfAccounts},
    {kCmdCustomers, &Customers},
    {kCmdVendors, &Vendors},
    {kCmdMasterItems, &MasterItems},
    {kCmdServices, &EditServiceByParams},
    {kCmdFixedAssets, &FixedAssets},
    {kCmdPurchaseCodes, &PurchaseCodes},
    {kCmdBillingCodes, &EditBillCodeByParams},
    {kCmdSalesPersons, &SalesPersons},
    {kCmdSerialNumbers, &SerialNumbers},
    {kCmdPromotionalPrices, &PromotionalPrices},
    {kCmdMessageCodes, &MessageCodes},
    {kCmdTermsCodes, &TermsCodes},
    {kCmdTaxCodes, &TaxCodes},
    {kCmdWarehouses, &Warehouses},
    {kCmdShipVia, &ShipViaCodes},
    {kCmdWeightUnits, &WeightUnits},
    {kCmdCompanyInformation, &CompanyInformation},
    {kCmdSystemPreferences, &SystemPreferences},
    {kCmdInterfaceOptions, &InterfaceOptions},
    {kCmdLookupSettings, &LookupSettings},
    {kCmdCustomerDefaults, &CustomerDefaults},
    {kCmdVendorDefaults, &VendorDefaults},
    {kCmdProductDefaults, &ProductDefaultsCommand},
    {kCmdSupervisorPassword, &SupervisorPassword},
    {kCmdFormSetup, &FormSetup},
    {kCmdAssemblyAdjustment, &AssemblyAdjustment},
    {kCmdUserAccess, &UserAccess},
    {kCmdUserDefinedFields, &UDFSettings},

    {kCmdShowMessage, &ShowMessage},
    {kCmdStartupOpenCompany, &StartupOpenCompany},
    {kCmdRedrawMainWindow, &RedrawMainWindow},
    {kCmdHelpContext, &HelpContext},
    {kCmdHelpIndex, &HelpContents},
    {kCmdRedrawDesktop, &RedrawDesktop},
    {kCmdVariablesDictionary, &VariablesDictionary},
};
static_assert(MenuRoutesFit(kFileCommands, kMenuSlotFile),
              "File-menu table: a command that zormenu.h does not give to this library, or one listed twice");

// Commands that the runner gives to another library but that this
// dispatcher also runs when it is called directly.
constexpr MenuCommandRoute kFileDirectCommands[] = {
    {kCmdPriceBreaks, &PriceBreaks},
};

// The array is taken by reference so that its length N is known and the loop covers every row
// while compiling.
template <std::size_t N>
constexpr bool DirectOnly(const MenuCommandRoute (&routes)[N]) {
  for (const MenuCommandRoute& r : routes) {
    const MenuCommandInfo* info = MenuCommandFind(r.command);
    // A row fails when the menu does not know its number or already sends it to the File slot. The
    // first table demands the opposite, so one number cannot satisfy both.
    if (info == nullptr || MenuCommandDispatcher(*info) == kMenuSlotFile) return false;
  }
  return true;
}
static_assert(DirectOnly(kFileDirectCommands), "a direct-call command that the runner already brings here");

// Refuses the current command (-1) unless the user may run it.
void AccessCheck(SharedState* st) {
  int status = 0;
  // With the passwords loaded, the access level decides. Without them there is no level to judge
  // by, so the failure status picks the few commands that stay open. A refusal only sets -1 and
  // returns, so the caller has to test for it.
  if (PasswordsLoad(&status)) {
    if (!UserAccessCheck(st->accessLevel)) st->command = -1;
  } else if (!PasswordsFailureAllows(st->command, status)) {
    st->command = -1;
  }
}

}  // namespace

bool PasswordsFailureAllows(int command, int status) {
  // Opening another company needs no right; that company asks its own sign-on.
  if (command == kCmdOpenCompany) return true;
  // Only these statuses keep the two commands below open: 14 with kCmdFileUtilities gives true, 14
  // with kCmdCustomers gives false, and a status outside the list refuses both.
  const bool damaged = status == nx::kIoError || status == 14 || status == nx::kNotRecordManagerFile || status == 54 ||
                       status == nx::kFileDamaged ||
                       status == nx::kPermissionDenied;
  return damaged && (command == kCmdFileUtilities || command == kCmdHandOver);
}

int FileMenuDispatch(const char* params) {
  SharedState* st = State();
  PathBlock block;
  PathBlockBuild(&block);
  NxSetPathBlock(&block);
  // Numbers up to kCmdConvertCompanyData skip the password check, so the number a new command is
  // given also decides whether it is checked. A refusal here leaves -1, which fails the next test
  // too, and no preferences are read.
  if (st->command > kCmdConvertCompanyData) AccessCheck(st);
  if (st->command >= 100) {
    if (!CommandAllowed(1, st->command)) st->command = -1;
    SysPrefLoad(0, nullptr);
    LookupPrefsRead(0, nullptr);
  }
  // Cleared before and after the routine, so that neither an earlier command's value reaches this
  // one nor this one's value reaches the next.
  st->reducedProductScreen = 0;
  // The entry of a command without its screen refuses it (-1): the banner
  // rule still goes by the command that ran.
  const int32_t ran = st->command;
  // Keeps -1 when a check has refused the command, the same value that NotAvailable returns.
  int result = -1;
  if (st->command != -1)
    result = MenuRoutesHas(kFileCommands, st->command) ? MenuRoutesRun(kFileCommands, st->command, params)
                                 : MenuRoutesRun(kFileDirectCommands, st->command, params);
  st->reducedProductScreen = 0;
  // Reached on every path, also for a number below 100, for which the call with 1 was never made.
  CommandAllowed(0, -1);
  auto opensOrRedraws = [](int32_t c) { return c == kCmdStartupOpenCompany || c == kCmdRedrawMainWindow; };
  // Both numbers are tested because a routine can change st->command. After
  // kCmdConvertCompanyData, ran still holds that number while st->command is -1; neither opens or
  // redraws, so the banner is drawn unless the previous command was the startup opening.
  if (!opensOrRedraws(st->command) && !opensOrRedraws(ran) && st->previousCommand != kCmdStartupOpenCompany)
    CompanyBannerShow(0);
  return result;
}
