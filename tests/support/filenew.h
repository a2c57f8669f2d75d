// A test's company made as File > New makes it: a blank company (no chart
// template, no departments) with every company file, the preference records
// a new company starts with, the periods of the working date's year, security
// off and product history kept. Only programs that link the File-menu
// library call it.
#pragma once
#include <string>

namespace filenew {

// The folder (a CompanyFolder's, whose set-up made its ZORGNRL: a creation
// never writes over company files, so it goes first) made a company named
// name, its system settings loaded as opening it loads them. The working
// date (the program date) gives the year of its periods. Fails the test
// when the creation fails.
void Made(const std::string& folder, const char* name);

// The company and periods records as File > New blanks them, for a fixture
// that keeps the files it has already made.
void BlankCompanyAndPeriods(void* company, void* periods);

}  // namespace filenew
