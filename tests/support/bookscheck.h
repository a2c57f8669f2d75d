// The books of a company folder checked against the posting rules: ledger
// transactions balance, accounts and parties carry what was posted to them,
// every source saved with the on-line ledger on has its ledger transaction,
// the check register follows the bank accounts' lines, and products hold the
// quantities their movements give. Reads the records as the program stores
// them; writes nothing.
#pragma once
#include <optional>
#include <string>

namespace books {

// The first disagreement: the file, the record (its key), what the rules
// give and what is stored.
struct Finding {
  std::string file;
  std::string record;
  std::string expected;
  std::string found;
  std::string Text() const;
};

// Nothing when the books of the company in folder agree.
std::optional<Finding> BooksCheck(const std::string& folder);

// The check of the stored forms of codes and numbers, run as the last step:
// storedforms::FirstFinding unless another is set (null: none).
using StoredFormHook = std::optional<Finding> (*)(const std::string& folder);
void StoredFormCheckSet(StoredFormHook hook);

}  // namespace books

// In a test: fails (not fatally) with the first disagreement.
#define EXPECT_BOOKS_AGREE(folder)                                                 \
  do {                                                                             \
    const auto books_finding_ = ::books::BooksCheck(folder);                       \
    EXPECT_FALSE(books_finding_.has_value()) << (books_finding_ ? books_finding_->Text() : ""); \
  } while (0)
