#include <cstdlib>

#include "panelkit/memory.h"

void* PkMemGet(size_t count, size_t size) {
  if (!count || !size) return nullptr;
  return std::calloc(count, size);  // calloc refuses a product that overflows
}

void PkMemFree(void* block) { std::free(block); }
