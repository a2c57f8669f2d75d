/* libZorBase.so loaded from the folder of the running program, for the C
   programs that drive it from outside as other programs do. The including
   file defines _POSIX_C_SOURCE (200809L) before any header. */
#ifndef VANTREL_TOOLS_ZORBASE_LOAD_H
#define VANTREL_TOOLS_ZORBASE_LOAD_H

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The library beside the program, or null (dlopen's reason on stderr after
   the tool's name). */
static inline void* ZorBaseLoad(const char* tool) {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
  char* slash;
  void* lib;
  if (n <= 0) return NULL;
  path[n] = 0;
  slash = strrchr(path, '/');
  if (!slash) return NULL;
  strcpy(slash + 1, "libZorBase.so");
  lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) fprintf(stderr, "%s: %s\n", tool, dlerror());
  return lib;
}

/* A function of the library by name, or null (reported). Object and function
   pointers differ in ISO C; POSIX makes the copy the caller does valid. */
static inline void* ZorBaseFind(void* lib, const char* tool, const char* name) {
  void* fn = dlsym(lib, name);
  if (!fn) fprintf(stderr, "%s: %s is missing\n", tool, name);
  return fn;
}

#endif
