/*
 * Copies the launch text with a closing NUL into a writable buffer for ParamString, so the
 * caller's string stays untouched.
 */
#include "core/launchcode.h"

#include <string>
#include <vector>

#include "core/paramstring.h"

bool LaunchCodeGet(const char* params, char* out, int size) {
  std::vector<char> buffer(params ? params : "", params ? params + std::char_traits<char>::length(params) : nullptr);
  buffer.push_back(0);
  ParamString parser(buffer.data(), int(buffer.size()));
  return parser.ParseInto(out, size);
}
