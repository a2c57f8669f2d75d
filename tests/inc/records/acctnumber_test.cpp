// The one form of an account number, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/acctnumber.h"

namespace acctnumbertest {

TEST(AcctNumber, TypedTextBecomesTenBlankPaddedCharactersAndANul) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"1000", "1000      "},
      {" 1200 ", "1200      "},        // blanks around it do not count
      {"12345678901", "1234567890"},  // at most ten
      {"A 1", "A 1       "},
      {"", "          "},
      {nullptr, "          "},
  };
  for (const auto& c : cases) {
    char out[12];
    std::memset(out, 'x', sizeof out);
    AcctNumberPut(out, c.typed);
    EXPECT_EQ(std::string(out, 11), std::string(c.stored) + '\0') << (c.typed ? c.typed : "null");
    EXPECT_EQ(out[11], 'x') << "nothing written past the 11 bytes";
  }
  char same[11] = "  77";
  EXPECT_EQ(std::string(AcctNumberPut(same, same), 11), std::string("77        ") + '\0') << "in place";
}

}  // namespace acctnumbertest
