// Password hashing, from libcrypt opened on the first password made or
// checked: most sessions sign on to a company without a password, and
// linked in, the library was loaded and relocated at every start.
//
// Without the library no hash is made and none matches: a password cannot
// be set, and a user who has one is refused.

#include <crypt.h>
#include <lazyload.h>

LAZYLOAD_LIBRARY(CryptSymbol, ZORBASE_LIBCRYPT_SONAME)

LAZYLOAD_CALL(CryptSymbol, char*, crypt_gensalt_rn,
              (const char* prefix, unsigned long count, const char* rbytes, int nrbytes, char* output, int output_size),
              (prefix, count, rbytes, nrbytes, output, output_size), nullptr)
LAZYLOAD_CALL(CryptSymbol, char*, crypt_rn, (const char* phrase, const char* setting, void* data, int size),
              (phrase, setting, data, size), nullptr)
