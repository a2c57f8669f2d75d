#pragma once

// A library linked in is loaded and relocated at every start, with every
// library it needs in turn, whether or not the run calls it. One that only
// some runs need is opened here on its first call instead: the calls made
// of it are defined in the library that makes them (hidden there, as all
// that is not exported) and hand on to the library's own.

#include <dlfcn.h>

// LAZYLOAD_LIBRARY(lookup, soname): defines void* lookup(const char* name),
// the address of name in the library the loader knows as soname, opened on
// the first lookup; null when the library or the name is missing.
#define LAZYLOAD_LIBRARY(lookup, soname)                                 \
  namespace {                                                            \
  void* lookup(const char* name) {                                       \
    static void* const lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);      \
    return lib ? dlsym(lib, name) : nullptr;                             \
  }                                                                      \
  }

// LAZYLOAD_CALL(lookup, ret, name, params, args, fallback): defines the call
// name as its header declares it (ret name params), handing on args; when
// the library is missing it gives fallback instead (void() for none).
#define LAZYLOAD_CALL(lookup, ret, name, params, args, fallback) \
  ret name params {                                              \
    using Fn = decltype(&name);                                  \
    static const Fn fn = reinterpret_cast<Fn>(lookup(#name));    \
    return fn ? fn args : fallback;                              \
  }
