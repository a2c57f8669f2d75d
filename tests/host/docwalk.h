// What the document walks of vantrel type before their documents: customer
// SMITH and vendor ACE with the codes a new company ships (STAX, N30), and
// product WIDGET, each on its own screen; and scripts typed one run each.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "run.h"

namespace docwalk {

inline constexpr const char* kSmith =
    "Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc";
inline constexpr const char* kAce = "Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc";
inline constexpr const char* kWidget = "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc";
// 10 WIDGET on hand at 3.00 from an inventory transaction.
inline constexpr const char* kWidgetStocked =
    "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"10\" Enter \"3.00\" Enter \"6100\" F10";

// Each script typed by the program on the company in a run of its own, each
// run ending well.
inline void Typed(const std::string& program, const std::string& company, std::initializer_list<const char*> scripts) {
  for (const char* script : scripts) {
    const testrun::Result r = testrun::Run({program, "--keys", script, company});
    ASSERT_EQ(r.exitCode, 0) << script << "\n" << r.err;
  }
}

}  // namespace docwalk
