// vantrel with the substitute time-billing link libraries in its program
// folder: it binds them at start, frees them at exit, and the menus reach
// the work that asks the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "buildpaths.h"
#include "hostprog.h"
#include "run.h"

namespace timelinktest {

namespace fs = std::filesystem;

class TimeLink : public hostprog::CompanyTest {
 protected:
  TimeLink() : CompanyTest("tlink") {}
  void Lay(const char* library) {
    fs::remove(prog_ + "/" + library);  // a build that lays them links them in already
    fs::copy_file(std::string(VANTREL_BUILD_DIR "/timelink/") + library, prog_ + "/" + library);
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(TimeLink, StartsAndEndsWithTheLibrariesAndReachesTheLinkFromTheMenus) {
  Lay("KYCTLINK.so");
  Lay("CTDBAP32.so");
  const struct {
    const char* script;
    const char* shown;
  } cases[] = {
      {"Alt+F", "File"},
      {"Alt+T End Up Up Enter", "Post Cash Transactions"},
      {"Alt+T End Enter", "There are no transactions in Vantrel Accounting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const testrun::Result r = Keys(c.script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("time-billing link"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
  }
}

TEST_F(TimeLink, AnUnusableLibraryIsNamedAndTheProgramRunsWithoutTheLink) {
  fs::remove(prog_ + "/KYCTLINK.so");
  fs::copy_file(VANTREL_SOURCE_DIR "/inc/chrolink.h", prog_ + "/KYCTLINK.so");
  const testrun::Result r = Keys("Alt+F");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("time-billing link: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KYCTLINK.so"), std::string::npos) << r.err;
}

}  // namespace timelinktest
