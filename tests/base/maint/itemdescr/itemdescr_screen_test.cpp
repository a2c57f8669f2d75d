// The item-description lines run headless, through the product screen's
// Alt+A and on their own: empty lines closed up on saving, message codes
// giving their first line, the refusals, an item held by another station and
// a failed save keeping the rows it found.
#include "core/codekeys.h"
#include "maint/itemdescr/itemdescr_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/udflabels.h"
#include "corefiles.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "peer.h"
#include "records/interfacepref_record.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "records/acctnumber.h"

namespace itemdescrtest {

// What the screen shows of one line.
struct Shown {
  int kind;
  std::string code, text;
};

// The lines the item screen showed at its first key read.
class LinesProbe : public ScreenRecorder {
 public:
  explicit LinesProbe(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override {
    TagForm* form = PkFormCurrent();
    if (!seen_ && form && std::string(form->window.resource) == "RSEditItemDescr") {
      seen_ = true;
      for (int i = 0; i < kItemDescrLines; ++i)
        lines.push_back({PkChoiceGet(form->fields, ItemDescrKindField(i)),
                         PkFieldText(form->fields, ItemDescrMsgField(i)),
                         PkFieldText(form->fields, ItemDescrTextField(i))});
    }
    return ScreenRecorder::ReadKey();
  }
  std::vector<Shown> lines;

 private:
  bool seen_ = false;
};

class ItemDescr : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Item Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    mastertyped::Product("P1", {{kProdFieldDescription, "Garden hose"}});
    mastertyped::Service("S1", {{kServFieldDescription, "Fitting"}});
    mastertyped::Message("THX", "Thank you for your order", 'N');
  }
  void TearDown() override {
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    CompanyFolder::TearDown();
  }
  // Lines of the product typed from the first on its item screen, each its
  // kind letter and text, saved with F10.
  void Lines(const char* item, const std::vector<std::pair<char, std::string>>& lines) {
    std::string keys;
    for (const auto& [kind, text] : lines) keys += std::string("\"") + kind + "\" Enter Enter \"" + text + "\" Enter ";
    Direct(item, kProductFile, keys + "F10");
    ASSERT_EQ(Rows(item).size(), lines.size()) << keys_->All();
  }
  // "line:kind:code:text" of every row of the item, in key order.
  std::vector<std::string> Rows(const char* item) {
    std::vector<std::string> out;
    for (const ItemMsgRow& r : All<ItemMsgRow>(kFileItemDetail))
      if (MemberBytes(r.itemCode, kItemCodeSize) == ItemCodeBytes(item))
        out.push_back(std::to_string(int(r.itemCode[15])) + ":" + r.kind + ":" +
                      FieldTextOf(r.messageCode, sizeof r.messageCode) + ":" + FieldTextOf(r.text, sizeof r.text));
    return out;
  }
  // The product screen on P1, Alt+A, then the item screen's keys.
  void ThroughProduct(const std::string& keys, std::vector<Shown>* shown = nullptr) {
    keys_ = std::make_unique<LinesProbe>("\"P1\" Enter Alt+A " + keys + " Esc Esc Enter");
    ProductScreen screen;
    screen.Run(nullptr);
    if (shown) *shown = keys_->lines;
  }
  int32_t Direct(const char* code, int file, const std::string& keys, std::vector<Shown>* shown = nullptr) {
    keys_ = std::make_unique<LinesProbe>(keys);
    const int32_t r = EditItemDescr(code, file);
    if (shown) *shown = keys_->lines;
    return r;
  }
  std::unique_ptr<LinesProbe> keys_;
};

TEST_F(ItemDescr, LinesTwoAndFiveSaveAsRowsZeroAndOneAndReopenFirst) {
  std::vector<Shown> shown;
  // Kind of line 0; Down twice to line 2, to its text; on to line 3, Down
  // twice to line 5.
  ThroughProduct("Down Down Enter Enter \"Second\" Enter Down Down \"H\" Enter Enter \"Fifth\" F10", &shown);
  ASSERT_EQ(shown.size(), size_t(kItemDescrLines)) << keys_->All();
  for (const Shown& l : shown) {
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.code, "");
    EXPECT_EQ(l.text, "");
  }
  EXPECT_TRUE(keys_->Saw("Garden hose")) << keys_->All();
  EXPECT_EQ(Rows("P1"), (std::vector<std::string>{"0:D::Second", "1:H::Fifth"}));

  EXPECT_EQ(Direct("P1", kProductFile, "", &shown), 1);
  ASSERT_EQ(shown.size(), size_t(kItemDescrLines));
  EXPECT_EQ(shown[0].text, "Second");
  EXPECT_EQ(shown[1].kind, 2);
  EXPECT_EQ(shown[1].text, "Fifth");
  EXPECT_EQ(shown[2].text, "");
}

TEST_F(ItemDescr, AMessageCodeLineStoresTheMessagesFirstLine) {
  Direct("P1", kProductFile, "\"P\" Enter \"THX\" Enter F10");
  EXPECT_EQ(Rows("P1"), (std::vector<std::string>{"0:P:THX:Thank you for your order"})) << keys_->All();
  // A code not on file is refused and nothing is written.
  Direct("S1", kServiceFile, "Enter \"NOPE\" Enter F10");
  EXPECT_TRUE(keys_->SawMessage(kMsgItemDescrMsgNotFound)) << keys_->All();
  EXPECT_TRUE(Rows("S1").empty());
  // F5 on the code: the message list, Enter takes the message under the bar.
  Direct("S1", kServiceFile, "Enter F5 Enter F10");
  EXPECT_EQ(Rows("S1"), (std::vector<std::string>{"0:D:THX:Thank you for your order"})) << keys_->All();
}

TEST_F(ItemDescr, LinesInsertedAndRemoved) {
  std::vector<std::pair<char, std::string>> lines;
  for (int i = 0; i < kItemDescrLines; ++i) lines.push_back({'D', "L" + std::to_string(i)});
  Lines("P1", lines);
  Direct("P1", kProductFile, "Shift+F7 F10");
  EXPECT_TRUE(keys_->SawMessage(kMsgItemDescrNoRoom)) << keys_->All();
  ASSERT_EQ(Rows("P1").size(), size_t(kItemDescrLines));
  // Line 0 removed, an empty line put before the new line 1: the gap closes up again.
  Direct("P1", kProductFile, "Shift+F6 Down Shift+F7 \"P\" Enter Enter \"New\" F10");
  const std::vector<std::string> rows = Rows("P1");
  ASSERT_EQ(rows.size(), size_t(kItemDescrLines)) << keys_->All();
  EXPECT_EQ(rows[0], "0:D::L1");
  EXPECT_EQ(rows[1], "1:P::New");
  EXPECT_EQ(rows[2], "2:D::L2");
  EXPECT_EQ(rows[9], "9:D::L9");
  // F6 and Yes: every row goes.
  Direct("P1", kProductFile, "F6 Enter");
  EXPECT_TRUE(Rows("P1").empty()) << keys_->All();
}

TEST_F(ItemDescr, AnItemOfTheOtherFileIsRefused) {
  const struct {
    const char* code;
    int file;
  } cases[] = {{"S1", kProductFile}, {"P1", kServiceFile}, {"NONE", kProductFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Direct(c.code, c.file, ""), 1);
    EXPECT_TRUE(keys_->SawMessage(kMsgItemDescrNotInFile)) << keys_->All();
  }
}

TEST_F(ItemDescr, AProductAPeerHoldsIsReportedWithoutTheNotOnFileMessage) {
  const std::string path = FilePath(kProductFile);
  Peer peer([path](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    TagProduct r{};
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P1");
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &r, sizeof r) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'D');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  corefiles::Reports().clear();
  EXPECT_EQ(Direct("P1", kProductFile, "Enter \"x\" F10"), 1);
  peer.Send('D');
  EXPECT_EQ(peer.Join(), 0);
  bool locked = false;
  for (const auto& r : corefiles::Reports()) locked = locked || nx::IsContended(r.status);
  EXPECT_TRUE(locked) << keys_->All();
  EXPECT_FALSE(keys_->SawMessage(kMsgItemDescrNotInFile)) << keys_->All();
  EXPECT_TRUE(Rows("P1").empty());
}

TEST_F(ItemDescr, AFailedSaveLeavesTheOldRows) {
  Lines("P1", {{'D', "Old one"}, {'H', "Old two"}});
  // Two deletes, then the second insert fails.
  ASSERT_EQ(NxFaultSet("ZORITMD.DB", nx::kFaultWrite, 4, nx::kDiskFull), 0);
  Direct("P1", kProductFile, "Down Down Enter Enter \"Third\" F10");
  NxFaultClear();
  EXPECT_EQ(Rows("P1"), (std::vector<std::string>{"0:D::Old one", "1:H::Old two"})) << keys_->All();
}

}  // namespace itemdescrtest
