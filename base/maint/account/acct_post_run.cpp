/*
 * Posts ledgers on the process's account table, passing CGSEntryPrompt along as the prompt
 * routine.
 */
#include "maint/account/acct_post_run.h"

#include "links/acct_table.h"
#include "maint/account/account_screen.h"
#include "posting/runs/acct_post.h"

int AcctTablePostLedgers(int targetPeriod, const InterfacePref* iface) {
  return AcctPostLedgersOn(AcctTableOfProcess(), targetPeriod, iface, &CGSEntryPrompt);
}
