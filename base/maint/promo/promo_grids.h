// The rows of a promotion's two grids as the screen fills, loads and checks
// them: the products and customers a header's selection takes, the stored
// details of a promotion, the overlap with stored promotions, and the save
// and delete of a whole promotion. Failures of the record manager are
// reported where they happen (none inside the save's transaction).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/promo_record.h"

// The screen's files, in the order they are opened.
enum PromoFileSlot {
  kPromoSlotProducts,
  kPromoSlotHeaders,
  kPromoSlotLines,
  kPromoSlotGeneral,
  kPromoSlotAccounts,
  kPromoSlotTaxes,
  kPromoSlotVendors,
  kPromoSlotCustomers,
  kPromoSlotCustomerList,
  kPromoSlots
};

// The active products the header's product selection takes, in the order of
// the selection's key: code, first vendor or department from "from" through
// "to" itself, compared without regard to case; an empty end is open. Lines
// are made as generated lines (numbered from 0). 0, or the status that
// ended the walk (reported).
int PromoLinesSelect(int16_t products, const PromoHeaderRec& header, std::vector<PromoLineRec>* rows);

// The active customers of the header's customer selection: code, billing
// group, department, city or state; the last two through an index made for
// the walk and dropped after it, so the file keeps the keys it had.
int PromoCustomersSelect(int16_t customers, const PromoHeaderRec& header, std::vector<PromoCustomerRec>* rows);

// The stored lines (customers) of a promotion in line order, leaving out
// those whose product (customer) is gone or inactive. 0, or the failing
// status (reported).
int PromoLinesRead(int16_t lines, int16_t products, const char* number, std::vector<PromoLineRec>* rows);
int PromoCustomersRead(int16_t list, int16_t customers, const char* number, std::vector<PromoCustomerRec>* rows);

// The first row (index into rows) whose product is on a stored promotion
// sharing a day with the header's period and a customer with it (either
// for every customer, or a customer of `customers` on its list), or -1. The
// header's own lines do not count when stored. A read that fails counts as
// an overlap (reported). The lines and headers handles keep their key paths
// and the headers handle its record.
int PromoOverlapFind(const int16_t* files, const PromoHeaderRec& header, bool stored,
                     const std::vector<PromoLineRec>& rows, const std::vector<PromoCustomerRec>& customers);

// Progress of a save or delete: the text to show and the count.
using PromoProgress = std::function<void(const char* format, const char* number, long count)>;
inline constexpr char kPromoSavingText[] = "Saving Transaction # %s - Line %-4ld";
inline constexpr char kPromoDeletingText[] = "Deleting Discarded Details of %s - Line %-4ld";

// Saves the header with its lines and customers as one transaction. A new
// promotion (stored false) first takes its number from counter 19, written
// into header->number. Rows with an empty code are left out, the others
// numbered from 0; stored details past the new counts are deleted. On
// failure nothing is kept (counter included), the failing step is reported
// and header keeps the number it came with. 0 or the status.
int PromoSave(const int16_t* files, PromoHeaderRec* header, bool stored, const std::vector<PromoLineRec>& rows,
              const std::vector<PromoCustomerRec>& customers, const PromoProgress& progress);

// Deletes every line and customer of the promotion and marks its header
// deleted, as one transaction: on failure all stays as it was (reported).
int PromoDelete(const int16_t* files, const char* number, const PromoProgress& progress);

// A number typed or stored as the key form: right-aligned in 10 characters.
std::string PromoNumberKey(const std::string& typed);
