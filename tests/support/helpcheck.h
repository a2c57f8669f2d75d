// F1 on every field of a screen's field table: the topic it opens must be in
// the built help file. The caller has the program's folders set (the help
// file and the screen layouts are read from them).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/msgscreens.h"
#include "core/screenfields.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/status.h"

namespace helpcheck {

inline void ExpectEveryFieldOpensATopic(const char* layoutName, const FieldBindings& table) {
  const std::string topics = FilePath(kHelpTextFile);
  PkLayout layout;
  ASSERT_TRUE(PkLayoutGet(layoutName, &layout)) << layoutName;
  TagForm form{};
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", layoutName);
  for (const FieldBinding& b : table) {
    const int topic = HelpTopicOnForm(&form, b.help);
    EXPECT_TRUE(PkHelpTopicExists(topics.c_str(), topic))
        << layoutName << " field " << b.number << " (help " << b.help << ") opens topic " << topic;
    // A field without a topic of its own shows its screen's.
    if (!PkHelpTopicExists(topics.c_str(), b.help) || b.help == 1) {
      EXPECT_EQ(topic, layout.help) << layoutName << " field " << b.number;
    }
  }
}

}  // namespace helpcheck
