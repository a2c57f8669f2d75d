// What Zor-2 shows the program that loads it: the library is built with
// hidden visibility and exports only what its headers mark.
#pragma once

#define ZOR2_API __attribute__((visibility("default")))
