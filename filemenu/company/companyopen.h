// Opening a company: the program-wide company list " Open Company " with its
// keys, the default company taken at start, the first-run screen, the version
// check before a company is opened, and the opening for another program.
#pragma once
#include "core/screenfields.h"
#include <cstdint>

#include "core/statuswin.h"
#include "export.h"
#include "records/company_record.h"

struct TagLookUp;

// True when a company is open after the call; false when the list's columns
// or the list itself cannot be read, and on the refusals at start.
ZOR1_API bool CompanyOpenSelect(int offerDefault, int* listCreated, int* defaultSet);
ZOR1_API int CompanyListRead(TagLookUp* lookup);
ZOR1_API int CompanyListPosition(TagLookUp* lookup);
ZOR1_API int CompanyListSearch(TagLookUp* lookup);  // 2 found, 3 end of file, 1 other error
ZOR1_API int CompanyListChoose(TagLookUp* lookup);
// Key routines of the list: Shift+F8, F6 and F8.
ZOR1_API int CompanyMakeDefault(TagLookUp* lookup);
ZOR1_API int CompanyListDelete(TagLookUp* lookup);
ZOR1_API int CompanyListNew(TagLookUp* lookup);

// For another program of the product: opens the company in folder without
// adding it to the list; the three window values are the run-time's window
// context for the call. 1 when opened, 0 otherwise.
extern "C" ZOR1_API int ZORCFileOpenSelect(const char* name, const char* folder, int32_t date, int conversionArg,
                                           int32_t window, int32_t owner, int32_t instance, StatusTextHook hook);

// True when the record's company is open.
ZOR1_API bool CompanySelect(const CompanyRecord* record, int showConversion, int conversionArg);
// Adds an entry; the first one of the list becomes the default. The folder is
// kept as typed. The insert's status (0 = added).
ZOR1_API int CompanyListAdd(int16_t handle, const char* name, const char* folder);
// True, after "Company name already exist.", when the name is listed.
ZOR1_API bool CompanyNameExists(const char* name, int16_t handle);
// What start does with the default company: *key 0x4400 open it, 27 stop,
// 13 / 0x4200 / 0 show the list. Returns 0.
ZOR1_API int DefaultCompanyPick(int16_t handle, int* key, CompanyRecord* record, int* notSet);
// The first-run screen "RSNewUserCID": true when the record names a folder.
ZOR1_API bool NewUserScreen(int16_t handle, CompanyRecord* record);

// Whether the last CompanyOpenSelect opened a company itself (the list or the
// default), not only answered true.
ZOR1_API bool CompanyOpenedLast();

// The menu commands: 101 opens the company at start (the default, or the list
// after a refused sign-on), 110 opens another one from the menu. Each returns 0;
// the outcome is in the shared state's result code.
int StartupOpenCompany(const char* params);
int OpenCompanyCommand(const char* params);

// The fields of the first-run choice of a new user (tests check the layout with them).
const FieldBindings& NewUserFieldTable();

// The list " File Copy ": the company chosen, its chart of accounts there,
// without opening it. 0 with the list left open on *handle; 27 when the list
// was left or the chart is missing; 1 when the columns cannot be read; the
// list's open status.
int CopySourcePick(int16_t* handle, CompanyRecord* source);
