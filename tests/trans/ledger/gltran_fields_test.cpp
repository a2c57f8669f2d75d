// The general journal's header table against the column dictionary of the
// transaction headers: each bound member where the dictionary has it.
#include <gtest/gtest.h>

#include <string>

#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "dictfolder.h"
#include "helpcheck.h"
#include "ledger/gltran_screen.h"
#include "ledger/recurjournal_gen.h"
#include "ledger/recurring_check_gen.h"
#include "ledger/recurjournal_screen.h"

namespace {

using dicttest::DictFolder;

// Holds the field tables of the general and recurring journal screens against two sources: the
// header tables against the column dictionary through FieldBindingsCheck, and the fields of each
// layout against the help topics through helpcheck.
TEST_F(DictFolder, GLTranHeaderTableAgreesWithTheDictionary) {
  std::string faults;
  int named = 0;
  // The comparison adds 0 or 1, so named ends as the number of bindings with a nonzero dictField.
  for (const FieldBinding& b : GLTranFieldTable()) named += b.dictField != 0;
  EXPECT_EQ(named, 4);
  EXPECT_EQ(FieldBindingsCheck(kGLHeaderFile, GLTranFieldTable(), &faults), 0) << faults;
}

TEST_F(DictFolder, F1OnEveryGLTranFieldOpensATopic) {
  helpcheck::ExpectEveryFieldOpensATopic("RSGLTran", GLTranFieldTable());
}

TEST_F(DictFolder, GLRecurHeaderTableAgreesWithTheDictionary) {
  std::string faults;
  int named = 0;
  for (const FieldBinding& b : GLRecurFieldTable()) named += b.dictField != 0;
  // An exact count: a binding that gains or loses its dictField fails here, whatever the check
  // below returns.
  EXPECT_EQ(named, 8);
  // The call has finished before faults is streamed, so a failure prints what the check wrote
  // there.
  EXPECT_EQ(FieldBindingsCheck(kRecurGLHeaderFile, GLRecurFieldTable(), &faults), 0) << faults;
}

TEST_F(DictFolder, F1OnEveryRecurringFieldOpensATopic) {
  // Each layout name goes with the table of its own fields; another recurring layout needs its own
  // pair here.
  helpcheck::ExpectEveryFieldOpensATopic("RSGLRecurTran", GLRecurFieldTable());
  helpcheck::ExpectEveryFieldOpensATopic("RSGenRecurGL", GenRecurGLFieldTable());
  helpcheck::ExpectEveryFieldOpensATopic(kRecurCheckGenLayout, RecurCheckGenFieldTable());
  helpcheck::ExpectEveryFieldOpensATopic(kRecurCheckNoLayout, RecurCheckNoFieldTable());
}

}  // namespace
