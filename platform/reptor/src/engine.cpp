// The job entry point: packet checks, the page model and the queries.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "job.h"
#include "pdf.h"
#include "panelkit/busy.h"

using namespace rp;

namespace rpi {

namespace {

// Open refuses a 65th job while 64 stand in the map; ending or cancelling one frees its place.
constexpr int kMaxJobs = 64;

// The map owns the jobs, so erasing an entry destroys its Job. Being a function-local static, it
// is built at the first call and does not depend on the start-up order of other globals.
std::map<int32_t, std::unique_ptr<Job>>& Jobs() {
  static std::map<int32_t, std::unique_ptr<Job>> jobs;
  return jobs;
}
// Counts up and is not handed back, so the handle of an ended job does not come to mean the next
// one opened. Open takes a number after the spool has opened, so a refused open uses none up.
int32_t g_nextHandle = 1;
// One text for the whole engine, not one per job: it belongs to the latest VorReportEngine call,
// which clears it on entry.
std::string g_lastMessage;

// Stores the reason and yields the refusal code in one step, so a check can leave with "return
// Refuse(...)".
int32_t Refuse(const std::string& why) {
  g_lastMessage = why;
  return kRpRefused;
}

// Copies the bytes out instead of casting the pointer, because a packet may stand at an address
// that does not suit T's alignment. It reads sizeof(T) bytes unchecked, so the length word has to
// be compared before a full packet is read; the header alone is read first to get at that word.
template <typename T>
T Read(const void* packet) {
  T v;
  std::memcpy(&v, packet, sizeof v);
  return v;
}

// A NUL inside the field.
bool Terminated(const char* field, size_t width) { return std::memchr(field, 0, width) != nullptr; }
// Stops at the NUL or at the field's width, whichever comes first, then drops trailing blanks:
// "ARIAL  " gives "ARIAL", and a field of blanks gives an empty string. Leading blanks stay.
std::string FieldText(const char* field, size_t width) {
  size_t n = strnlen(field, width);
  std::string s(field, n);
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
// CheckFields and Command read the corners of a box through RpRulePacket. This stops the build if
// the two layouts drift apart.
static_assert(offsetof(RpRulePacket, columnFrom) == offsetof(RpBoxPacket, columnFrom) &&
              offsetof(RpRulePacket, lineTo) == offsetof(RpBoxPacket, lineTo));

// Font numbers index job.fonts directly in Command, so this check has to come before it.
bool FontOk(int f) { return f >= 0 && f < kRpFonts; }
bool ColumnOk(int c) { return c >= 0 && c <= kRpMaxColumn; }
bool LineOk(int l) { return l >= 0 && l <= kRpMaxLine; }
// Both text packets pass through here; the plain one carries its alignment in the field named
// code.
bool AlignOk(int a) { return a >= -6 && a <= -1; }

// The fixed length of each command and query; 0 for the two variable ones.
struct Shape {
  int16_t code;
  // Counts the whole packet, header included, and is compared with the packet's own length word.
  int16_t length;
  // Which operations take the code. kRpFontSelect has both flags: as a command it sets the current
  // font, as a query it returns it.
  bool command;
  bool query;
};
constexpr Shape kShapes[] = {
    {kRpTitle, 74, true, false},       {kRpMargins, 20, true, false},       {kRpCode5, 5, true, false},
    {kRpPageLayout, 22, true, false},  {kRpFont, 44, true, false},          {kRpState, kRpStateSize, false, true},
    {kRpDocumentBegin, 4, true, false}, {kRpText, 0, true, false},          {kRpRule, 22, true, false},
    {kRpBox, 26, true, false},         {kRpPicture, 276, true, false},      {kRpOverlay, 265, true, false},
    {kRpPlainText, 0, true, false},    {kRpCopies, 6, true, false},         {kRpSelParams, 345, true, false},
    {kRpWidthFont, 9, true, false},    {kRpFontSelect, 5, true, true},      {kRpBlockBegin, 8, true, false},
    {kRpBlockFont, 8, true, false},    {kRpBlockEnd, 6, true, false},       {kRpBlockHeight, 8, false, true},
    {kRpLineHeight, 6, false, true},   {kRpNewPage, 8, true, false},
};

// Null means the code is unknown, which VorReportEngine turns into a refusal. A new packet code
// needs a row in kShapes before its case in Command or Query can be reached.
const Shape* ShapeOf(int16_t code) {
  for (const Shape& s : kShapes)
    if (s.code == code) return &s;
  return nullptr;
}

// What the two text packets share, in their own places.
struct TextFields {
  // Both callers fill this by position in braces, so the order of the members must match theirs.
  int column, line, alignment, font, length;
};
// The order of the checks matters. The text length is bounded first, then header plus text must
// equal the length word, and so the NUL search at the end stays inside the packet's stated length.
// An empty result means accepted.
std::string CheckText(const void* p, int16_t length, size_t header, int max, const TextFields& t) {
  if (t.length < 0 || t.length > max) return "text too long";
  if (length != static_cast<int>(header) + t.length) return "length word does not match the text";
  if (!ColumnOk(t.column) || !LineOk(t.line)) return "column or line out of range";
  if (!AlignOk(t.alignment)) return "alignment code out of range";
  if (!FontOk(t.font)) return "font number out of range";
  // A negative length has been refused above, so the cast to size_t cannot turn it into a huge
  // count.
  if (std::memchr(static_cast<const char*>(p) + header, 0, static_cast<size_t>(t.length))) return "text holds a NUL";
  return {};
}

// The checks of a command or query beyond its code and length; empty when it
// may be used.
std::string CheckFields(const Job& job, const void* p, int32_t op, int16_t code, int16_t length) {
  // Command and Query use the values without testing ranges again, so a field that becomes an
  // index or a size must be checked here.
  switch (code) {
    case kRpTitle: {
      auto t = Read<RpTitlePacket>(p);
      if (!Terminated(t.product, sizeof t.product) || !Terminated(t.maker, sizeof t.maker)) return "title text not ended in its field";
      return {};
    }
    case kRpMargins: {
      auto m = Read<RpMarginsPacket>(p);
      for (int32_t v : m.margins)
        if (v < 0 || v > 10000) return "margin out of range";
      // A throwaway job with the same paper and orientation gives the page size in points. The job
      // itself stays unchanged if the margins are refused.
      Job probe;
      probe.paperCode = job.paperCode;
      probe.customLength = job.customLength;
      probe.customWidth = job.customWidth;
      probe.orientation = job.orientation;
      Geometry g = probe.Geo();
      // Margins are in hundredths of an inch, so 0.72 turns them into points: top 500 and bottom
      // 500 make 720.
      double h = (m.margins[kRpMarginTop] + m.margins[kRpMarginBottom]) * 0.72;
      double w = (m.margins[kRpMarginLeft] + m.margins[kRpMarginRight]) * 0.72;
      // At least 36 points, half an inch, must remain both ways. On a page 792 points high the top
      // and bottom margins together must stay below 756.
      if (h >= g.height - 36 || w >= g.width - 36) return "margins leave no room on the paper";
      return {};
    }
    case kRpPageLayout: {
      auto l = Read<RpPageLayoutPacket>(p);
      if (l.pitch < 5 || l.pitch > 30) return "pitch out of range";
      if (l.lineSpacing < 0 || l.lineSpacing > 72) return "line spacing out of range";
      return {};
    }
    case kRpFont: {
      auto f = Read<RpFontPacket>(p);
      if (!FontOk(f.font)) return "font number out of range";
      if (!Terminated(f.face, sizeof f.face)) return "face name not ended in its field";
      if (f.size < 1 || f.size > 144) return "font size out of range";
      if (f.colour < -1 || f.colour > 15) return "colour out of range";
      return {};
    }
    case kRpText: {
      auto t = Read<RpTextPacket>(p);
      if (t.width < 0 || t.width > kRpMaxColumn) return "width out of range";
      return CheckText(p, length, sizeof t, kRpTextMax, {t.column, t.line, t.alignment, t.font, t.textLength});
    }
    case kRpPlainText: {
      auto t = Read<RpPlainTextPacket>(p);
      return CheckText(p, length, sizeof t, kRpPlainTextMax, {t.column, t.line, t.code, t.font, t.textLength});
    }
    case kRpRule:
    case kRpBox: {
      auto r = Read<RpRulePacket>(p);  // the shorter of the two; both begin with the same four fields
      if (!ColumnOk(r.columnFrom) || !ColumnOk(r.columnTo) || !LineOk(r.lineFrom) || !LineOk(r.lineTo))
        return "column or line out of range";
      if (code == kRpRule) return r.lineValue < 0 || r.lineValue > 100 ? "line value out of range" : "";
      auto b = Read<RpBoxPacket>(p);
      return b.value < 0 || b.value > 100 ? "shade out of range" : "";
    }
    case kRpPicture: {
      auto pic = Read<RpPicturePacket>(p);
      if (!Terminated(pic.path, sizeof pic.path) || !pic.path[0]) return "picture path not ended in its field";
      if (!ColumnOk(pic.column) || !LineOk(pic.line)) return "column or line out of range";
      if (pic.height < 1 || pic.height > 200) return "picture height out of range";
      if (pic.widthCode < -6 || pic.widthCode > kRpMaxColumn) return "picture width out of range";
      return {};
    }
    case kRpOverlay: {
      auto o = Read<RpOverlayPacket>(p);
      if (!Terminated(o.path, sizeof o.path)) return "overlay path not ended in its field";
      // Only a page image: any other file would print the job without its form.
      int w = 0, h = 0;
      // The call's success is what counts; the width and height it gives are not used.
      if (!PngSize(o.path, &w, &h)) return "overlay is not a PNG page image";
      return {};
    }
    case kRpCopies: {
      auto c = Read<RpCopiesPacket>(p);
      if (c.copies < 1 || c.copies > kRpMaxCopies) return "copies out of range";
      return {};
    }
    case kRpWidthFont:
      return FontOk(Read<RpWidthFontPacket>(p).font) ? std::string() : "font number out of range";
    case kRpFontSelect:  // as a query the byte is the answer
      // The query ignores what the caller left in the font byte, since Query overwrites it.
      return op == kRpOpQuery || FontOk(Read<RpFontSelectPacket>(p).font) ? std::string() : "font number out of range";
    case kRpBlockBegin: {
      auto b = Read<RpBlockBeginPacket>(p);
      return LineOk(b.line) && FontOk(b.font) ? std::string() : "line or font out of range";
    }
    case kRpBlockFont: {
      auto b = Read<RpBlockFontPacket>(p);
      // Lines count from 1 here, because Command stores the font at index line - 1; a 0 would fall
      // before the start of the vector.
      return b.line >= 1 && LineOk(b.line) && FontOk(b.font) ? std::string() : "line or font out of range";
    }
    case kRpBlockEnd:
      return LineOk(Read<RpBlockEndPacket>(p).line) ? std::string() : "line out of range";
    case kRpBlockHeight:
      return LineOk(Read<RpBlockHeightPacket>(p).lines) ? std::string() : "line count out of range";
    default:
      return {};
  }
}

// ---- Blocks ------------------------------------------------------------------------

// Lines a block line takes: its font's line value, or a taller text's on it.
std::vector<int> BlockLineValues(const Job& job, int lines) {
  std::vector<int> values(static_cast<size_t>(std::max(lines, 0)), 1);
  int font = job.blockFonts.empty() ? job.currentFont : job.blockFonts[0];
  for (int k = 1; k <= lines; ++k) {
    if (k <= static_cast<int>(job.blockFonts.size()) && job.blockFonts[k - 1] >= 0) font = job.blockFonts[k - 1];
    values[k - 1] = job.LineValue(font);
  }
  for (const Item& it : job.blockItems) {
    int k = it.line - job.blockStart + 1;
    if (it.kind == ItemKind::kText && k >= 1 && k <= lines) values[k - 1] = std::max(values[k - 1], int(it.height));
  }
  return values;
}

// The highest line that has a font or an item, counted from 1 at blockStart. Items above the start
// give zero or less and do not count.
int BlockLines(const Job& job) {
  int lines = static_cast<int>(job.blockFonts.size());
  for (const Item& it : job.blockItems) lines = std::max({lines, it.line - job.blockStart + 1, it.line2 - job.blockStart + 1});
  return lines;
}

// Places the block's items at the lines their heights give and closes it.
void BlockClose(Job& job) {
  // PageFinish calls this whether or not a block is open, so a closed block has to be a quiet
  // no-op.
  if (!job.inBlock) return;
  std::vector<int> values = BlockLineValues(job, BlockLines(job));
  std::vector<int> top(values.size() + 1, 0);
  for (size_t k = 0; k < values.size(); ++k) top[k + 1] = top[k] + values[k];
  auto place = [&](int16_t line) -> int16_t {
    int k = line - job.blockStart;  // from 0
    // A line above the block's start is left where it is.
    if (k < 0 || k >= static_cast<int>(values.size())) return line;
    return static_cast<int16_t>(std::min(kRpMaxLine, job.blockStart + top[k]));
  };
  for (Item& it : job.blockItems) {
    it.line = place(it.line);
    // Rules and boxes are the kinds given a second line by Command, so their lower end must move
    // by the same table.
    if (it.kind == ItemKind::kRule || it.kind == ItemKind::kBox) it.line2 = place(it.line2);
    job.page.push_back(std::move(it));
  }
  job.blockItems.clear();
  job.blockFonts.clear();
  job.inBlock = false;
}

// Items of an open block are held back, as their final lines depend on fonts and texts that may
// still come. The page counts as touched at once, so ending the job writes it out even if the
// block was not closed.
void Place(Job& job, Item item) {
  job.pageTouched = true;
  if (job.inBlock) job.blockItems.push_back(std::move(item));
  else job.page.push_back(std::move(item));
}

// Closes the block first so that its held items reach the page before it goes to the spool. The
// page is emptied even when the append fails, and the spool's error becomes the last message. An
// untouched page is appended too, which is how a new page command leaves a blank one.
bool PageFinish(Job& job) {
  BlockClose(job);
  if (!job.overlay.empty()) {
    // The form goes in front of the page's other items. job.overlay is not cleared, so later pages
    // get it again until another overlay replaces it.
    Item form;
    form.kind = ItemKind::kOverlay;
    form.text = job.overlay;
    job.page.insert(job.page.begin(), std::move(form));
  }
  std::string error;
  bool ok = job.spool.Append(job.page, &error);
  job.page.clear();
  job.pageTouched = false;
  if (!ok) g_lastMessage = error;
  if (ok && PkBusyShown()) {
    int n = job.spool.Pages();
    PkBusyText((std::to_string(n) + (n == 1 ? " page" : " pages")).c_str());
  }
  return ok;
}

// ---- Commands ----------------------------------------------------------------------

int32_t Command(Job& job, const void* p, int16_t code) {
  // Works on a packet that CheckFields has accepted. Returns 0 when done and kRpRefused when the
  // job's state does not allow the command or the spool fails.
  switch (code) {
    case kRpMargins: {
      auto m = Read<RpMarginsPacket>(p);
      std::memcpy(job.margins, m.margins, sizeof job.margins);
      return 0;
    }
    case kRpPageLayout: {
      auto l = Read<RpPageLayoutPacket>(p);
      job.pitch = l.pitch;
      job.lineSpacing = l.lineSpacing;
      return 0;
    }
    case kRpFont: {
      auto f = Read<RpFontPacket>(p);
      // Changes the slot in place: later line heights follow the new size, while texts already
      // placed keep the height they were given.
      FontDef& d = job.fonts[f.font];
      d.face = FieldText(f.face, sizeof f.face);
      d.size = f.size;
      d.style = f.style;
      d.colour = f.colour;
      return 0;
    }
    case kRpText:
    case kRpPlainText: {
      Item it;
      it.kind = ItemKind::kText;
      size_t header;
      int len;
      if (code == kRpText) {
        auto t = Read<RpTextPacket>(p);
        it.column = t.column, it.line = t.line, it.align = t.alignment, it.font = t.font, it.width = t.width;
        header = sizeof t, len = t.textLength;
      } else {
        auto t = Read<RpPlainTextPacket>(p);
        it.column = t.column, it.line = t.line, it.align = t.code, it.font = t.font, it.width = 0;
        header = sizeof t, len = t.textLength;
      }
      it.text.assign(static_cast<const char*>(p) + header, static_cast<size_t>(len));
      // Trailing blanks go, but a text of nothing but blanks is still placed as an empty item. It
      // touches the page and counts as a line in an open block.
      size_t e = it.text.find_last_not_of(' ');
      it.text.resize(e == std::string::npos ? 0 : e + 1);
      // Fixed now from the font as it is at this moment; BlockLineValues later uses it to make
      // room for a text taller than its line's font.
      it.height = static_cast<int16_t>(job.LineValue(it.font));
      Place(job, std::move(it));
      return 0;
    }
    case kRpRule:
    case kRpBox: {
      auto r = Read<RpRulePacket>(p);  // the corners stand in the same places in both
      Item it;
      // The corners may come in either order: columns 40 and 5 become 5 to 40.
      it.column = std::min(r.columnFrom, r.columnTo), it.column2 = std::max(r.columnFrom, r.columnTo);
      it.line = std::min(r.lineFrom, r.lineTo), it.line2 = std::max(r.lineFrom, r.lineTo);
      if (code == kRpRule) {
        it.kind = ItemKind::kRule;
        // A zero fill byte stands for a dash, and below a line value of 0 is raised to 1.
        it.fill = r.fill ? r.fill : '-';
        it.height = std::max<int16_t>(1, r.lineValue);
      } else {
        auto b = Read<RpBoxPacket>(p);
        it.kind = ItemKind::kBox;
        it.style = b.style;
        it.value = b.value;
      }
      Place(job, std::move(it));
      return 0;
    }
    case kRpPicture: {
      auto pic = Read<RpPicturePacket>(p);
      Item it;
      it.kind = ItemKind::kPicture;
      it.text = FieldText(pic.path, sizeof pic.path);
      it.column = pic.column, it.line = pic.line, it.height = pic.height, it.width = pic.widthCode;
      it.value = pic.value;
      Place(job, std::move(it));
      return 0;
    }
    case kRpOverlay: {
      auto o = Read<RpOverlayPacket>(p);
      job.overlay = FieldText(o.path, sizeof o.path);
      // The overlay is not an item yet, since PageFinish adds it, so the page is marked by hand.
      // Otherwise a last page holding just the form would be dropped at the end of the job.
      job.pageTouched = true;
      return 0;
    }
    case kRpCopies:
      job.copies = Read<RpCopiesPacket>(p).copies;
      return 0;
    case kRpWidthFont:
      job.bodyFont = Read<RpWidthFontPacket>(p).font;
      return 0;
    case kRpFontSelect:
      job.currentFont = Read<RpFontSelectPacket>(p).font;
      return 0;
    case kRpBlockBegin: {
      if (job.inBlock) return Refuse("a block is open already (blocks do not nest)");
      auto b = Read<RpBlockBeginPacket>(p);
      job.inBlock = true;
      job.blockStart = b.line;
      job.blockFonts.assign(1, b.font);
      // This outlasts the block: closing it does not bring the earlier font back.
      job.currentFont = b.font;
      return 0;
    }
    case kRpBlockFont: {
      auto b = Read<RpBlockFontPacket>(p);
      if (!job.inBlock) return 0;  // the font comes with the next select
      if (static_cast<int>(job.blockFonts.size()) < b.line) job.blockFonts.resize(b.line, -1);
      job.blockFonts[b.line - 1] = b.font;
      return 0;
    }
    case kRpBlockEnd:
      if (!job.inBlock) return Refuse("no block is open");
      // The line in the packet is range-checked but plays no part here; the block's length comes
      // from its fonts and items.
      BlockClose(job);
      return 0;
    case kRpNewPage:
      return PageFinish(job) ? 0 : kRpRefused;
    default:  // title, code 5, document begin, selection parameters: nothing to keep
      return 0;
  }
}

// The answer is written back over the caller's packet, which therefore must be writable. The job
// is not changed.
int32_t Query(Job& job, void* p, int16_t code) {
  switch (code) {
    case kRpState: {
      // Starts from zeros and takes over the caller's header, so the code and length words survive
      // the copy back.
      RpStateRecord s{};
      s.h = Read<RpHeader>(p);
      Geometry g = job.Geo();
      // The record's counts are 16-bit, so they are capped before the cast instead of wrapping to
      // a wrong number.
      s.linesPerPage = static_cast<int16_t>(std::min(g.linesPerPage, int(kRpMaxLine)));
      s.pagesDone = static_cast<int16_t>(std::min(job.spool.Pages(), int(INT16_MAX)));
      for (int f = 0; f < kRpFonts; ++f) s.lineValue[f] = static_cast<int16_t>(job.LineValue(f));
      std::memcpy(p, &s, sizeof s);
      return 0;
    }
    case kRpFontSelect: {
      auto f = Read<RpFontSelectPacket>(p);
      f.font = static_cast<uint8_t>(job.currentFont);
      std::memcpy(p, &f, sizeof f);
      return 0;
    }
    case kRpBlockHeight: {
      if (!job.inBlock) return Refuse("no block is open");
      auto b = Read<RpBlockHeightPacket>(p);
      // Adds up the line values: lines of 1, 2 and 1 give 4. The block stays open, so a caller can
      // ask before deciding where it ends.
      int height = 0;
      for (int v : BlockLineValues(job, b.lines)) height += v;
      b.height = static_cast<int16_t>(std::min(height, int(kRpMaxLine)));
      std::memcpy(p, &b, sizeof b);
      return 0;
    }
    case kRpLineHeight: {
      auto l = Read<RpLineHeightPacket>(p);
      // Inside a block the caller steps line by line, because BlockClose spreads the lines by
      // height later. Returning the real height here would count it twice.
      l.height = static_cast<int16_t>(job.inBlock ? 1 : job.LineValue(job.currentFont));
      std::memcpy(p, &l, sizeof l);
      return 0;
    }
    default:
      return Refuse("not a query");
  }
}

// Gives the slots sizes before a font command arrives. Geo needs this, as it divides by a line
// height taken from the body font when no line spacing is set.
void DefaultFonts(Job& job) {
  TagRepSetup setup{};
  ReportSetupDefaults(&setup);
  for (int f = 0; f < kRpFonts; ++f) {
    const TagRepSetupFont& s = setup.fonts[f];
    job.fonts[f] = FontDef{FieldText(s.face, sizeof s.face), static_cast<int>(s.size), s.style, static_cast<int>(s.colour)};
  }
}

// Tests the code and length before reading the full packet. The new job belongs to a local
// unique_ptr until the last step, so a refusal on the way destroys it and leaves the map
// untouched.
int32_t Open(const void* p) {
  if (!p) return Refuse("no packet");
  auto h = Read<RpHeader>(p);
  if (h.code != kRpOpenCode) return Refuse("op 1 takes the open packet (code 0)");
  if (h.length != static_cast<int>(sizeof(RpOpenPacket))) return Refuse("open packet: wrong length word");
  auto o = Read<RpOpenPacket>(p);
  if (o.device != kRpDevicePreview && o.device != kRpDevicePrinter && o.device != kRpDeviceHtml &&
      o.device != kRpDeviceExport)
    return Refuse("unknown device");
  if (!Terminated(o.printer, sizeof o.printer) || !Terminated(o.programFolder, sizeof o.programFolder) ||
      !Terminated(o.exportPath, sizeof o.exportPath) || !Terminated(o.paperName, sizeof o.paperName) ||
      !Terminated(o.title, sizeof o.title))
    return Refuse("open packet: a text is not ended in its field");
  if (o.orientation > kRpLandscape) return Refuse("orientation out of range");
  // Custom sizes count 25400 to the inch, so the limits are 1 inch and 100 inches.
  if (o.paperCode == kRpPaperCustom &&
      (o.customLength < 254 * 100 || o.customLength > 254 * 10000 || o.customWidth < 254 * 100 ||
       o.customWidth > 254 * 10000))
    return Refuse("custom paper size out of range");
  auto job = std::make_unique<Job>();
  job->device = o.device;
  job->printer = FieldText(o.printer, sizeof o.printer);
  job->programFolder = FieldText(o.programFolder, sizeof o.programFolder);
  job->exportPath = FieldText(o.exportPath, sizeof o.exportPath);
  job->title = FieldText(o.title, sizeof o.title);
  job->paperCode = o.paperCode;
  job->customLength = o.customLength;
  job->customWidth = o.customWidth;
  job->orientation = o.orientation;
  // Tested on the trimmed text, so a path of blanks counts as missing.
  if ((o.device == kRpDeviceHtml || o.device == kRpDeviceExport) && job->exportPath.empty())
    return Refuse("an export needs its export path");
  if (Jobs().size() >= kMaxJobs) return Refuse("too many report jobs at once");
  DefaultFonts(*job);
  std::string error;
  if (!job->spool.Open(&error)) return Refuse(error);
  job->handle = g_nextHandle++;
  int32_t handle = job->handle;
  Jobs()[handle] = std::move(job);
  return handle;
}

}  // namespace

// For code that cannot see g_lastMessage, which is local to this file. The text lasts until the
// next VorReportEngine call clears it or something else is stored.
void SetLastMessage(const std::string& text) { g_lastMessage = text; }

// Gives the upright size in points, 72 to the inch: A4 comes to about 595.3 by 841.9, and a custom
// width of 254000 to 720. An unknown code, or a custom one without two positive sizes, falls
// through to 612 by 792.
void PaperSize(int code, int32_t customLength, int32_t customWidth, double* width, double* height) {
  const double mm = 72.0 / 25.4;
  switch (code) {
    case kRpPaperLegal: *width = 612, *height = 1008; return;
    case kRpPaperExecutive: *width = 522, *height = 756; return;
    case kRpPaperA4: *width = 210 * mm, *height = 297 * mm; return;
    case kRpPaperA5: *width = 148 * mm, *height = 210 * mm; return;
    case kRpPaperCustom:
      if (customLength > 0 && customWidth > 0) {
        *width = customWidth / 25400.0 * 72.0;
        *height = customLength / 25400.0 * 72.0;
        return;
      }
      break;
    default:
      break;
  }
  *width = 612, *height = 792;
}

// Worked out afresh at each call, so a change of margins, pitch or fonts shows at once. The paper
// is turned before the margins are applied, so left and top mean those of the turned page.
Geometry Job::Geo() const {
  Geometry g;
  PaperSize(paperCode, customLength, customWidth, &g.width, &g.height);
  if (orientation == kRpLandscape) std::swap(g.width, g.height);
  g.left = margins[kRpMarginLeft] * 0.72;
  g.right = margins[kRpMarginRight] * 0.72;
  g.top = margins[kRpMarginTop] * 0.72;
  g.bottom = margins[kRpMarginBottom] * 0.72;
  g.cell = 72.0 / pitch;
  // Line spacing is in lines per inch: 6 gives 12 points. At 0 the body font decides, and size 10
  // gives 12 points as well.
  g.pitchLine = lineSpacing > 0 ? 72.0 / lineSpacing : fonts[bodyFont].size * 1.2;
  // With 720 points between the margins and 12-point lines this is 60. The small addition keeps a
  // quotient that falls a hair short of 60 from being cut to 59, and a page has at least one line.
  g.linesPerPage = std::max(1, static_cast<int>(std::floor((g.height - g.top - g.bottom) / g.pitchLine + 1e-6)));
  return g;
}

// How many grid lines a font needs, rounded up: size 18 on 12-point lines is 1.5 and takes 2. The
// small subtraction keeps an exact fit from being rounded up by floating-point error. An unknown
// font number counts as one line.
int Job::LineValue(int font) const {
  if (font < 0 || font >= kRpFonts) return 1;
  double lines = fonts[font].size / Geo().pitchLine;
  return std::max(1, static_cast<int>(std::ceil(lines - 1e-6)));
}

}  // namespace rpi

using namespace rpi;

int32_t VorReportEngine(int32_t handle, int32_t op, void* packet) {
  g_lastMessage.clear();
  // Comes before the handle lookup, because there is no job yet and the handle passed in is
  // ignored.
  if (op == kRpOpOpen) return Open(packet);
  auto it = Jobs().find(handle);
  if (it == Jobs().end()) return Refuse("the report job is not open");
  Job& job = *it->second;
  if (op == kRpOpCancel) {
    // Destroys the job without EndJob, so job and it must not be used after this.
    Jobs().erase(it);
    return kRpEndCancelled;
  }
  if (op == kRpOpEnd) {
    // Writes out the page still being filled. A job with no pages gets an empty one, while one
    // that ended on a new page command gets no extra blank.
    if (job.pageTouched || job.spool.Pages() == 0) PageFinish(job);
    int32_t rc = EndJob(job);
    // Kept across the erase, so the caller reads what EndJob left even if destroying the job
    // changes the message.
    std::string message = g_lastMessage;
    Jobs().erase(it);
    g_lastMessage = message;
    return rc;
  }
  if (op != kRpOpCommand && op != kRpOpQuery) return Refuse("unknown operation");
  if (!packet) return Refuse("no packet");
  auto h = Read<RpHeader>(packet);
  const Shape* shape = ShapeOf(h.code);
  if (!shape) return Refuse("unknown packet code " + std::to_string(h.code));
  if (op == kRpOpCommand ? !shape->command : !shape->query)
    return Refuse("packet code " + std::to_string(h.code) + " is not taken by this operation");
  // Fixed packets must match exactly; the two text packets need just a minimum here, and CheckText
  // later compares the length word with the text.
  if (shape->length ? h.length != shape->length : h.length < (h.code == kRpText ? 356 : 13))
    return Refuse("packet code " + std::to_string(h.code) + ": wrong length word");
  std::string why = CheckFields(job, packet, op, h.code, h.length);
  if (!why.empty()) return Refuse("packet code " + std::to_string(h.code) + ": " + why);
  return op == kRpOpCommand ? Command(job, packet, h.code) : Query(job, packet, h.code);
}

// Points into g_lastMessage, so the caller must use or copy the text before the next engine call.
// It is empty when that call had nothing to report.
const char* VorReportLastMessage() { return g_lastMessage.c_str(); }
