/*
 * Gives each message test a scratch company folder over the built base folder and, on request,
 * swaps in a base folder holding messages compiled from the test's own source.
 */
#include "msgfolder.h"

#include "core/dberror.h"

namespace msgtest {

void MsgTest::SetUp() {
  corefiles::FolderTest::SetUp();
  DbErrorHookSet(nullptr);
  prog_ = corefiles::ProgDir();
  base_ = prog_ + "/ZOR4BASE";
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base_.c_str()), 0);
}

void MsgTest::OwnMessages(const std::string& source) {
  std::vector<PkMessageSource> msgs;
  std::string error;
  ASSERT_TRUE(PkMessageParse(source, "test", &msgs, &error)) << error;
  std::string base = dir_ + "/base";
  std::filesystem::create_directories(base);
  ASSERT_EQ(PkMessageFileWrite((base + "/" + kPkMessageFileName).c_str(), msgs, &error), 0) << error;
  for (const char* f : {"WZORIDX.DB", "WZORRSC1.DAT", "WZORRSC2.DAT", "WZORRSC3.DAT", "WZORRSC4.DAT", "WZORRSC5.DAT"})
    ASSERT_EQ(NxCopy((base_ + "/" + f).c_str(), (base + "/" + f).c_str()), 0) << f;
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base.c_str()), 0);
  PkResourceFolderSet(base.c_str());
  ownBase_ = base;
}

void MsgTest::TearDown() {
  // ownBase_ is set as the last step of OwnMessages, so the resource folder is put back only when
  // a test really changed it.
  if (!ownBase_.empty()) PkResourceFolderSet(nullptr);
  corefiles::FolderTest::TearDown();
}

}  // namespace msgtest
