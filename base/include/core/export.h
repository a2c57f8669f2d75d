// What ZorBase shows the menu libraries, the program and the tools: the
// library is built with hidden visibility and exports only what its headers
// mark. Mark only what those call; the test programs link the library's
// objects and reach the rest without it.
#pragma once

#define ZORBASE_API __attribute__((visibility("default")))
