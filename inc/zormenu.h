// Menu command numbers.
//
// The main program, and any screen that starts another command, hands one of
// these numbers with an optional parameter string to MenuCommandRun. The
// number alone picks the dispatcher: 100-199 go to the File-menu library
// (slot 0, which also serves the Edit-menu maintenance screens), 200-299 and
// 392 to the Transactions-menu library (slot 1), 300-699 to further menu
// libraries that are not part of these libraries.
//
// The #define lines are also read as text by the security function-table
// builder: it takes the first "#define" whose name begins with the name it
// looks for and reads the rest of the line as a decimal number. So: one
// "#define NAME VALUE" per line, no comment after the value, every name
// starting with MNU_ (the include guard must not), and no name that is the
// start of another name.
#ifndef VANTREL_INC_ZORMENU_H
#define VANTREL_INC_ZORMENU_H

#include <cstddef>
#include <cstdint>

// File menu
#define MNU_OPEN_COMPANY 110
#define MNU_COPY_COMPANY 112
#define MNU_SETUP_WIZARD 111
#define MNU_SYSTEM_DATE 102
#define MNU_DEFAULT_PRINTER 148
#define MNU_IMPORT 113
#define MNU_EXPORT_CHART_OF_ACCOUNTS 114
#define MNU_EXPORT_TRANSACTIONS 115
#define MNU_CONSOLIDATION_EXPORT 117
#define MNU_CONVERT_COMPANY_DATA 107
#define MNU_FILE_UTILITIES 116
#define MNU_EXIT 104

// Edit menu
#define MNU_CHART_OF_ACCOUNTS 120
#define MNU_CUSTOMERS 121
#define MNU_VENDORS 122
#define MNU_PRODUCTS 250
#define MNU_MASTER_ITEMS 123
#define MNU_SERVICES 124
#define MNU_FIXED_ASSETS 125
#define MNU_PURCHASE_CODES 126
#define MNU_BILLING_CODES 127
#define MNU_SALES_PERSONS 128
#define MNU_SERIAL_NUMBERS 129
#define MNU_PROMOTIONAL_PRICES 130
#define MNU_PRICE_BREAKS 251
#define MNU_MESSAGE_CODES 131
#define MNU_TERMS_CODES 133
#define MNU_TAX_CODES 134
#define MNU_WAREHOUSES 135
#define MNU_SHIP_VIA 136
#define MNU_WEIGHT_UNITS 137
#define MNU_COMPANY_INFORMATION 140
#define MNU_SYSTEM_PREFERENCES 141
#define MNU_INTERFACE_OPTIONS 143
#define MNU_LOOKUP_SETTINGS 142
#define MNU_CUSTOMER_DEFAULTS 144
#define MNU_VENDOR_DEFAULTS 145
#define MNU_PRODUCT_DEFAULTS 146
#define MNU_SUPERVISOR_PASSWORD 149
#define MNU_FORM_SETUP 150
#define MNU_ASSEMBLY_ADJUSTMENT 151
#define MNU_USER_ACCESS 152
#define MNU_USER_DEFINED_FIELDS 153

// Transactions menu
#define MNU_GENERAL_JOURNAL 201
#define MNU_RECEIVABLES_TRANSACTIONS 202
#define MNU_PAYABLES_TRANSACTIONS 203
#define MNU_ASSEMBLY_TRANSACTIONS 204
#define MNU_INVENTORY_TRANSACTIONS 205
#define MNU_DEPOSITS 210
#define MNU_CHECKS 211
#define MNU_CASH_ADJUSTMENTS 212
#define MNU_PRINT_CHECKS 213
#define MNU_VOID_CHECK 214
#define MNU_PRINT_DEPOSIT_SLIPS 215
#define MNU_AUTOMATIC_PAYMENTS 216
#define MNU_BANK_RECONCILIATION 392
#define MNU_PURCHASE_ORDERS 220
#define MNU_MERCHANDISE_RECEIVING 221
#define MNU_PURCHASE_RETURNS 222
#define MNU_PRINT_PURCHASE_ORDERS 223
#define MNU_PRINT_MERCHANDISE_RECEIVED 225
#define MNU_PRINT_PURCHASE_RETURNS 226
#define MNU_AUTOMATIC_PURCHASE_ORDERS 227
#define MNU_INVOICES 230
#define MNU_BACK_ORDERS 231
#define MNU_PURGE_BACK_ORDERS 232
#define MNU_SALES_RETURNS 233
#define MNU_RECURRING_INVOICES 234
#define MNU_GENERATE_RECURRING_INVOICES 235
#define MNU_PRINT_INVOICES 236
#define MNU_PRINT_SALES_RETURNS 237
#define MNU_QUOTES 238
#define MNU_PRINT_QUOTES 239
#define MNU_RECURRING_JOURNAL_ENTRIES 240
#define MNU_RECURRING_CHECKS 241
#define MNU_GENERATE_RECURRING_JOURNAL 243
#define MNU_GENERATE_RECURRING_CHECKS 244
#define MNU_POST_CASH 217
#define MNU_DEPRECIATE_FIXED_ASSETS 245
#define MNU_TIME_BILLING_ALLOCATION 260

// On no menu: sent by the main program or by screens
#define MNU_SHOW_MESSAGE 100
#define MNU_STARTUP_OPEN_COMPANY 101
#define MNU_REDRAW_MAIN_WINDOW 103
#define MNU_HELP_CONTEXT 105
#define MNU_HELP_INDEX 106
#define MNU_REDRAW_DESKTOP 147
#define MNU_VARIABLES_DICTIONARY -100

// Handled outside these libraries
#define MNU_BACK_ORDER_REPORT 340
#define MNU_PRODUCT_VIEW 391
#define MNU_HAND_OVER 602
#define MNU_LINKED_PROGRAM_1 701
#define MNU_LINKED_PROGRAM_2 702
#define MNU_LINKED_PROGRAM_3 703
#define MNU_LINKED_PROGRAM_4 704

// --- File menu (slot 0) ------------------------------------------------------

// Company list " Open Company " (CompanyOpenSelect); its F8 creates a company.
inline constexpr int32_t kCmdOpenCompany = MNU_OPEN_COMPANY;
// RSEditCopyScreen (CompanyCopy), after the " File Copy " company pick.
inline constexpr int32_t kCmdCopyCompany = MNU_COPY_COMPANY;
// RSKEYSQUICKSET (SetupWizardRun): the set-up steps of a new company.
inline constexpr int32_t kCmdSetupWizard = MNU_SETUP_WIZARD;
// RSEDITDATE (EditSystemDate): the working date of the session.
inline constexpr int32_t kCmdSystemDate = MNU_SYSTEM_DATE;
// "Edit Default Printer" dialog (DefaultPrinterEdit, report "Generic Report").
inline constexpr int32_t kCmdDefaultPrinter = MNU_DEFAULT_PRINTER;
// RSEIMainScreen (ImportExportMain): import of master records and GL transfers.
inline constexpr int32_t kCmdImport = MNU_IMPORT;
// No screen (ExportChartOfAccounts): writes GLCOAT.DAT in the company folder.
inline constexpr int32_t kCmdExportChartOfAccounts = MNU_EXPORT_CHART_OF_ACCOUNTS;
// RSIETransactions (ExportTransactions): invoices to a delimited text file.
inline constexpr int32_t kCmdExportTransactions = MNU_EXPORT_TRANSACTIONS;
// RSFileConsolidate (FileConsolidate): ledger balances for a parent company.
inline constexpr int32_t kCmdConsolidationExport = MNU_CONSOLIDATION_EXPORT;
// RSFILECONVERT (FileConvert): upgrades the open company's data, then sign-on.
inline constexpr int32_t kCmdConvertCompanyData = MNU_CONVERT_COMPANY_DATA;
// RSUtilityScreen (UtilityScreen): drop indexes, recover, verify, view.
// Runs even when the passwords record cannot be read, so damage can be mended.
inline constexpr int32_t kCmdFileUtilities = MNU_FILE_UTILITIES;
// Help on the main window, topic 2 (HelpShowContext); F1 there.
inline constexpr int32_t kCmdHelpContext = MNU_HELP_CONTEXT;
// The help topics (HelpIndex); Shift+F1 there.
inline constexpr int32_t kCmdHelpIndex = MNU_HELP_INDEX;
// Leave question, message 1215; Yes sets the result code to 27.
inline constexpr int32_t kCmdExit = MNU_EXIT;

// --- Edit menu (slot 0 unless said) -------------------------------------------

// RSEditAccount (EditAccountByParams, launch key "cdno").
inline constexpr int32_t kCmdChartOfAccounts = MNU_CHART_OF_ACCOUNTS;
// RSEditCustomer (EditCustVendByParams with 1, launch key "cdno").
inline constexpr int32_t kCmdCustomers = MNU_CUSTOMERS;
// RSEditVendor (EditCustVendByParams with 0, launch key "cdno").
inline constexpr int32_t kCmdVendors = MNU_VENDORS;
// RSEditProduct (EditProductByParams). Slot 1: the Transactions-menu library
// routes it; without "cdno" it is the plain product screen.
inline constexpr int32_t kCmdProducts = MNU_PRODUCTS;
// RSEditMasterItems (EditMasterItems).
inline constexpr int32_t kCmdMasterItems = MNU_MASTER_ITEMS;
// RSEditService (EditServiceByParams, launch key "cdno").
inline constexpr int32_t kCmdServices = MNU_SERVICES;
// RSEditFixedAssets (EditFixedAssets).
inline constexpr int32_t kCmdFixedAssets = MNU_FIXED_ASSETS;
// RSEditPOCode (EditPOCode).
inline constexpr int32_t kCmdPurchaseCodes = MNU_PURCHASE_CODES;
// RSEditBillCode (EditBillCodeByParams, launch key "cdno").
inline constexpr int32_t kCmdBillingCodes = MNU_BILLING_CODES;
// RSEditSalesPerson (EditSalesPerson).
inline constexpr int32_t kCmdSalesPersons = MNU_SALES_PERSONS;
// RSEditSerialNumbers (EditSerialNumbers).
inline constexpr int32_t kCmdSerialNumbers = MNU_SERIAL_NUMBERS;
// RSPromotionalPrice (EditPromotionalPrice).
inline constexpr int32_t kCmdPromotionalPrices = MNU_PROMOTIONAL_PRICES;
// RSEditPriceBreaks (EditPriceBreaks with no caller). Slot 1.
inline constexpr int32_t kCmdPriceBreaks = MNU_PRICE_BREAKS;
// RSEditMsgCode (EditMsgCode): three-line texts printed on documents.
inline constexpr int32_t kCmdMessageCodes = MNU_MESSAGE_CODES;
// RSEditTermsCode (EditTermsCode): payment terms.
inline constexpr int32_t kCmdTermsCodes = MNU_TERMS_CODES;
// RSEditTaxCode (EditTaxCode).
inline constexpr int32_t kCmdTaxCodes = MNU_TAX_CODES;
// RSEditWarehouses (EditWarehouses).
inline constexpr int32_t kCmdWarehouses = MNU_WAREHOUSES;
// RSEditShipVia (EditShipVia).
inline constexpr int32_t kCmdShipVia = MNU_SHIP_VIA;
// RSEditWeight (EditWUCode).
inline constexpr int32_t kCmdWeightUnits = MNU_WEIGHT_UNITS;
// RSEditCompanyId (EditCompanyId): company record and fiscal periods.
inline constexpr int32_t kCmdCompanyInformation = MNU_COMPANY_INFORMATION;
// RSEDITSYSTEMPREF (EditSystemPref).
inline constexpr int32_t kCmdSystemPreferences = MNU_SYSTEM_PREFERENCES;
// RSEditInterface (EditInterface): department mode and interface accounts.
inline constexpr int32_t kCmdInterfaceOptions = MNU_INTERFACE_OPTIONS;
// RSEditSystemLook (EditSystemLook): the order each pick list opens in.
inline constexpr int32_t kCmdLookupSettings = MNU_LOOKUP_SETTINGS;
// RSCustomerDefaults (EditCustVendDefaults with 1).
inline constexpr int32_t kCmdCustomerDefaults = MNU_CUSTOMER_DEFAULTS;
// RSVendorDefaults (EditCustVendDefaults with 0).
inline constexpr int32_t kCmdVendorDefaults = MNU_VENDOR_DEFAULTS;
// RSProductDefaults (EditProductDefaults).
inline constexpr int32_t kCmdProductDefaults = MNU_PRODUCT_DEFAULTS;
// RSEditPassword (EditPassword).
inline constexpr int32_t kCmdSupervisorPassword = MNU_SUPERVISOR_PASSWORD;
// RSEditFormSetup (EditFormSetup): printed forms and document numbering.
inline constexpr int32_t kCmdFormSetup = MNU_FORM_SETUP;
// RSEditAssmAdj (EditAssmAdj): one component change over many assemblies.
inline constexpr int32_t kCmdAssemblyAdjustment = MNU_ASSEMBLY_ADJUSTMENT;
// RSEditUserAccess (EditUserAccess): users, passwords and rights.
inline constexpr int32_t kCmdUserAccess = MNU_USER_ACCESS;
// RSUDFSettings (EditUDFSettings): labels of the user-defined fields.
inline constexpr int32_t kCmdUserDefinedFields = MNU_USER_DEFINED_FIELDS;

// --- Transactions menu (slot 1) -------------------------------------------------

// RSGLTran (GLTranEntry).
inline constexpr int32_t kCmdGeneralJournal = MNU_GENERAL_JOURNAL;
// RSARTran (RecPayTranRun with 1).
inline constexpr int32_t kCmdReceivablesTransactions = MNU_RECEIVABLES_TRANSACTIONS;
// RSAPTran, RSAPTran_Ct with the time-billing link (RecPayTranRun with 0).
inline constexpr int32_t kCmdPayablesTransactions = MNU_PAYABLES_TRANSACTIONS;
// RSAMTran (AssemblyTranEntry): saved unposted.
inline constexpr int32_t kCmdAssemblyTransactions = MNU_ASSEMBLY_TRANSACTIONS;
// RSInvTran (InvTranRun, launch key "cdno").
inline constexpr int32_t kCmdInventoryTransactions = MNU_INVENTORY_TRANSACTIONS;
// RSCashDeposit (CashTranRun with 'R', launch key "cdno").
inline constexpr int32_t kCmdDeposits = MNU_DEPOSITS;
// RSCashCheck (CashTranRun with 'P', launch key "cdno").
inline constexpr int32_t kCmdChecks = MNU_CHECKS;
// RSCashAdj (CashAdjRun, launch key "cdno").
inline constexpr int32_t kCmdCashAdjustments = MNU_CASH_ADJUSTMENTS;
// RSPrintCheck (CheckPrintScreen).
inline constexpr int32_t kCmdPrintChecks = MNU_PRINT_CHECKS;
// RSVoidCheck (VoidCheckRun).
inline constexpr int32_t kCmdVoidCheck = MNU_VOID_CHECK;
// RSPrintDepositSlip (DepSlipScreen).
inline constexpr int32_t kCmdPrintDepositSlips = MNU_PRINT_DEPOSIT_SLIPS;
// RSCashAutoPay (AutoPayRun with the settings text).
inline constexpr int32_t kCmdAutomaticPayments = MNU_AUTOMATIC_PAYMENTS;
// RSCashReconcile (BankReconRun). The one slot-1 number outside 200-299.
inline constexpr int32_t kCmdBankReconciliation = MNU_BANK_RECONCILIATION;
// RSPOEntry (DocEntryRun with kind 1).
inline constexpr int32_t kCmdPurchaseOrders = MNU_PURCHASE_ORDERS;
// RSMREntry (DocEntryRun with kind 2).
inline constexpr int32_t kCmdMerchandiseReceiving = MNU_MERCHANDISE_RECEIVING;
// RSPREntry (DocEntryRun with kind 3).
inline constexpr int32_t kCmdPurchaseReturns = MNU_PURCHASE_RETURNS;
// RSTitlePoPrint (PrintDocumentForms with kind 1).
inline constexpr int32_t kCmdPrintPurchaseOrders = MNU_PRINT_PURCHASE_ORDERS;
// RSTitleMrPrint (PrintDocumentForms with kind 2).
inline constexpr int32_t kCmdPrintMerchandiseReceived = MNU_PRINT_MERCHANDISE_RECEIVED;
// RSTitlePrPrint (PrintDocumentForms with kind 3).
inline constexpr int32_t kCmdPrintPurchaseReturns = MNU_PRINT_PURCHASE_RETURNS;
// RSPoAuto (PoAutoRun with the settings text).
inline constexpr int32_t kCmdAutomaticPurchaseOrders = MNU_AUTOMATIC_PURCHASE_ORDERS;
// RSBIEntry, RSServBIEntry with the service layout (DocEntryRun with kind 4;
// launch key "cvno" for one customer's invoice).
inline constexpr int32_t kCmdInvoices = MNU_INVOICES;
// RSBackOrder (BackOrderScreen): ships back orders as new invoices.
inline constexpr int32_t kCmdBackOrders = MNU_BACK_ORDERS;
// RSPurgeBackOrder (PurgeBackOrderScreen).
inline constexpr int32_t kCmdPurgeBackOrders = MNU_PURGE_BACK_ORDERS;
// RSSREntry (DocEntryRun with kind 5).
inline constexpr int32_t kCmdSalesReturns = MNU_SALES_RETURNS;
// RSBIRecurring (DocEntryRun with kind 7).
inline constexpr int32_t kCmdRecurringInvoices = MNU_RECURRING_INVOICES;
// RSGenRecurBI (GenRecurBillingScreen).
inline constexpr int32_t kCmdGenerateRecurringInvoices = MNU_GENERATE_RECURRING_INVOICES;
// RSPRINTINVOICES (PrintInvoices with kind 4).
inline constexpr int32_t kCmdPrintInvoices = MNU_PRINT_INVOICES;
// RSTitleSrPrint (PrintDocumentForms with kind 5).
inline constexpr int32_t kCmdPrintSalesReturns = MNU_PRINT_SALES_RETURNS;
// RSQuoteEntry (DocEntryRun with kind 18).
inline constexpr int32_t kCmdQuotes = MNU_QUOTES;
// RSTitleQuPrint (PrintDocumentForms with kind 18).
inline constexpr int32_t kCmdPrintQuotes = MNU_PRINT_QUOTES;
// RSGLRecurTran (GLRecurEntry).
inline constexpr int32_t kCmdRecurringJournalEntries = MNU_RECURRING_JOURNAL_ENTRIES;
// RSCashRecurCheck (CashTranRun with 'r', launch key "cdno").
inline constexpr int32_t kCmdRecurringChecks = MNU_RECURRING_CHECKS;
// RSGenRecurGL (GenRecurGLScreen).
inline constexpr int32_t kCmdGenerateRecurringJournal = MNU_GENERATE_RECURRING_JOURNAL;
// RSGenRecurCH (RecurCheckGenRun).
inline constexpr int32_t kCmdGenerateRecurringChecks = MNU_GENERATE_RECURRING_CHECKS;
// RSCTAllocate (CtAllocateScreen): payables and check lines to time-billing
// clients and activities.
inline constexpr int32_t kCmdTimeBillingAllocation = MNU_TIME_BILLING_ALLOCATION;
// RSCashPost (CashPostScreen): the cash-posting run; F9 there hands over to
// command 602.
inline constexpr int32_t kCmdPostCash = MNU_POST_CASH;
// RSGenFixedAssets (DeprScreen): the fixed-asset depreciation run.
inline constexpr int32_t kCmdDepreciateFixedAssets = MNU_DEPRECIATE_FIXED_ASSETS;

// --- On no menu ---------------------------------------------------------------

// Shows the message whose number is in the result code (slot 0).
inline constexpr int32_t kCmdShowMessage = MNU_SHOW_MESSAGE;
// Opens the default company after start-up, then signs on (slot 0).
// First run: RSNewUserCID.
inline constexpr int32_t kCmdStartupOpenCompany = MNU_STARTUP_OPEN_COMPANY;
// Refills the desktop and redraws the company banner and period (slot 0).
inline constexpr int32_t kCmdRedrawMainWindow = MNU_REDRAW_MAIN_WINDOW;
// Refills the desktop only (slot 0).
inline constexpr int32_t kCmdRedrawDesktop = MNU_REDRAW_DESKTOP;
// RSEditVarsFile (EditVarsFile). The runner gives negative numbers no slot,
// so only a direct call of the File-menu dispatcher reaches it.
inline constexpr int32_t kCmdVariablesDictionary = MNU_VARIABLES_DICTIONARY;

// --- Handled outside these libraries -----------------------------------------

// Back-order report on one code (slot 2); customer and product screens start
// it with output, input, sortby, cpbeg and cpend.
inline constexpr int32_t kCmdBackOrderReport = MNU_BACK_ORDER_REPORT;
// Slot 2. While it is the current command the product screen offers no note keys.
inline constexpr int32_t kCmdProductView = MNU_PRODUCT_VIEW;
// Slot 5. Set as the current command by cash posting (F9) and by the opening
// of a default company without complete data; the main program runs it.
inline constexpr int32_t kCmdHandOver = MNU_HAND_OVER;
// Enabled when a linked program is installed in its folder (no slot).
inline constexpr int32_t kCmdLinkedProgram1 = MNU_LINKED_PROGRAM_1;  // KYP14.EXE
inline constexpr int32_t kCmdLinkedProgram2 = MNU_LINKED_PROGRAM_2;  // KYQE14.EXE
inline constexpr int32_t kCmdLinkedProgram3 = MNU_LINKED_PROGRAM_3;  // KYQS14.EXE
inline constexpr int32_t kCmdLinkedProgram4 = MNU_LINKED_PROGRAM_4;  // KYJC13.EXE

// --- Menu table ---------------------------------------------------------------

// The slot MenuCommandRun picks for a command, or -1 when it picks none.
constexpr int MenuCommandSlot(int32_t command) {
  if (command == MNU_BANK_RECONCILIATION) return 1;
  const int32_t slot = command / 100 - 1;  // truncates toward zero
  return (slot < 0 || slot > 5) ? -1 : static_cast<int>(slot);
}

struct MenuCommandInfo {
  int32_t number;
  char menu;           // 'F' File, 'E' Edit, 'T' Transactions, 0 on no menu
  int8_t slot;         // MenuCommandSlot(number)
  const char* screen;  // screen resource name, "" when none
};

// In menu order; the entries on no menu follow the three menus.
inline constexpr MenuCommandInfo kMenuCommands[] = {
    {kCmdOpenCompany, 'F', 0, ""},
    {kCmdCopyCompany, 'F', 0, "RSEditCopyScreen"},
    {kCmdSetupWizard, 'F', 0, "RSKEYSQUICKSET"},
    {kCmdSystemDate, 'F', 0, "RSEDITDATE"},
    {kCmdDefaultPrinter, 'F', 0, ""},
    {kCmdImport, 'F', 0, "RSEIMainScreen"},
    {kCmdExportChartOfAccounts, 'F', 0, ""},
    {kCmdExportTransactions, 'F', 0, "RSIETransactions"},
    {kCmdConsolidationExport, 'F', 0, "RSFileConsolidate"},
    {kCmdConvertCompanyData, 'F', 0, "RSFILECONVERT"},
    {kCmdFileUtilities, 'F', 0, "RSUtilityScreen"},
    {kCmdHelpContext, 'F', 0, ""},
    {kCmdHelpIndex, 'F', 0, ""},
    {kCmdExit, 'F', 0, ""},

    {kCmdChartOfAccounts, 'E', 0, "RSEditAccount"},
    {kCmdCustomers, 'E', 0, "RSEditCustomer"},
    {kCmdVendors, 'E', 0, "RSEditVendor"},
    {kCmdProducts, 'E', 1, "RSEditProduct"},
    {kCmdMasterItems, 'E', 0, "RSEditMasterItems"},
    {kCmdServices, 'E', 0, "RSEditService"},
    {kCmdFixedAssets, 'E', 0, "RSEditFixedAssets"},
    {kCmdPurchaseCodes, 'E', 0, "RSEditPOCode"},
    {kCmdBillingCodes, 'E', 0, "RSEditBillCode"},
    {kCmdSalesPersons, 'E', 0, "RSEditSalesPerson"},
    {kCmdSerialNumbers, 'E', 0, "RSEditSerialNumbers"},
    {kCmdPromotionalPrices, 'E', 0, "RSPromotionalPrice"},
    {kCmdPriceBreaks, 'E', 1, "RSEditPriceBreaks"},
    {kCmdMessageCodes, 'E', 0, "RSEditMsgCode"},
    {kCmdTermsCodes, 'E', 0, "RSEditTermsCode"},
    {kCmdTaxCodes, 'E', 0, "RSEditTaxCode"},
    {kCmdWarehouses, 'E', 0, "RSEditWarehouses"},
    {kCmdShipVia, 'E', 0, "RSEditShipVia"},
    {kCmdWeightUnits, 'E', 0, "RSEditWeight"},
    {kCmdCompanyInformation, 'E', 0, "RSEditCompanyId"},
    {kCmdSystemPreferences, 'E', 0, "RSEDITSYSTEMPREF"},
    {kCmdInterfaceOptions, 'E', 0, "RSEditInterface"},
    {kCmdLookupSettings, 'E', 0, "RSEditSystemLook"},
    {kCmdCustomerDefaults, 'E', 0, "RSCustomerDefaults"},
    {kCmdVendorDefaults, 'E', 0, "RSVendorDefaults"},
    {kCmdProductDefaults, 'E', 0, "RSProductDefaults"},
    {kCmdSupervisorPassword, 'E', 0, "RSEditPassword"},
    {kCmdFormSetup, 'E', 0, "RSEditFormSetup"},
    {kCmdAssemblyAdjustment, 'E', 0, "RSEditAssmAdj"},
    {kCmdUserAccess, 'E', 0, "RSEditUserAccess"},
    {kCmdUserDefinedFields, 'E', 0, "RSUDFSettings"},

    {kCmdGeneralJournal, 'T', 1, "RSGLTran"},
    {kCmdReceivablesTransactions, 'T', 1, "RSARTran"},
    {kCmdPayablesTransactions, 'T', 1, "RSAPTran"},
    {kCmdAssemblyTransactions, 'T', 1, "RSAMTran"},
    {kCmdInventoryTransactions, 'T', 1, "RSInvTran"},
    {kCmdDeposits, 'T', 1, "RSCashDeposit"},
    {kCmdChecks, 'T', 1, "RSCashCheck"},
    {kCmdCashAdjustments, 'T', 1, "RSCashAdj"},
    {kCmdPrintChecks, 'T', 1, "RSPrintCheck"},
    {kCmdVoidCheck, 'T', 1, "RSVoidCheck"},
    {kCmdPrintDepositSlips, 'T', 1, "RSPrintDepositSlip"},
    {kCmdAutomaticPayments, 'T', 1, "RSCashAutoPay"},
    {kCmdBankReconciliation, 'T', 1, "RSCashReconcile"},
    {kCmdPurchaseOrders, 'T', 1, "RSPOEntry"},
    {kCmdMerchandiseReceiving, 'T', 1, "RSMREntry"},
    {kCmdPurchaseReturns, 'T', 1, "RSPREntry"},
    {kCmdPrintPurchaseOrders, 'T', 1, "RSTitlePoPrint"},
    {kCmdPrintMerchandiseReceived, 'T', 1, "RSTitleMrPrint"},
    {kCmdPrintPurchaseReturns, 'T', 1, "RSTitlePrPrint"},
    {kCmdAutomaticPurchaseOrders, 'T', 1, "RSPoAuto"},
    {kCmdInvoices, 'T', 1, "RSBIEntry"},
    {kCmdBackOrders, 'T', 1, "RSBackOrder"},
    {kCmdPurgeBackOrders, 'T', 1, "RSPurgeBackOrder"},
    {kCmdSalesReturns, 'T', 1, "RSSREntry"},
    {kCmdRecurringInvoices, 'T', 1, "RSBIRecurring"},
    {kCmdGenerateRecurringInvoices, 'T', 1, "RSGenRecurBI"},
    {kCmdPrintInvoices, 'T', 1, "RSPRINTINVOICES"},
    {kCmdPrintSalesReturns, 'T', 1, "RSTitleSrPrint"},
    {kCmdQuotes, 'T', 1, "RSQuoteEntry"},
    {kCmdPrintQuotes, 'T', 1, "RSTitleQuPrint"},
    {kCmdRecurringJournalEntries, 'T', 1, "RSGLRecurTran"},
    {kCmdRecurringChecks, 'T', 1, "RSCashRecurCheck"},
    {kCmdGenerateRecurringJournal, 'T', 1, "RSGenRecurGL"},
    {kCmdGenerateRecurringChecks, 'T', 1, "RSGenRecurCH"},
    {kCmdPostCash, 'T', 1, "RSCashPost"},
    {kCmdDepreciateFixedAssets, 'T', 1, "RSGenFixedAssets"},
    {kCmdTimeBillingAllocation, 'T', 1, "RSCTAllocate"},

    {kCmdShowMessage, 0, 0, ""},
    {kCmdStartupOpenCompany, 0, 0, ""},
    {kCmdRedrawMainWindow, 0, 0, ""},
    {kCmdRedrawDesktop, 0, 0, ""},
    {kCmdVariablesDictionary, 0, -1, "RSEditVarsFile"},
    {kCmdBackOrderReport, 0, 2, ""},
    {kCmdProductView, 0, 2, ""},
    {kCmdHandOver, 0, 5, ""},
    {kCmdLinkedProgram1, 0, -1, ""},
    {kCmdLinkedProgram2, 0, -1, ""},
    {kCmdLinkedProgram3, 0, -1, ""},
    {kCmdLinkedProgram4, 0, -1, ""},
};

// The table entry of a command, or nullptr.
constexpr const MenuCommandInfo* MenuCommandFind(int32_t number) {
  for (const MenuCommandInfo& c : kMenuCommands)
    if (c.number == number) return &c;
  return nullptr;
}

namespace zormenu_detail {
constexpr bool TableIsConsistent() {
  constexpr auto n = sizeof(kMenuCommands) / sizeof(kMenuCommands[0]);
  for (std::size_t i = 0; i < n; ++i) {
    const MenuCommandInfo& c = kMenuCommands[i];
    if (c.slot != MenuCommandSlot(c.number)) return false;
    if (c.menu != 'F' && c.menu != 'E' && c.menu != 'T' && c.menu != 0) return false;
    // Every menu entry must reach a dispatcher of these libraries.
    if (c.menu != 0 && c.slot != 0 && c.slot != 1) return false;
    if (c.screen == nullptr) return false;
    for (std::size_t j = i + 1; j < n; ++j)
      if (kMenuCommands[j].number == c.number) return false;
  }
  return true;
}
}  // namespace zormenu_detail

static_assert(zormenu_detail::TableIsConsistent(),
              "menu table: wrong slot or menu, or a number listed twice");

#endif  // VANTREL_INC_ZORMENU_H
