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

/* The program folder (the base folder is its ZOR4BASE) and the company
   folder; null changes nothing. Both return 0. */
ZORC_API int ZORCSetExePath(const char* folder);
ZORC_API int ZORCSetFilesPath(const char* folder);
ZORC_API int32_t ZORCSetProgramDate(int32_t date);
ZORC_API int32_t ZORCCheckUser(int32_t* securityOn, const char* userId, int32_t* idValid, const char* password,
                               int32_t* passwordValid);
ZORC_API int32_t ZORCGetUserPermit(int32_t right, const char* userId);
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

/* 1 when the sale may go on, 0 when refused. Asks the user only for the
   checks "0System" turns on. */
ZORC_API int32_t ZORCCustomerCreditCheck(void* owner, const char* customer, const char* text, double amount);

#ifdef __cplusplus
}
#endif

#endif
