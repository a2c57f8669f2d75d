// The document commands' entry: the launch string, the checks before the
// window opens, the file set and preferences of a session, the window and
// its loop over documents, and the switch between invoices and quotes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "docs/doc_guards.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/keywaits.h"
#include "panelkit/text.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/histkeeping.h"
#include "records/user_record.h"

namespace {

constexpr int kSysOptServiceLayout = 12;
constexpr int kSysOptPrintCopies = 13;
constexpr unsigned kDocKeyGroups = 0xA3;
constexpr int16_t kSerialMovesKeyLink = 1;
constexpr int16_t kOpenItemsKeyDocument = 3;
constexpr int16_t kOrderLinesKeyVendor = 5;

// The slots 0 to 4 by side and kind; 5 to 20 are the same for every kind.
struct KindFiles {
  int header, detail, party, openItems, codes;
};

KindFiles FilesOf(int kind) {
  const DocKindInfo* info = DocKindInfoOf(kind);
  const bool purchase = DocKindIsPurchase(kind);
  return {info->headerFile, info->lineFile, purchase ? kVendorFile : kCustomerFile, info->openItemsFile,
          purchase ? kPurchaseCodeFile : kBillingCodeFile};
}

constexpr int kCommonFiles[] = {kMessageCodeFile, kProductFile,     kServiceFile,      kPriceBreakFile,
                                kTermsFile,       kTaxFile,         kAltAddressFile,   kVendAddressFile,
                                kCustAddressFile, kFileGnrl,        kSalesPersonFile,  kSerialDetailFile,
                                kDocOrderLineFile, kMasterItemFile, kWeightUnitFile,   kAcctFile};
static_assert(5 + std::size(kCommonFiles) == kDocSlotCount);

bool InterfaceReady(int kind) {
  if (kind >= kDocInvoice)
    return InterfaceAcctsSet(1, kIfaceSales, kIfaceSalesReturns, kIfaceCostOfSales, kIfaceReceivables,
                             kIfaceInventory, 0);
  return InterfaceAcctsSet(0, kIfaceInventory, kIfacePayables, 0);
}

// The window, its grid and key table; false when the run-time refused.
bool WindowOpen(DocWindow* w) {
  DocSession& s = w->session;
  TagForm& form = w->form;
  ScreenColorsGet(form.window.colors, 2);
  if (PkWindowOpen(&form.window, 0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameSingle, 0, 32, nullptr) != 0)
    return false;
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  const char* screen = s.serviceLayout && info->serviceScreen ? info->serviceScreen : info->screen;
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", screen);
  PkWindowPrepare(&form.window);
  s.auditEntity = info->auditEntity;
  PkAreaDefine(&form.window, kDocGridArea, kDocGridRow, kDocGridColumn, kDocGridRows, kDocGridColumns);
  // The pages bind these; until then they end the page with their key.
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF7, kPkKeyF8, kPkKeyF9, kPkKeyF10, kPkKeyShiftF6})
    ScreenKeyBind(&form.keys, key, nullptr);
  PkKeyFinish(&form.keys);
  PkKeyBarShow(&form.keys);
  s.visibleLines = DocVisibleLines(&form.window);
  return true;
}

bool DocumentStarted(const TagBiPoHeader& h) {
  char number[sizeof h.docNumber + 1] = {}, party[sizeof h.custVendCode + 1] = {};
  std::memcpy(number, h.docNumber, sizeof h.docNumber);
  std::memcpy(party, h.custVendCode, sizeof h.custVendCode);
  return !PkTextIsBlank(number) || !PkTextIsBlank(party);
}

// The document loop of one window; the last key.
int32_t DocumentsRun(DocWindow* w) {
  DocSession& s = w->session;
  int32_t last = 0;
  while (last != kPkKeyEsc) {
    std::memset(&s.header, 0, sizeof s.header);
    std::memset(&s.line, 0, sizeof s.line);
    PkAreaClear(&w->form.window, kDocGridArea);
    for (int i = 0; i < s.visibleLines; ++i) DocGridLineShow(s.kind, i, s.serviceLayout, &s.line, &w->form.window);
    DocTotalsStripShow(s.kind, &s.header, &w->form.window, s.serviceLayout);
    last = DocPageLoop(w);
    std::string number(s.header.docNumber, strnlen(s.header.docNumber, sizeof s.header.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    if (last == kPkKeyF7 && number.empty()) {
      PkMessageBox({"There is no document to print yet.", "Open a document by its number, or enter one, then F7."},
                   nullptr, 0, kPkBoxPlain, nullptr);
      last = 0;
      continue;
    }
    bool notStarted = false;
    if (last == kPkKeyF7 && !DocPrintCurrent(w, &notStarted) && notStarted) {
      // The print was left in the layout box, or its output refused: the
      // document opens again, so F7 may be tried once more.
      std::snprintf(s.launch.tranNo, sizeof s.launch.tranNo, "%s", number.c_str());
      s.launch.mrNo = s.header.receiptNumber;
      last = 0;
      continue;
    }
    // A window launched for one customer or vendor handles one document;
    // Esc on one in progress starts it afresh, on an empty one leaves. With
    // no keys left (a hang-up) it leaves: a fresh document would end at
    // once, and start afresh, for ever.
    if (!PkTextIsBlank(s.launch.cvNo)) {
      if (last == kPkKeyF10 || last == kPkKeyF7) break;
      if (last == kPkKeyEsc && DocumentStarted(s.header) && !PkInputEnded()) last = 0;
    }
    if (last == kPkKeyAltQ) break;
  }
  return last;
}

}  // namespace

int DocVisibleLines(const PkWindowBlock* window) {
  int rows = PkAreaRows(window, kDocGridArea);
  if (rows < 0) return 0;
  if (rows % 2) --rows;  // a line takes two rows
  return rows / 2;
}

void DocSession::DocumentReset() {
  docFlag1 = docFlag2 = fromOrder = docFlag4 = existingLoaded = openedStored = 0;
  docWord = 0;
  receivingOpenItem = 0;
  posted = 'N';
  lines = DocLinesState{};
  promoKept.clear();
  rights.clear();
}

bool DocSession::SecurityOn() {
  const int16_t gnrl = files[kDocSlotGnrl];
  TagSystemPref settings{};
  // Unknown settings: only the supervisor passes, as everywhere.
  if (PrefRead(gnrl, &settings, &securitySettings) != nx::kOk) return SecurityIsOn(gnrl);
  return SecurityIsOnWith(settings, gnrl, &securityMemo);
}

bool DocSession::HasRight(int right) {
  if (right < 1 || right > kUserRightCount) return UserHasRight(right, 0, SignedOnUserId().c_str(), kRightNoMessage);
  if (rights.empty()) {
    // Slot 0: security off for this document, every right held.
    rights.assign(static_cast<size_t>(kUserRightCount) + 1, 0);
    rights[0] = SecurityOn() ? 2 : 1;
  }
  if (rights[0] == 1) return true;
  uint8_t& known = rights[static_cast<size_t>(right)];
  if (known == 0) known = UserHasRight(right, 0, SignedOnUserId().c_str(), kRightNoMessage) ? 1 : 2;
  return known == 1;
}

namespace {

int16_t Kept(FileHandle& file, int fileNumber) {
  if (!file.IsOpen() && file.Open(fileNumber, nx::kModeNormal, OpenReport::kNone) != 0) return 0;
  return file.get();
}

}  // namespace

int16_t DocSession::ItemMsgsHandle() { return Kept(itemMsgs, kFileItemDetail); }
int16_t DocSession::WeightProductsHandle() { return Kept(weightProducts, kProductFile); }

const TransInfoEntry& DocSession::TransEntry() const {
  return billing.transInfo.entries[DocKindInfoOf(kind)->numberingEntry];
}

bool DocFileSetOpen(int kind, FileSet* files) {
  if (!DocKindInfoOf(kind)) return false;
  const KindFiles k = FilesOf(kind);
  int entries[kDocSlotCount + 1] = {k.header, k.detail, k.party, k.openItems, k.codes};
  std::copy(std::begin(kCommonFiles), std::end(kCommonFiles), entries + 5);
  entries[kDocSlotCount] = 0;
  if (files->OpenList(entries) != 0) return false;
  // Receivings read order lines by vendor and order.
  if (kind == kDocReceiving) NxSetDefaults((*files)[kDocSlotOrderLines], kOrderLinesKeyVendor, 0);
  return true;
}

bool DocPrefsLoad(DocSession* s) {
  const int16_t gnrl = s->files[kDocSlotGnrl];
  if (PrefRead(gnrl, &s->interface) != 0) return false;
  s->interfaceType = s->interface.departmentMode;
  s->periodIndex = -1;
  s->periodStart = s->periodEnd = 0;
  if (!BillingSettingsRead(s->kind, gnrl, &s->billing)) return false;
  if (PrefRead(gnrl, &s->periods) != 0) return false;
  if (PrefRead(gnrl, &s->billing.transInfo) != 0) return false;
  s->numberingFlag = s->TransEntry().numberingFlag;
  s->printCopies = SysPrefGetChar(kSysOptPrintCopies) == 'Y' ? -1 : 0;
  s->serviceLayout = s->kind == kDocInvoice && SysPrefGetChar(kSysOptServiceLayout) == 'Y' ? 1 : 0;
  return true;
}

int DocEntrySession(int kind, const DocParamBlock& launch, const DocEntryParts& parts) {
  if (!DocKindInfoOf(kind)) return 0;
  AuditLog log;
  const SharedState* st = SharedStateGet();
  log.SetUser(st->accessLevel == kAccessSupervisor ? "MASTERUSER" : st->userId);
  bool switched = false;
  bool restart = true;
  int result = 1;
  while (restart) {
    restart = false;
    DocWindow w;
    w.form.controller = &w;
    w.pages = parts.pages ? parts.pages : &DocPagesBuilt();
    w.engine = parts.engine ? parts.engine : &DocFormEngineBuilt();
    w.switchedFromInvoices = switched;
    DocSession& s = w.session;
    s.launch = launch;
    s.kind = kind;
    s.log = &log;
    ScreenKeysInit(&w.form.keys, kDocKeyGroups, 0);
    if (kind >= kDocReceiving && kind <= kDocSalesReturn && (PhysCountInProgress() || AssemblyTranPending()))
      return 1;
    if (!InterfaceReady(kind)) return 1;
    if (!DocFileSetOpen(kind, &s.files)) return 1;
    PriceCtxInit(&s.price, kind, s.files[kDocSlotTax], s.files[kDocSlotPriceBreaks]);
    NxSetDefaults(s.files[kDocSlotSerialMoves], kSerialMovesKeyLink, 0);
    if (!DocPrefsLoad(&s)) return 1;  // the set closes with the window object
    if (!WindowOpen(&w)) return 0;
    int16_t openItemsKey = 0, openItemsLock = 0;
    NxGetDefaults(s.files[kDocSlotOpenItems], &openItemsKey, &openItemsLock);
    NxSetDefaults(s.files[kDocSlotOpenItems], kOpenItemsKeyDocument, openItemsLock);
    HistOpen(kind == kDocInvoice || kind == kDocSalesReturn || kind == kDocQuote ? kHistKindBilling
                                                                                  : kHistKindPurchasing);
    int32_t last = DocumentsRun(&w);
    PkKeyBarShow(nullptr);
    PkWindowClose(&w.form.window);
    NxSetDefaults(s.files[kDocSlotOpenItems], openItemsKey, openItemsLock);
    s.files.Close();
    HistClose();
    // Alt+Q takes invoices to quotes; leaving quotes entered that way goes
    // back to a fresh invoice window.
    if (last == kPkKeyAltQ || (kind == kDocQuote && switched)) {
      restart = true;
      kind = last == kPkKeyAltQ ? kDocQuote : kDocInvoice;
      switched = last == kPkKeyAltQ;
    }
  }
  return result;
}

DocParamBlock DocLaunchParse(const char* params) {
  TranKeyBlock launch{};
  TranKeyBlockParse(params, &launch);  // a bad pair keeps what came before it
  return launch;
}

int DocEntryRun(int kind, const char* params) { return DocEntrySession(kind, DocLaunchParse(params)); }
