/* A stand-in office-automation library for the loader's tests: it counts its
   loads in the environment (KY_FAKE_LOADS), and built with KY_FAKE_NO_MERGE
   it lacks the mail-merge entry. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void Loaded(void) {
  const char* n = getenv("KY_FAKE_LOADS");
  char text[16];
  snprintf(text, sizeof text, "%d", (n ? atoi(n) : 0) + 1);
  setenv("KY_FAKE_LOADS", text, 1);
}

__attribute__((visibility("default"))) int KyExcelAutomation(void* record) { return 7; }

#ifndef KY_FAKE_NO_MERGE
__attribute__((visibility("default"))) int KyMailMergeAutomation(unsigned char* record) {
  int command;
  memcpy(&command, record + 784, sizeof command);
  return command == 1 ? 1 : -1;
}
#endif
