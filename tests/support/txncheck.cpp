// Every test program, and every program it starts, runs with the screen
// run-time's check on: a key wait or a message box while a write transaction
// of the record manager is open ends the process, naming the box.
#include <cstdlib>

namespace txncheck {

const bool kOn = setenv("VANTREL_TXN_CHECK", "1", 1) == 0;

}  // namespace txncheck
