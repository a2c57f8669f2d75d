// The ledger company's invoice, typed on the document window: an object of
// its own, so that only the programs that call it link the window.
#include <cstdlib>

#include "../trans/docs/doc_session_fixture.h"
#include "glcompany.h"
#include "records/transinfopref_record.h"
#include "settingstyped.h"

namespace gltest {

TagBiPoHeader GLCompany::Invoice(const char* number, const char* party, double amount) {
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  if (All<ServiceRec>(kServiceFile).empty()) mastertyped::Service("S1", {{kServFieldDescription, "Work"}});
  // The number the counter gives next: the last one used raised on the
  // forms set-up screen.
  TransInfoPref info{};
  EXPECT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  const uint32_t wanted = static_cast<uint32_t>(std::strtoul(number, nullptr, 10));
  if (wanted > info.lastNumbers[kDocumentTypeInvoice] + 1)
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, info.entries[kDocumentTypeInvoice].numberingFlag,
                                 wanted - 1);
  const TagBiPoHeader h =
      docsessiontest::TypedDocument(kDocInvoice, party, dockeys::Row("S1", 1, amount), "", "031524");
  SharedStateGet()->accessLevel = level;
  EXPECT_EQ(dockeys::Number(h), number);
  return h;
}

}  // namespace gltest
