// Checks (command 211, kind 'P'), deposits (command 210, kind 'R') and
// recurring checks (command 241, kind 'r', patterns never posted): the
// header of payee, bank account, number, date and amount over the lines of
// the cash lines engine; leaving the header writes it and holds it, F10
// saves it with its register entries and GL transaction, F6 deletes it.
#pragma once

// kind 'P', 'R' or 'r'; params may carry "cdno" (the transaction to open). 0.
int CashTranRun(int kind, const char* params);
