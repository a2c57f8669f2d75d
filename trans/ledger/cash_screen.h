// Checks (command 211, kind 'P') and deposits (command 210, kind 'R'): the
// header of payee, bank account, number, date and amount over the lines of
// the cash lines engine; leaving the header writes it and holds it, F10
// saves it with its register entries and GL transaction, F6 deletes it.
#pragma once

// kind 'P' or 'R'; params may carry "cdno" (the transaction to open). 0.
int CashTranRun(int kind, const char* params);
