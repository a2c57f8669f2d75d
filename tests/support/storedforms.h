// The stored-form check of a company folder as a test's verdict: every key
// and code field the program wrote must be in the form it looks them up by.
#pragma once
#include <string>

#include "bookscheck.h"

namespace storedforms {

// The first field of folder not in its stored form, as the books check
// reports a disagreement; nothing when there is none.
std::optional<books::Finding> FirstFinding(const std::string& folder);

// Fails the running test, naming the first findings (file, record, field,
// bytes), when any field of folder is not in its stored form or the folder
// cannot be read. The process's program folder supplies the dictionary.
void ExpectStoredForms(const std::string& folder);

// The same for every company, base and sample folder at or under dir: each
// folder holding a database (or a server link). A damaged database is left
// to the test that damaged it.
void ExpectStoredFormsUnder(const std::string& dir);

}  // namespace storedforms
