// The assembly transaction header's table against the column dictionary of
// ZORASTH, and F1 on each of its fields and columns.
#include <gtest/gtest.h>

#include <string>

#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "dictfolder.h"
#include "helpcheck.h"
#include "inventory/assembly_screen.h"

namespace {

using dicttest::DictFolder;

TEST_F(DictFolder, AssemblyTranHeaderTableAgreesWithTheDictionary) {
  std::string faults;
  int named = 0;
  for (const FieldBinding& b : AssemblyTranFieldTable()) named += b.dictField != 0;
  EXPECT_EQ(named, 4);
  EXPECT_EQ(FieldBindingsCheck(kAssemblyHeaderFile, AssemblyTranFieldTable(), &faults), 0) << faults;
}

TEST_F(DictFolder, F1OnEveryAssemblyTranFieldOpensATopic) {
  helpcheck::ExpectEveryFieldOpensATopic("RSAMTran", AssemblyTranFieldTable());
  helpcheck::ExpectEveryFieldOpensATopic("RSAMTran", AssemblyTranRowTable());
}

}  // namespace
