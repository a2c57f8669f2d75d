// What Zor-1 shows the program that loads it: the library is built with
// hidden visibility and exports only what its headers mark.
#pragma once

#define ZOR1_API __attribute__((visibility("default")))
