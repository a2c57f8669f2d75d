// The link file that puts a folder's data files on a database server.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "nexdb/nexdb.h"

namespace nx::detail {


// What a link file may say: the client library's service entry (host, port,
// TLS and passwords live there and in its password file, never here) and the
// company's database on that server.
struct ServerLink {
  std::string service;
  std::string dbname;
};

// One line "service=NAME dbname=NAME" (either order, blanks between, an
// optional line end). Each keyword once, values of letters, digits, '_', '-'
// and '.' only, at most 63 characters. Anything else: kInvalidFileName.
int16_t ParseServerLink(std::string_view text, ServerLink* out);
// kFileNotFound when dir holds no link file; else as ParseServerLink (a link
// file that cannot be read gives kIoError).
int16_t ReadServerLink(const std::string& dir, ServerLink* out);
// The folder holds a link file (whatever it says).
bool HasServerLink(const std::string& dir);

}  // namespace nx::detail
