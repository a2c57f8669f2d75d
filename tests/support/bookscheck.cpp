#include "bookscheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/filehandle.h"
#include "core/periods.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "records/systempref_record.h"
#include "storedforms.h"

namespace books {

std::string Finding::Text() const {
  return file + ", " + record + ": expected " + expected + ", found " + found;
}

namespace {

StoredFormHook storedForm = &storedforms::FirstFinding;

using Result = std::optional<Finding>;

// A fixed text field as far as its first NUL, blanks kept.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }
template <size_t N>
std::string Field(const char (&text)[N]) {
  return Field(text, N);
}
// The same without the blanks around it.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}
template <size_t N>
std::string Trimmed(const char (&text)[N]) {
  return Trim(Field(text, N));
}

std::string Money(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  return text;
}
std::string Quantity(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 0.00005 ? 0.0 : v);
  return text;
}
bool Same(double a, double b) { return std::fabs(a - b) < 0.005; }
bool SameQuantity(double a, double b) { return std::fabs(a - b) < 0.00005; }
bool Yes(char c) { return c == 'Y' || c == 'y' || c == 1; }

Finding Find(std::string file, std::string record, std::string expected, std::string found) {
  return Finding{std::move(file), std::move(record), std::move(expected), std::move(found)};
}

// Every record of a data file of the folder in the order of its first key;
// a file the folder does not have reads as empty.
template <typename Rec>
bool Read(const std::string& folder, const char* file, std::vector<Rec>* out, Result* error) {
  out->clear();
  FileHandle h;
  const std::string path = folder + "/" + file + ".DB";
  const int st = h.OpenPath(path.c_str(), nx::kModeReadOnly);
  if (st == nx::kFileNotFound) return true;
  if (st != 0) {
    *error = Find(std::string(file) + ".DB", "(the file)", "open", "status " + std::to_string(st));
    return false;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  Rec r{};
  int rs = NxRead(nx::kOpGetFirst, h.get(), key, &r, sizeof r);
  for (; rs == 0; rs = NxRead(nx::kOpGetNext, h.get(), key, &r, sizeof r)) out->push_back(r);
  if (rs != nx::kEndOfFile && rs != nx::kKeyNotFound) {
    *error = Find(std::string(file) + ".DB", "(reading)", "the end of the file", "status " + std::to_string(rs));
    return false;
  }
  return true;
}

// One preference record of ZORGNRL; false when it is not there.
template <typename Rec>
bool Pref(const std::string& folder, const char* key, Rec* out) {
  FileHandle h;
  if (h.OpenPath((folder + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly) != 0) return false;
  char k[nx::kMaxKeyLength + 1] = {};
  std::memcpy(k, key, kPrefKeySize);
  return NxRead(nx::kOpGetEqual, h.get(), k, out, sizeof *out) == 0;
}

std::string GLKey(const void* headerOrLine) {
  const GLTranKey k = GLTranKeyOf(headerOrLine);
  return "journal " + Trimmed(k.journalCode) + " number " + Trimmed(k.transNumber);
}

struct Books {
  std::string folder;
  TagSystemPref system{};
  InterfacePref iface{};
  PeriodsPref periods{};
  bool havePeriods = false;
  std::vector<TagGLHeader> glHeaders;
  std::map<std::string, std::vector<TagLedgerDetail>> glLines;  // by the 18 key bytes
  std::vector<TagAccount> accounts;

  bool GLOnLine() const { return Yes(system.options[kSysOptGLOnLine]); }
  bool RegisterOnLine() const { return Yes(system.options[kSysOptCheckRegisterOnLine]); }
};

std::string KeyBytes(const void* headerOrLine) { return std::string(static_cast<const char*>(headerOrLine), kGLTranKeySize); }

// Every transaction balances and totals its debits; a removed one keeps no
// lines, and no line is without its transaction.
Result LedgerBalances(Books* b) {
  Result error;
  std::vector<TagLedgerDetail> lines;
  if (!Read(b->folder, "ZORGLTH", &b->glHeaders, &error) || !Read(b->folder, "ZORGLTD", &lines, &error)) return error;
  for (const TagLedgerDetail& l : lines) b->glLines[KeyBytes(&l)].push_back(l);
  std::set<std::string> headers;
  for (const TagGLHeader& h : b->glHeaders) {
    headers.insert(KeyBytes(&h));
    const auto& mine = b->glLines[KeyBytes(&h)];
    if (GLIsDeleted(h)) {
      // Posting an entry that totals nothing marks it deleted and keeps its
      // lines; a removal takes them. Either way no amount is left behind.
      size_t carrying = 0;
      for (const TagLedgerDetail& l : mine)
        if (!GLLineIsComment(l) && !Same(l.amount, 0)) ++carrying;
      if (carrying)
        return Find("ZORGLTD.DB", GLKey(&h), "no amounts on the lines of a removed transaction",
                    std::to_string(carrying) + " lines with amounts");
      continue;
    }
    double debits = 0, credits = 0;
    for (const TagLedgerDetail& l : mine) {
      if (GLLineIsComment(l)) continue;
      (l.side == kGLSideDebit ? debits : credits) += l.amount;
    }
    if (!Same(debits, credits))
      return Find("ZORGLTD.DB", GLKey(&h), "credits equal to the debits " + Money(debits), "credits " + Money(credits));
    if (!Same(h.total, debits))
      return Find("ZORGLTH.DB", GLKey(&h), "total " + Money(debits) + " (its debits)", "total " + Money(h.total));
  }
  for (const auto& [key, mine] : b->glLines)
    if (!mine.empty() && headers.count(key) == 0)
      return Find("ZORGLTD.DB", GLKey(&mine.front()), "a transaction header", "lines without one");
  return {};
}

// What the posted lines give each account, its parents included.
struct Posted {
  double slots[kAccountPeriodSlots] = {};
  double debits = 0, credits = 0, nextDebits = 0, nextCredits = 0;
};

Result AccountsCarryTheirLines(Books* b) {
  Result error;
  if (!Read(b->folder, "ZORACCT", &b->accounts, &error)) return error;
  std::map<std::string, const TagAccount*> byNumber;
  for (const TagAccount& a : b->accounts) byNumber[Trimmed(a.accountNumber)] = &a;
  std::map<std::string, Posted> posted;
  for (const TagGLHeader& h : b->glHeaders) {
    if (!GLIsPosted(h) || GLIsDeleted(h)) continue;
    int slot = -1, nextYear = 0;
    if (!b->havePeriods || !PeriodIndexOfDate(h.transDate, &slot, &nextYear, &b->periods) || slot < 0 ||
        slot >= kAccountPeriodSlots)
      return Find("ZORGLTH.DB", GLKey(&h), "a date within the periods", "date " + std::to_string(h.transDate));
    for (const TagLedgerDetail& l : b->glLines[KeyBytes(&h)]) {
      if (GLLineIsComment(l)) continue;
      std::string number = Trimmed(l.account);
      if (byNumber.count(number) == 0)
        return Find("ZORGLTD.DB", GLKey(&h) + " line " + std::to_string(l.lineNumber), "an account on file",
                    "account \"" + number + "\"");
      // Up the parents to level 1, as posting climbs.
      for (int depth = 0; depth < 16; ++depth) {
        const TagAccount& a = *byNumber[number];
        const bool debit = (l.side == kGLSideDebit) == (l.amount >= 0);
        const double amount = std::fabs(l.amount);
        Posted& p = posted[number];
        (debit ? (nextYear ? p.nextDebits : p.debits) : (nextYear ? p.nextCredits : p.credits)) += amount;
        const bool debitNormal = a.accountType == kAcctTypeAsset || a.accountType == kAcctTypeExpense ||
                                 a.accountType == kAcctTypeOtherDr;
        p.slots[slot] += debit == debitNormal ? amount : -amount;
        if (a.level == '1') break;
        number = Trimmed(a.parentNumber);
        if (byNumber.count(number) == 0)
          return Find("ZORACCT.DB", "account " + Trimmed(a.accountNumber), "its parent on file",
                      "parent \"" + number + "\"");
      }
    }
  }
  for (const TagAccount& a : b->accounts) {
    const std::string rec = "account " + Trimmed(a.accountNumber);
    const Posted& p = posted[Trimmed(a.accountNumber)];
    double net = 0;
    for (int i = 0; i < kAccountPeriodSlots; ++i) {
      net += p.slots[i];
      if (!Same(a.periodAmounts[i], p.slots[i]))
        return Find("ZORACCT.DB", rec + " period entry " + std::to_string(i), Money(p.slots[i]),
                    Money(a.periodAmounts[i]));
    }
    const struct {
      const char* name;
      double want, have;
    } totals[] = {{"debits this year", p.debits, a.yearDebits},
                  {"credits this year", p.credits, a.yearCredits},
                  {"debits next year", p.nextDebits, a.nextYearDebits},
                  {"credits next year", p.nextCredits, a.nextYearCredits},
                  {"balance", a.beginningBalance + net, a.balance}};
    for (const auto& t : totals)
      if (!Same(t.want, t.have)) return Find("ZORACCT.DB", rec, t.name + std::string(" ") + Money(t.want), Money(t.have));
  }
  return {};
}

// A party's balance holds its posted items; the parties of one control
// account (their own, or the interface account when it is blank) together
// are its balance.
Result PartiesCarryTheirItems(Books* b, const char* partyFile, const char* itemFile, int controlSlot, bool vendors) {
  Result error;
  std::vector<TagCustVend> parties;
  std::vector<TagOpenInvoice> items;
  if (!Read(b->folder, partyFile, &parties, &error) || !Read(b->folder, itemFile, &items, &error)) return error;
  std::map<std::string, double> owed;
  for (const TagOpenInvoice& i : items) {
    const std::string code = Trimmed(i.code);
    if (i.source != kOISourcePosted && i.source != kOISourcePostedF) {
      owed[code] += 0;
      continue;
    }
    const bool charge = vendors ? (i.type == kOITypeInvoice || i.type == kOITypeCreditMemo)
                                : (i.type == kOITypeInvoice || i.type == kOITypeDebitMemo ||
                                   i.type == kOITypeFinanceCharge);
    owed[code] += charge ? i.amount : -(i.amount + i.discountTaken);
  }
  const std::string interfaceControl = Trimmed(b->iface.accounts[controlSlot]);
  std::map<std::string, double> byControl{{interfaceControl, 0}};
  std::set<std::string> known;
  for (const TagCustVend& p : parties) {
    const std::string code = Trimmed(p.code);
    known.insert(code);
    const std::string own = Trimmed(p.controlAccount);
    byControl[own.empty() ? interfaceControl : own] += p.balance;
    if (!Same(owed[code], p.balance))
      return Find(std::string(partyFile) + ".DB", code, "balance " + Money(owed[code]) + " (its posted items)",
                  Money(p.balance));
  }
  for (const auto& [code, amount] : owed)
    if (known.count(code) == 0)
      return Find(std::string(itemFile) + ".DB", "items of \"" + code + "\"", "a party on file", "none");
  for (const auto& [control, total] : byControl) {
    const TagAccount* found = nullptr;
    for (const TagAccount& a : b->accounts)
      if (Trimmed(a.accountNumber) == control) found = &a;
    // An account keeps its balance on its own normal side: customers owe on
    // the debit side, vendors are owed on the credit side.
    const bool debitNormal = found && (found->accountType == kAcctTypeAsset || found->accountType == kAcctTypeExpense ||
                                       found->accountType == kAcctTypeOtherDr);
    const double want = debitNormal == !vendors ? total : -total;
    if (found && !Same(found->balance, want))
      return Find("ZORACCT.DB", "account " + control,
                  "balance " + Money(want) + " (the balances of " + partyFile + ")", Money(found->balance));
    if (!found && !Same(total, 0))
      return Find("ZORACCT.DB", "account " + control, "the control account on file", "none");
  }
  return {};
}

// A source saved with the ledger on line carries a live transaction of its
// journal; no live, unposted transaction of those journals is without one.
struct SourceRef {
  std::string file, record, number;
  int32_t key;
};

Result SourcesHaveTheirTransactions(Books* b) {
  if (!b->GLOnLine()) return {};
  Result error;
  std::vector<SourceRef> sources;
  std::vector<TagCashHeader> cash;
  std::vector<TagCashDetail> cashLines;
  if (!Read(b->folder, "ZORCHTH", &cash, &error) || !Read(b->folder, "ZORCHTD", &cashLines, &error)) return error;
  // A cash transaction of no amount whose lines come to nothing books
  // nothing (a recurring check made from a pattern without lines).
  std::set<std::string> cashBooking;
  for (const TagCashDetail& l : cashLines)
    if (!Same(l.amount, 0)) cashBooking.insert(std::string(l.transNumber, sizeof l.transNumber));
  for (const TagCashHeader& h : cash) {
    if (Yes(h.posted) || Yes(h.deleted) || Trimmed(h.reference) == kCashDeletedReference) continue;
    // Adjustments reach the ledger when they are posted.
    if (h.kind == kCashKindAdjustment && h.glTranKey <= 0) continue;
    if (h.glTranKey <= 0 && Same(h.amount, 0) &&
        !cashBooking.count(std::string(h.transNumber, sizeof h.transNumber)))
      continue;
    sources.push_back({"ZORCHTH.DB", "cash transaction " + Trimmed(h.transNumber), Trimmed(h.transNumber), h.glTranKey});
  }
  for (const auto& [file, lineFile] : {std::pair{"ZORINHD", "ZORINDT"}, std::pair{"ZORPOHD", "ZORPODT"}}) {
    std::vector<TagBiPoHeader> docs;
    std::vector<TagBiPoDetail> lines;
    if (!Read(b->folder, file, &docs, &error) || !Read(b->folder, lineFile, &lines, &error)) return error;
    // A document that neither comes to an amount nor moves stock of some
    // cost books nothing and keeps no transaction (goods received before
    // their cost is known). A receiving's back order is what its order line
    // still awaits, not what the receipt left. Purchases book their amounts
    // alone: what they move at no price books nothing.
    std::set<std::string> booking;
    const bool purchases = std::string(file) == "ZORPOHD";
    for (const TagBiPoDetail& l : lines) {
      const bool moves = !purchases && (!SameQuantity(l.QtyShipped, 0) ||
                                        !SameQuantity(l.QtyOrdered - l.QtyBackOrdered, 0));
      if (!Same(l.ExtendedAmount, 0) || (moves && (!Same(l.CostAmount, 0) || !Same(l.UnitCost, 0))))
        booking.insert(std::string(reinterpret_cast<const char*>(&l), kBiPoHeaderKeySize));
    }
    for (const TagBiPoHeader& h : docs) {
      if (Yes(h.posted) || Yes(h.deleted) || h.docType == kDocTypeOrder) continue;
      if (h.glTranKey <= 0 && Same(h.total, 0) &&
          !booking.count(std::string(reinterpret_cast<const char*>(&h), kBiPoHeaderKeySize)))
        continue;
      sources.push_back({std::string(file) + ".DB",
                         std::string("document ") + h.docType + " " + Trimmed(h.docNumber) + " receipt " +
                             std::to_string(h.receiptNumber),
                         Trimmed(h.docNumber), h.glTranKey});
    }
  }
  for (const char* file : {"ZORARTH", "ZORAPTH"}) {
    std::vector<TagRecPayHeader> trans;
    if (!Read(b->folder, file, &trans, &error)) return error;
    for (const TagRecPayHeader& h : trans) {
      if (Yes(h.posted) || RecPayIsDeleted(h)) continue;
      sources.push_back({std::string(file) + ".DB", "transaction " + Trimmed(h.transNumber), Trimmed(h.transNumber),
                         h.glTranKey});
    }
  }
  std::map<int32_t, const TagGLHeader*> byKey;
  for (const TagGLHeader& h : b->glHeaders) byKey[h.tranKey] = &h;
  std::set<int32_t> claimed;
  for (const SourceRef& s : sources) {
    const auto it = s.key > 0 ? byKey.find(s.key) : byKey.end();
    if (it == byKey.end() || GLIsDeleted(*it->second))
      return Find(s.file, s.record, "its ledger transaction (the ledger is on line)",
                  s.key > 0 ? "key " + std::to_string(s.key) + " removed or missing" : "none");
    if (Trimmed(it->second->sourceNumber) != s.number)
      return Find("ZORGLTH.DB", GLKey(it->second), "source number " + s.number,
                  "\"" + Trimmed(it->second->sourceNumber) + "\"");
    if (!claimed.insert(s.key).second)
      return Find(s.file, s.record, "a ledger transaction of its own", "key " + std::to_string(s.key) + " shared");
  }
  for (const TagGLHeader& h : b->glHeaders) {
    if (GLIsPosted(h) || GLIsDeleted(h) || claimed.count(h.tranKey)) continue;
    const std::string journal = Trimmed(h.journalCode);
    if (journal == "CH" || journal == "BI" || journal == "PO" || journal == "AR" || journal == "AP")
      return Find("ZORGLTH.DB", GLKey(&h), "a source on file that holds it",
                  "none holds key " + std::to_string(h.tranKey));
  }
  return {};
}

// Each line that names a register entry names one of its own bank account,
// and each bank account's entries come to what its lines move.
Result RegisterFollowsTheLines(Books* b) {
  if (!b->RegisterOnLine()) return {};
  Result error;
  std::vector<TagCheckRegister> entries;
  if (!Read(b->folder, "ZORCHCK", &entries, &error)) return error;
  std::map<int32_t, const TagCheckRegister*> byKey;
  for (const TagCheckRegister& e : entries) byKey[e.tranKey] = &e;
  for (const TagGLHeader& h : b->glHeaders) {
    if (GLIsDeleted(h)) continue;
    for (const TagLedgerDetail& l : b->glLines[KeyBytes(&h)]) {
      if (l.registerKey <= 0) continue;
      const auto it = byKey.find(l.registerKey);
      const std::string rec = GLKey(&h) + " line " + std::to_string(l.lineNumber);
      if (it == byKey.end())
        return Find("ZORCHCK.DB", rec, "register entry " + std::to_string(l.registerKey), "none");
      if (Trimmed(it->second->bankAccount) != Trimmed(l.account))
        return Find("ZORCHCK.DB", "entry " + std::to_string(l.registerKey), "bank account " + Trimmed(l.account),
                    Trimmed(it->second->bankAccount));
    }
  }
  return {};
}

// On hand: the base, the movement rows written since it was set, the
// receivings and returns, and the posted sales; on order: what the orders
// still wait for.
//
// Switching product history on sets every product's base to its stock of
// that moment (less what unposted receivings brought, plus what unposted
// returns took) and keeps the rows written before. Nothing records the
// moment, but rows are numbered in the order they are written: the rows the
// bases hold are those up to one number, the same for every product. The
// first such cut at which every product agrees is taken, never one after
// rows that came to something for a product whose base is nothing (a
// rebuild there would have made them its base); with none, the products are
// named at the cut most of them agree with.
Result ProductsHoldTheirMovements(Books* b) {
  Result error;
  std::vector<TagProduct> products;
  std::vector<ProdTranRec> rows;
  if (!Read(b->folder, "ZORPROD", &products, &error) || !Read(b->folder, "ZORPRTD", &rows, &error)) return error;
  std::map<std::string, double> documents, onOrder;
  // The lines of the live documents of one header and line file.
  auto eachLine = [&](const char* headerFile, const char* lineFile, auto&& take) -> bool {
    std::vector<TagBiPoHeader> docs;
    std::vector<TagBiPoDetail> lines;
    if (!Read(b->folder, headerFile, &docs, &error) || !Read(b->folder, lineFile, &lines, &error)) return false;
    std::map<std::string, const TagBiPoHeader*> byKey;
    for (const TagBiPoHeader& h : docs) byKey[std::string(reinterpret_cast<const char*>(&h), kBiPoHeaderKeySize)] = &h;
    for (const TagBiPoDetail& l : lines) {
      const auto it = byKey.find(std::string(reinterpret_cast<const char*>(&l), kBiPoHeaderKeySize));
      if (it == byKey.end() || Yes(it->second->deleted) || !LineKindIsStock(l.LineKind)) continue;
      take(*it->second, l);
    }
    return true;
  };
  if (!eachLine("ZORPOHD", "ZORPODT", [&](const TagBiPoHeader& h, const TagBiPoDetail& l) {
        if (h.docType == kDocTypeInvoice) documents[Trimmed(l.ItemCode)] += l.QtyShipped;
        if (h.docType == kDocTypeReturn) documents[Trimmed(l.ItemCode)] -= l.QtyOrdered;
      }) ||
      !eachLine("ZORINHD", "ZORINDT", [&](const TagBiPoHeader& h, const TagBiPoDetail& l) {
        if (!Yes(h.posted)) return;
        documents[Trimmed(l.ItemCode)] += h.docType == kDocTypeReturn ? l.QtyShipped : -l.QtyShipped;
      }) ||
      !eachLine("ZORPURH", "ZORPURD", [&](const TagBiPoHeader&, const TagBiPoDetail& l) {
        onOrder[Trimmed(l.ItemCode)] += std::max(l.QtyOrdered - l.QtyShipped, 0.0);
      }))
    return error;

  // What each stocked product's rows after the cut must come to.
  std::map<std::string, double> owed, base;
  for (const TagProduct& p : products) {
    if (p.productType == kProdTypeNonInventory || p.productType == kProdTypeService) continue;
    const std::string code = Trimmed(p.code);
    owed[code] = p.quantityOnHand - p.historyBaseQuantity - documents[code];
    base[code] = p.historyBaseQuantity;
  }
  struct Row {
    long number;
    std::string code;
    double quantity;
  };
  std::vector<Row> moves;
  for (const ProdTranRec& r : rows)
    if (r.Status != kProdTranStatusDeleted && owed.count(Trimmed(r.ProductCode)))
      moves.push_back({std::atol(Trimmed(r.TranNumber).c_str()), Trimmed(r.ProductCode), r.Quantity});
  std::stable_sort(moves.begin(), moves.end(), [](const Row& x, const Row& y) { return x.number < y.number; });
  // The rows of each product after the cut and up to it.
  std::map<std::string, double> after, before;
  auto cutAt = [&](size_t cut) {
    after.clear();
    before.clear();
    for (size_t i = 0; i < moves.size(); ++i) (i < cut ? before : after)[moves[i].code] += moves[i].quantity;
  };
  auto agrees = [&](const std::string& code) { return SameQuantity(after[code], owed[code]); };
  auto unlikely = [&](const std::string& code) {
    return SameQuantity(base[code], 0) && !SameQuantity(before[code], 0);
  };
  cutAt(0);
  size_t disagree = 0, impossible = 0;
  for (const auto& entry : owed) disagree += agrees(entry.first) ? 0 : 1;
  size_t cut = 0, best = 0, bestDisagree = disagree;
  while ((disagree > 0 || impossible > 0) && cut < moves.size()) {
    const Row& m = moves[cut++];
    const bool agreed = agrees(m.code), wasUnlikely = unlikely(m.code);
    after[m.code] -= m.quantity;
    before[m.code] += m.quantity;
    disagree = disagree - (agreed ? 0 : 1) + (agrees(m.code) ? 0 : 1);
    impossible = impossible - (wasUnlikely ? 1 : 0) + (unlikely(m.code) ? 1 : 0);
    if (impossible == 0 && disagree < bestDisagree) bestDisagree = disagree, best = cut;
  }
  if (disagree > 0 || impossible > 0)
    cutAt(best);
  else
    best = cut;
  const std::string source =
      best == 0 ? " (its movements)"
                : " (its base and its movements after product transaction " + std::to_string(moves[best - 1].number) + ")";

  for (const TagProduct& p : products) {
    if (p.productType == kProdTypeNonInventory || p.productType == kProdTypeService) continue;
    const std::string code = Trimmed(p.code);
    if (!agrees(code))
      return Find("ZORPROD.DB", "product " + code,
                  "quantity on hand " + Quantity(p.quantityOnHand - owed[code] + after[code]) + source,
                  Quantity(p.quantityOnHand));
    if (!SameQuantity(onOrder[code], p.quantityOnOrder))
      return Find("ZORPROD.DB", "product " + code, "quantity on order " + Quantity(onOrder[code]) + " (its orders)",
                  Quantity(p.quantityOnOrder));
  }
  return {};
}

// A live document's header carries its lines: the subtotal is what they
// come to, and the total that with its taxes and freight.
Result DocumentsCarryTheirLines(Books* b) {
  Result error;
  for (const auto& [headerFile, lineFile] : {std::pair{"ZORINHD", "ZORINDT"}, std::pair{"ZORPOHD", "ZORPODT"}}) {
    std::vector<TagBiPoHeader> docs;
    std::vector<TagBiPoDetail> lines;
    if (!Read(b->folder, headerFile, &docs, &error) || !Read(b->folder, lineFile, &lines, &error)) return error;
    std::map<std::string, double> amounts;
    for (const TagBiPoDetail& l : lines)
      if (l.LineKind != 'D')  // a line kept out of the totals
        amounts[std::string(reinterpret_cast<const char*>(&l), kBiPoHeaderKeySize)] += l.ExtendedAmount;
    for (const TagBiPoHeader& h : docs) {
      if (Yes(h.deleted)) continue;
      const std::string record = std::string(1, h.docType) + " number " + Trimmed(h.docNumber);
      const double sum = amounts[std::string(reinterpret_cast<const char*>(&h), kBiPoHeaderKeySize)];
      if (!Same(sum, h.subtotal))
        return Find(std::string(headerFile) + ".DB", record, "subtotal " + Money(sum) + " (its lines)",
                    Money(h.subtotal));
      const double total = h.subtotal + h.tax1.amount + h.tax2.amount + h.freight;
      if (!Same(total, h.total))
        return Find(std::string(headerFile) + ".DB", record, "total " + Money(total) + " (subtotal, taxes, freight)",
                    Money(h.total));
    }
  }
  return {};
}

}  // namespace

void StoredFormCheckSet(StoredFormHook hook) { storedForm = hook; }

std::optional<Finding> BooksCheck(const std::string& folder) {
  Books b;
  b.folder = folder;
  if (!Pref(folder, kPrefKeySystem, &b.system))
    return Find("ZORGNRL.DB", Trim(kPrefKeySystem), "the system preferences", "none");
  if (!Pref(folder, kPrefKeyInterface, &b.iface))
    return Find("ZORGNRL.DB", Trim(kPrefKeyInterface), "the interface accounts", "none");
  b.havePeriods = Pref(folder, kPrefKeyPeriods, &b.periods);
  if (Result r = LedgerBalances(&b)) return r;
  if (Result r = AccountsCarryTheirLines(&b)) return r;
  if (Result r = PartiesCarryTheirItems(&b, "ZORCUST", "ZORAROP", kIfaceReceivables, false)) return r;
  if (Result r = PartiesCarryTheirItems(&b, "ZORVEND", "ZORAPOP", kIfacePayables, true)) return r;
  if (Result r = SourcesHaveTheirTransactions(&b)) return r;
  if (Result r = RegisterFollowsTheLines(&b)) return r;
  if (Result r = ProductsHoldTheirMovements(&b)) return r;
  if (Result r = DocumentsCarryTheirLines(&b)) return r;
  if (storedForm != nullptr) return storedForm(folder);
  return {};
}

}  // namespace books
