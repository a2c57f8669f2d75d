// A typed line's weight: its product's weight in the unit's factor times the
// quantity, as the row leaves it, after its quantity is typed over on the
// stored invoice, and after another station changed the product's weight
// while the row was open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "docs/doc_keys.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "inventory/invoicing_company.h"
#include "maint/product/product_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "mastertyped.h"
#include "peer.h"
#include "screens.h"

namespace doclineweighttest {

using invoicingtest::Trim;

// Types a script in parts: at each mark "@n" it presses Enter until the
// cursor stands on field n of a screen other than a document window.
class FieldKeys : public FormProbe {
 public:
  explicit FieldKeys(const std::string& script) : FormProbe("") {
    size_t at = 0;
    for (size_t found; (found = script.find(" @", at)) != std::string::npos;) {
      parts_.push_back(script.substr(at, found - at));
      const size_t end = script.find(' ', found + 2);
      marks_.push_back(script.substr(found + 2, end - found - 2));
      at = end == std::string::npos ? script.size() : end;
    }
    parts_.push_back(script.substr(at));
    EXPECT_TRUE(Feed(parts_[0])) << Error();
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && next_ < marks_.size()) {
      TagForm* form = PkFormCurrent();
      const std::string& mark = marks_[next_];
      const bool there =
          form != nullptr && DocWindowOf(form) == nullptr && PkFieldCurrent(form) == std::stoi(mark);
      if (there) {
        EXPECT_TRUE(Feed(parts_[++next_])) << Error();
        enters_ = 0;
      } else if (++enters_ > 120) {
        ADD_FAILURE() << "the cursor never reached " << mark;
        marks_.resize(next_);
      } else {
        Feed("Enter");
      }
    }
    return FormProbe::ReadKey();
  }

 private:
  std::vector<std::string> parts_, marks_;
  size_t next_ = 0;
  int enters_ = 0;
};

class DocLineWeightTest : public invoicingtest::InvoicingCompany {
 protected:
  void SetUp() override {
    InvoicingSetUp({}, "Net 30");
    if (HasFatalFailure()) return;
    Customer("C1");
    {
      ScreenRecorder typed("\"kg\" Enter \"Kilogram\" Enter \"1000\" Enter F10 Esc");
      WeightUnitScreen units;
      units.Run(nullptr);
      ASSERT_EQ(typed.KeysLeft(), 0u) << typed.All();
    }
    // 2.5 kg a stock item; 1 kg a non-inventory one (held by no lock).
    Weighed("HEAVY", "2.5", {});
    Stock("HEAVY", 100);
    Weighed("LOOSE", "1", {{kProdFieldType, "I"}});
  }
  static void Weighed(const char* code, const char* kg, std::vector<mastertyped::Typed> more) {
    more.insert(more.end(), {{kProdFieldDescription, std::string("Item ") + code},
                             {kProdFieldPrice, "5"},
                             {kProdFieldWeight, kg},
                             {kProdFieldWeightUnit, "kg"}});
    const TagProduct p = mastertyped::Product(code, more);
    ASSERT_DOUBLE_EQ(p.weight, std::stod(kg)) << code;
  }
  static TagBiPoDetail LineOf(const TagBiPoHeader& h, const char* item) {
    for (const TagBiPoDetail& l : LinesOf({h}))
      if (Trim(l.ItemCode, sizeof l.ItemCode) == item) return l;
    ADD_FAILURE() << "no line of " << item;
    return {};
  }
  static TagBiPoHeader Stored(const TagBiPoHeader& h) {
    for (const TagBiPoHeader& i : Invoices())
      if (std::memcmp(i.docNumber, h.docNumber, sizeof h.docNumber) == 0) return i;
    return {};
  }
  // The invoice opened from its number and its first line's quantity typed
  // over, saved through the footer.
  static void FirstQuantity(const TagBiPoHeader& h, const char* qty) {
    FormProbe keys("F10 Home Enter Enter " + dockeys::Typed(qty) + " End F10 F10 Esc");
    const std::string launch = "tranno='" + dockeys::Number(h) + "'";
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse(launch.c_str())), 1);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
};

TEST_F(DocLineWeightTest, ALineWeighsItsProductByTheQuantityTypedAndTypedOver) {
  const TagBiPoHeader h = TypedInvoice("C1", dockeys::Row("HEAVY", 4) + dockeys::Row("LOOSE", 3));
  EXPECT_DOUBLE_EQ(LineOf(h, "HEAVY").Weight, 10000);
  EXPECT_DOUBLE_EQ(LineOf(h, "LOOSE").Weight, 3000);
  EXPECT_DOUBLE_EQ(h.totalWeight, 13000);
  FirstQuantity(h, "2");
  EXPECT_DOUBLE_EQ(LineOf(h, "HEAVY").Weight, 5000);
  EXPECT_DOUBLE_EQ(Stored(h).totalWeight, 8000);
  EXPECT_BOOKS_AGREE(dir_);
}

// A product no lock holds (non-inventory) changed by another station while
// the row stands on its quantity: the quantity weighs by the new weight.
TEST_F(DocLineWeightTest, AnUnheldProductChangedByAnotherStationWeighsAsChanged) {
  bool changed = false;
  TagBiPoHeader h{};
  {
    dockeys::DocKeys keys("Enter \"031524\" Enter \"C1\" Enter F10 " + dockeys::Row("LOOSE", 2) +
                          " F10 F10 Esc");
    keys.probe = [&](int, TagForm* form) {
      DocWindow* w = DocWindowOf(form);
      if (!w) return;
      if (w->session.header.docNumber[0]) h = w->session.header;
      if (changed || !w->rowEdit || PkFieldCurrent(form) != kLfOrdered) return;
      changed = true;
      Peer peer([](Peer&) {
        FieldKeys theirs("\"LOOSE\" Enter @" + std::to_string(kProdFieldWeight) + " " + dockeys::Typed("7") +
                         " Enter F10 Esc");
        ProductScreen screen;
        screen.Run(nullptr);
        PEER_CHECK(theirs.KeysLeft() == 0u);
        return 0;
      });
      EXPECT_EQ(peer.Join(), 0);
    };
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  ASSERT_TRUE(changed);
  EXPECT_DOUBLE_EQ(ProductNow("LOOSE").weight, 7);
  EXPECT_DOUBLE_EQ(LineOf(h, "LOOSE").Weight, 14000);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace doclineweighttest
