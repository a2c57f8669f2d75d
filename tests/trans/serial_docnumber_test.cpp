// The serial-number screen's movements joined to their document by its
// number: a number typed by hand and one picked with F5 are stored as the
// document keeps its own, so the movement finds the document by its key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "glcompany.h"
#include "maint/serial/serial_screen.h"
#include "maint/service/service_screen.h"
#include "mastertyped.h"
#include "records/doc_record.h"
#include "records/serial_record.h"

namespace serialdocnumbertest {

class SerialDocNumber : public gltest::GLCompany {
 protected:
  void SetUp() override {
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile, kSerialDetailFile});
    invoice_ = Invoice("1001", "C1", 100);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(mastertyped::Service("SV1", {{kServFieldDescription, "Repair"}, {kServFieldSerial, "Y"}}).serialFlag,
              'Y');
  }
  static std::vector<SerialNumMove> Moves() { return All<SerialNumMove>(kSerialDetailFile); }
  TagBiPoHeader invoice_{};
};

TEST_F(SerialDocNumber, ATypedOrPickedNumberFindsItsInvoice) {
  // The serial H1 of SV1 sold: the source "IN Invoice" chosen by its
  // letters, then the invoice's number typed, or F5 on the number and the
  // invoice's line picked.
  struct Case {
    const char* name;
    const char* serial;
    const char* number;
  } cases[] = {{"typed", "H1", "\"1001\" Enter"}, {"picked", "H2", "F5 Enter Enter"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Moves().size();
    ScreenRecorder keys(std::string("\"SV1\" Enter \"") + c.serial + "\" Enter \"N\" Enter \"IN\" Enter " + c.number +
                        " \"C1\" Enter \"031524\" Enter Enter Esc Esc");
    EditSerialNumbers();
    const std::vector<SerialNumMove> moves = Moves();
    ASSERT_EQ(moves.size(), before + 1) << keys.All();
    const SerialNumMove& m = moves.back();
    EXPECT_EQ(m.source, 'B') << keys.All();
    EXPECT_EQ(m.docType, 'I');
    EXPECT_EQ(std::memcmp(m.docNumber, invoice_.docNumber, sizeof m.docNumber), 0)
        << "[" << std::string(m.docNumber, strnlen(m.docNumber, sizeof m.docNumber)) << "]";
    // The invoice read by the key the movement names.
    BiPoHeaderKey key{};
    key.docType = m.docType;
    std::memcpy(key.docNumber, m.docNumber, sizeof key.docNumber);
    FileHandle headers = company::Opened(kDocInvoiceHeaderFile);
    TagBiPoHeader found{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, headers.get(), &key, &found, sizeof found), 0);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace serialdocnumbertest
