#include "maint/changecode/changecode_screen.h"

int SearchReplaceCode(int fileNumber, int16_t handle, const char* code) {
  (void)fileNumber;
  (void)handle;
  (void)code;
  return 0;
}
