// A company ready for the Edit-menu commands: a new company's preferences, the
// supervisor signed on, the File-menu dispatcher registered and the data
// files a test names made empty.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "usersfolder.h"

class MenuCompany : public users::Company {
 protected:
  void SetUpWith(std::initializer_list<int> files) {
    Company::SetUp();
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    for (int file : files) ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
  }
};
