/* The session interface for other programs: plain C functions exported by
   name from libZorBase.so. A program calls ZORCSetOwnerWnd when it has a
   window, ZORCStartSession, ZORCCheckUser, its work, then ZORCStopSession.
   Accepted by a C compiler as well as C++. */
#ifndef ZORC_H
#define ZORC_H

#include <stdint.h>

#if defined(__GNUC__)
#define ZORC_API __attribute__((visibility("default")))
#else
#define ZORC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the lookup results. */
#define ZORC_ACCOUNT_RESULT_SIZE 37
#define ZORC_CUSTOMER_RESULT_SIZE 92
#define ZORC_VENDOR_RESULT_SIZE 86
#define ZORC_PRODUCT_RESULT_SIZE 76

/* The lookup results: texts as the record keeps them (blank-padded),
   NUL-terminated, cut to their field. */
typedef struct ZORCAccountResult {
  char number[11];
  char description[26];
} ZORCAccountResult;

typedef struct ZORCCustomerResult {
  char code[11];
  char name[41];
  char zipCode[11];
  char salesPerson[6];
  char account[11]; /* receivables account */
  char department[6];
  char group[6];
} ZORCCustomerResult;

typedef struct ZORCVendorResult {
  char code[11];
  char name[41];
  char zipCode[11];
  char account[11]; /* payables account */
  char territory[6];
  char type[6];
} ZORCVendorResult;

typedef struct ZORCProductResult {
  char code[15];
  char description[31];
  char department[6];
  char bin[9];
  char vendor[11]; /* the first vendor */
  char warehouse[4];
} ZORCProductResult;

/* The program folder (the base folder is its ZOR4BASE) and the company
   folder; null changes nothing. Both return 0. */
ZORC_API int ZORCSetExePath(const char* folder);
ZORC_API int ZORCSetFilesPath(const char* folder);
ZORC_API int32_t ZORCSetProgramDate(int32_t date);
ZORC_API int32_t ZORCCheckUser(int32_t* securityOn, const char* userId, int32_t* idValid, const char* password,
                               int32_t* passwordValid);
ZORC_API int32_t ZORCGetUserPermit(int32_t right, const char* userId);
/* The company's name and address, phones, e-mail, country and tax ids into
   "0Company": each text blank-padded and cut to its field. 1 stored; 0 for a
   missing text (nothing written) or a failure (reported). */
ZORC_API int32_t ZORCUpdateCompanyInfo(const char* name, const char* address1, const char* address2,
                                       const char* address3, const char* city, const char* state, const char* zip,
                                       const char* phone, const char* phone2, const char* fax, const char* email,
                                       const char* country, const char* stateTaxId, const char* federalTaxId);
/* 8 to 14, or -1 for a folder of no known version. */
ZORC_API int32_t ZORCDataFilesVersion(const char* folder, int32_t* missing);
ZORC_API int32_t ZORCDataFilesExist(const char* folder, int32_t* missing);
ZORC_API const char* ZORCFileName(int32_t number);
/* folder null: the company folder. True with the first company file found. */
ZORC_API int32_t ZORCFilesInFolder(const char* folder, int32_t* found);
ZORC_API int32_t ZORCGetFirstAppCID(int32_t unused, char* name, int32_t nameSize, char* folder, int32_t folderSize,
                                    int32_t* number, char* kind);
ZORC_API int32_t ZORCGetNextAppCID(int32_t unused, char* name, int32_t nameSize, char* folder, int32_t folderSize,
                                   int32_t* number, char* kind);
ZORC_API int32_t ZORCUpdateAppCID(const char* name, const char* folder);
ZORC_API int32_t ZORCGetGeneralFileVer(const char* folder, int32_t* version);
ZORC_API int32_t ZORCSetHelpPath(const char* folder);
ZORC_API int32_t ZORCSetOwnerWnd(void* owner);
/* 1 when the session is set up; 0 (after a message) when the folders or the
   screen resources cannot be set. */
ZORC_API int32_t ZORCStartSession(const char* programFolder, const char* companyFolder);
ZORC_API int32_t ZORCStopSession(void);
/* 0 rebuilt; -1 for a missing or too long code or invoice number; else the
   record manager's status. */
ZORC_API int32_t ZORCUpdateApOiHeader(const char* vendor, const char* invoice);
ZORC_API int32_t ZORCUpdateArOiHeader(const char* customer, const char* invoice);

/* Pick lists of accounts, customers, vendors and products. True when the
   user chose a record; its fields then go into result (the matching
   ZORC...Result, or null for none). */
ZORC_API int32_t ZORCLookupAccount(void* result);
ZORC_API int32_t ZORCLookupCustomer(void* result);
ZORC_API int32_t ZORCLookupVendor(void* result);
ZORC_API int32_t ZORCLookupProduct(void* result);

/* 1 when the sale may go on, 0 when refused. Asks the user only for the
   checks "0System" turns on. */
ZORC_API int32_t ZORCCustomerCreditCheck(void* owner, const char* customer, const char* text, double amount);

/* Repair and verify the on-line general ledger or check register of a
   company in a session of their own, logging to ONLINEGL.LOG or ONLINECK.LOG
   in the company folder. 0 done (also when the option is off: said so);
   32 when the session did not start or the verification failed. */
ZORC_API int32_t ZORCVerifyOnlineGenLedger(const char* programFolder, const char* companyFolder);
ZORC_API int32_t ZORCVerifyOnlineCheckRegister(const char* programFolder, const char* companyFolder);

#ifdef __cplusplus
}
#endif

#endif
