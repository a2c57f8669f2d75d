/*
 * Passes as soon as the test binary compiles, links and starts.
 */
#include <gtest/gtest.h>

TEST(PanelkitBuild, Links) { SUCCEED(); }
