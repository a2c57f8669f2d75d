// What ZorBase shows other libraries, programs and tests: the library is
// built with hidden visibility and exports only what its headers mark.
#pragma once

#define ZORBASE_API __attribute__((visibility("default")))
