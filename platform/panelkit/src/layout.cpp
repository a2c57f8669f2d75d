// Screen resources: the source parser, the writer of the resource files and
// the run-time's reader with its cache.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "internal.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/resources.h"

namespace {

// The cast matters: toupper is undefined for negative values, which a plain char can hold for
// bytes above 127. The result serves as a lookup key, so Main and MAIN meet in one entry.
std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// quoted is set when some part of the word stood in quotes: choices="No,Yes" gives the text
// choices=No,Yes with quoted true. An empty pair of quotes still makes a token, with empty text.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a source line into words and quoted texts. false on a bad quote.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A # opens a comment where a word could begin; inside a word, as in a#b, or inside quotes it
    // is ordinary text.
    if (c == '#' ) break;
    Token t;
    // A word may carry a quoted value: choices="No,Yes".
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char q = line[i++];
          if (q == '"') {
            closed = true;
            break;
          }
          if (q == '\\' && i < line.size()) {
            char e = line[i++];
            // \x takes two hex digits: \x41 gives A, while \x4G falls through to the unknown
            // escape error. The test on i + 1 keeps both digits inside the line.
            if (e == 'x' && i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) &&
                std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
              t.text += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
              i += 2;
            } else if (e == '"' || e == '\\') {
              t.text += e;
            } else {
              *why = std::string("unknown escape \\") + e;
              return false;
            }
            continue;
          }
          t.text += q;
        }
        if (!closed) {
          *why = "a quoted text is not closed";
          return false;
        }
      } else {
        t.text += line[i++];
      }
    }
    out->push_back(t);
  }
  return true;
}

// Takes an unquoted decimal with an optional leading minus; a plus sign, a lone minus or a stray
// letter is refused. *v is written only on success, so a default set by the caller survives a
// failure.
bool Number(const Token& t, int lo, int hi, int* v) {
  if (t.quoted || t.text.empty()) return false;
  size_t i = t.text[0] == '-' ? 1 : 0;
  if (i == t.text.size()) return false;
  for (size_t k = i; k < t.text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t.text[k]))) return false;
  // For too many digits strtol returns the largest or smallest long, which the range test refuses,
  // so an overlong number cannot wrap into the range.
  long n = std::strtol(t.text.c_str(), nullptr, 10);
  if (n < lo || n > hi) return false;
  *v = static_cast<int>(n);
  return true;
}

// 31 characters leave room for the terminating zero in the 32-byte name part of the resource key
// (see CreateResourceFile).
bool GoodName(const std::string& n) {
  if (n.empty() || n.size() > 31) return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

// The inverse of the quoted part of Tokenize: what it writes is read back byte for byte. A newline
// becomes \x0A, so a text with line breaks still fills a single source line.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

// A state machine over lines: at top level a word either opens a block or gives a complete text or
// name entry; inside a block, lines collect in locals until 'end' moves them into *res. Entries
// stored before an error stay in *res. PkLayoutGet and PkFieldTableSetup run stored resources
// through it too, passing the resource name as file so that errors point into that resource.
bool PkScreenSourceParse(const std::string& text, const std::string& file, PkScreenResources* res,
                         std::string* error) {
  enum { kTop, kScreen, kFields, kList } state = kTop;
  PkLayout layout;
  int defNumber = 0, listNumber = 0;
  std::vector<PkFieldDef> defs;
  std::vector<std::string> items;
  int lineNo = 0, blockLine = 0;
  size_t start = 0;
  // Captures lineNo by reference, so the message carries the line being read at the time of the
  // call. It returns false so that callers can return its result directly.
  auto fail = [&](const std::string& why) {
    if (error) *error = file + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  // With <= a text that ends in a newline gives one more, empty line, which ends the loop below. A
  // last line without a newline is still read: end becomes text.size() and start moves past it.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::vector<Token> t;
    std::string why;
    if (!Tokenize(line, &t, &why)) return fail(why);
    if (t.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // A quoted first token never counts as a keyword, so a list may hold the entry "end" without
    // closing itself.
    const std::string word = t[0].quoted ? std::string() : t[0].text;
    if (state == kTop) {
      if (word == "screen") {
        int help = 0;
        // The help setting is taken off the end first, so the size checks below see just the name
        // and the title. A quoted title such as "help=3" is left alone and stays a title.
        if (t.size() > 2 && !t.back().quoted && t.back().text.rfind("help=", 0) == 0) {
          if (!Number(Token{t.back().text.substr(5), false}, 1, 32767, &help)) return fail("bad value for help");
          t.pop_back();
        }
        if (t.size() < 2 || t.size() > 3 || !GoodName(t[1].text))
          return fail("expected: screen NAME [\"title\"] [help=N]");
        if (res->layouts.count(Upper(t[1].text))) return fail("screen " + t[1].text + " is defined twice");
        // Starts from an empty layout; otherwise the boxes, texts or title of the screen before
        // would carry over into this one.
        layout = PkLayout{};
        layout.name = t[1].text;
        layout.help = help;
        if (t.size() == 3) layout.title = t[2].text;
        state = kScreen;
        blockLine = lineNo;
      } else if (word == "fields") {
        if (t.size() != 2 || !Number(t[1], 1, 32767, &defNumber)) return fail("expected: fields NUMBER");
        if (res->fieldDefs.count(defNumber)) return fail("fields " + t[1].text + " is defined twice");
        defs.clear();
        state = kFields;
        blockLine = lineNo;
      } else if (word == "list") {
        if (t.size() != 2 || !Number(t[1], 1, 32767, &listNumber)) return fail("expected: list NUMBER");
        if (res->lists.count(listNumber)) return fail("list " + t[1].text + " is defined twice");
        items.clear();
        state = kList;
        blockLine = lineNo;
      } else if (word == "text") {
        int n;
        if (t.size() != 3 || !Number(t[1], 1, 32767, &n) || !t[2].quoted) return fail("expected: text NUMBER \"text\"");
        // The length is counted after Tokenize has resolved the escapes, so \x41 counts as one
        // character.
        if (t[2].text.size() > kPkTextMaxChars) return fail("text " + t[1].text + " is longer than 64 characters");
        if (res->texts.count(n)) return fail("text " + t[1].text + " is defined twice");
        res->texts[n] = t[2].text;
      } else if (word == "name") {
        if (t.size() != 3 || !GoodName(t[1].text) || !t[2].quoted) return fail("expected: name NAME \"text\"");
        if (res->named.count(Upper(t[1].text))) return fail("name " + t[1].text + " is defined twice");
        res->named[Upper(t[1].text)] = t[2].text;
      } else {
        return fail("unknown word '" + t[0].text + "'");
      }
      continue;
    }
    // Tested ahead of the rules for each block, so an unquoted end closes a screen, a field table
    // and a list alike.
    if (word == "end") {
      if (t.size() != 1) return fail("nothing may follow 'end'");
      // The key is in upper case for lookups, while layout.name keeps the spelling of the source,
      // which PkLayoutSource writes out again.
      if (state == kScreen) res->layouts[Upper(layout.name)] = layout;
      if (state == kFields) {
        // A field table needs at least one field; a list, in contrast, may be empty and is then
        // stored with no entries.
        if (defs.empty()) return fail("fields " + std::to_string(defNumber) + " has no field");
        res->fieldDefs[defNumber] = defs;
      }
      if (state == kList) res->lists[listNumber] = items;
      state = kTop;
      continue;
    }
    if (state == kScreen) {
      if (word == "text") {
        PkLayoutText lt;
        if (t.size() != 4 || !Number(t[1], 0, 24, &lt.row) || !Number(t[2], 0, 79, &lt.col) || !t[3].quoted)
          return fail("expected: text ROW COLUMN \"text\"");
        lt.text = t[3].text;
        layout.texts.push_back(lt);
      } else if (word == "box") {
        PkLayoutBox b;
        // Bottom must lie below top and right beyond left, so the four corners that LayoutDraw
        // writes are distinct cells.
        if (t.size() < 5 || t.size() > 6 || !Number(t[1], 0, 24, &b.top) || !Number(t[2], 0, 79, &b.left) ||
            !Number(t[3], 0, 24, &b.bottom) || !Number(t[4], 0, 79, &b.right) || b.bottom <= b.top ||
            b.right <= b.left)
          return fail("expected: box TOP LEFT BOTTOM RIGHT [single|double]");
        if (t.size() == 6) {
          if (t[5].text == "single") b.kind = 1;
          else if (t[5].text == "double") b.kind = 2;
          else return fail("a box is single or double");
        }
        layout.boxes.push_back(b);
      } else if (word == "field") {
        PkLayoutField f;
        if (t.size() != 4 || !Number(t[1], 1, 255, &f.number) || !Number(t[2], 0, 24, &f.row) ||
            !Number(t[3], 0, 79, &f.col))
          return fail("expected: field NUMBER ROW COLUMN");
        layout.fields.push_back(f);
      } else if (word == "column") {
        PkLayoutColumn c;
        if (t.size() != 5 || !Number(t[1], 1, 255, &c.number) || !Number(t[2], 0, 24, &c.row) ||
            !Number(t[3], 0, 79, &c.col) || !Number(t[4], 1, 80, &c.width))
          return fail("expected: column NUMBER ROW COLUMN WIDTH");
        layout.columns.push_back(c);
      } else {
        return fail("unknown word '" + t[0].text + "' in screen " + layout.name);
      }
      continue;
    }
    if (state == kFields) {
      PkFieldDef d;
      // The limits follow the table that PkFieldTableSetup fills: number, row and column are cast
      // to 8 bits there, help and options to 16 bits, so values accepted here survive the casts.
      if (word != "field" || t.size() < 5 || !Number(t[1], 1, 255, &d.number) || !Number(t[2], 0, 255, &d.row) ||
          !Number(t[3], 0, 255, &d.col) || !t[4].quoted || t[4].text.size() > 15)
        return fail("expected: field NUMBER ROW COLUMN \"picture\" [help=N] [options=N] [mode=N] [choices=\"a,b\"]");
      d.format = t[4].text;
      for (size_t i = 5; i < t.size(); ++i) {
        size_t eq = t[i].text.find('=');
        // The first = splits the setting: help=12 gives the key help and the value 12. Later ones
        // belong to the value, so choices="a=b,c" keeps a=b,c whole.
        std::string key = t[i].text.substr(0, eq == std::string::npos ? t[i].text.size() : eq);
        if (eq == std::string::npos) {
          // key="value" splits as one token whose text lost its quotes.
          return fail("expected key=value, found '" + t[i].text + "'");
        }
        // Marked as unquoted because Number refuses quoted tokens; help="12" is therefore read
        // just like help=12.
        Token value{t[i].text.substr(eq + 1), false};
        if (key == "choices") {
          d.choices = value.text;
          continue;
        }
        // Picks the member to fill, so one Number call serves all three numeric settings; null
        // means the key is unknown.
        int* slot = key == "help" ? &d.help : key == "options" ? &d.options : key == "mode" ? &d.mode : nullptr;
        if (!slot) return fail("unknown field setting '" + key + "'");
        if (!Number(value, key == "mode" ? 0 : -32768, key == "mode" ? 2 : 32767, slot))
          return fail("bad value for " + key);
      }
      for (const auto& o : defs)
        if (o.number == d.number) return fail("field " + t[1].text + " is defined twice");
      defs.push_back(d);
      continue;
    }
    // A list's entries.
    if (t.size() != 1 || !t[0].quoted) return fail("a list entry is one quoted text");
    items.push_back(t[0].text);
    if (end == text.size()) break;
  }
  // The text ended inside a block. The line number goes back to the opening line, which helps more
  // in the message than the end of the file.
  if (state != kTop) {
    lineNo = blockLine;
    return fail("the block opened here has no 'end'");
  }
  return true;
}

// Writes a layout in the form PkScreenSourceParse reads, which is also how it is stored in the
// resource file. Boxes, texts, fields and columns come out grouped by kind; the order within a
// kind is kept, but not how the kinds were mixed in the source. A new layout member has to be
// added both here and in the parser, or it is lost on the way through the file.
std::string PkLayoutSource(const PkLayout& layout) {
  std::string s = "screen " + layout.name;
  if (!layout.title.empty()) s += " " + Quote(layout.title);
  if (layout.help > 0) s += " help=" + std::to_string(layout.help);
  s += "\n";
  for (const auto& b : layout.boxes)
    s += "box " + std::to_string(b.top) + " " + std::to_string(b.left) + " " + std::to_string(b.bottom) + " " +
         std::to_string(b.right) + (b.kind == 2 ? " double\n" : " single\n");
  for (const auto& t : layout.texts)
    s += "text " + std::to_string(t.row) + " " + std::to_string(t.col) + " " + Quote(t.text) + "\n";
  for (const auto& f : layout.fields)
    s += "field " + std::to_string(f.number) + " " + std::to_string(f.row) + " " + std::to_string(f.col) + "\n";
  for (const auto& c : layout.columns)
    s += "column " + std::to_string(c.number) + " " + std::to_string(c.row) + " " + std::to_string(c.col) + " " +
         std::to_string(c.width) + "\n";
  return s + "end\n";
}

// The counterpart of PkLayoutSource for a field table. The numeric settings are written even when
// zero, so reading back does not depend on defaults. The quoted choices follow the = without a
// blank because Tokenize must see one word.
static std::string FieldDefSource(int number, const std::vector<PkFieldDef>& defs) {
  std::string s = "fields " + std::to_string(number) + "\n";
  for (const auto& d : defs) {
    s += "field " + std::to_string(d.number) + " " + std::to_string(d.row) + " " + std::to_string(d.col) + " " +
         Quote(d.format) + " help=" + std::to_string(d.help) + " options=" + std::to_string(d.options) +
         " mode=" + std::to_string(d.mode);
    if (!d.choices.empty()) s += " choices=" + Quote(d.choices);
    s += "\n";
  }
  return s + "end\n";
}

// ---- Files -------------------------------------------------------------------------

namespace {

// Defines one key of two segments: the name, bytes 1 to 32, compared without regard to case, then
// the 16-bit chunk number in bytes 33 and 34. Positions count from 1. kKeySegmented on the first
// part joins the second to it, which is why keyCount is 1 with two entries in keys. The positions
// must follow the layout of PkResourceRecord.
int CreateResourceFile(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(PkResourceRecord);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec keys[2]{};
  keys[0].position = 1;
  keys[0].length = 32;
  keys[0].flags = nx::kKeySegmented | nx::kKeyExtendedType | nx::kKeyCaseInsensitive;
  keys[0].type = nx::kTypeZString;
  keys[1].position = 33;
  keys[1].length = 2;
  keys[1].flags = nx::kKeyExtendedType;
  keys[1].type = nx::kTypeInteger;
  return NxCreate(path.c_str(), &spec, keys, sizeof keys, 1);
}

// Creates one resource file and splits each text over as many records as it needs, numbered from
// chunk 0. A text two and a half times the size of r.text becomes chunks 0, 1 and 2, the last one
// half full. Returns 0 or the status of the step that failed.
int WriteFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              std::string* error) {
  int rc = CreateResourceFile(path);
  if (rc) {
    if (error) *error = "cannot create " + path + " (status " + std::to_string(rc) + ")";
    return rc;
  }
  int16_t h = 0;
  rc = NxOpen(&h, path.c_str(), nx::kModeNormal);
  if (rc) {
    if (error) *error = "cannot open " + path + " (status " + std::to_string(rc) + ")";
    return rc;
  }
  NxBegin();
  for (const auto& [name, text] : entries) {
    size_t off = 0;
    int16_t chunk = 0;
    // The body runs at least once, so an empty text still gets one record of length 0 and is later
    // found as present but empty, not as missing.
    do {
      PkResourceRecord r{};
      std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
      r.chunk = chunk++;
      size_t n = std::min(text.size() - off, sizeof r.text);
      std::memcpy(r.text, text.data() + off, n);
      // The length is stored because the chunk is raw bytes: a full one has no terminating zero.
      r.length = static_cast<int16_t>(n);
      off += n;
      char key[64];
      rc = NxWrite(nx::kOpInsert, h, key, &r, sizeof r);
      if (rc) {
        NxAbort();
        NxClose(h);
        if (error) *error = "cannot write " + name + " into " + path + " (status " + std::to_string(rc) + ")";
        return rc;
      }
    } while (off < text.size());
  }
  rc = NxEnd();
  NxClose(h);
  if (rc && error) *error = "cannot finish " + path + " (status " + std::to_string(rc) + ")";
  return rc;
}

// Adds a slash only where one is needed: res and res/ both give res/NAME. An empty folder gives
// the bare name, which is relative to the working directory.
std::string Join(const std::string& folder, const char* name) {
  std::string p = folder;
  if (!p.empty() && p.back() != '/') p += '/';
  return p + name;
}

}  // namespace

// Turns the five kinds of resource into name and text pairs, then writes one file per kind.
// Numbered resources use their decimal number as name, so fields 12 is stored under "12". It stops
// at the first file that fails and returns its status; the files before it are already written.
int PkScreenResourcesWrite(const PkScreenResources& res, const char* folder, std::string* error) {
  std::string dir = folder ? folder : "";
  std::vector<std::pair<std::string, std::string>> layouts, defs, texts, lists, named;
  for (const auto& [k, l] : res.layouts) layouts.push_back({l.name, PkLayoutSource(l)});
  for (const auto& [n, d] : res.fieldDefs) defs.push_back({std::to_string(n), FieldDefSource(n, d)});
  for (const auto& [n, t] : res.texts) texts.push_back({std::to_string(n), t});
  for (const auto& [n, items] : res.lists) {
    std::string s;
    // A newline closes each entry, so No and Yes become "No\nYes\n" and ListOf can split them
    // again. An empty entry is kept as a lone newline.
    for (const auto& i : items) s += i + "\n";
    lists.push_back({std::to_string(n), s});
  }
  for (const auto& [k, t] : res.named) named.push_back({k, t});
  const std::pair<const char*, const std::vector<std::pair<std::string, std::string>>*> files[] = {
      {kPkLayoutFile, &layouts}, {kPkFieldDefFile, &defs}, {kPkTextFile, &texts},
      {kPkTextListFile, &lists}, {kPkNamedTextFile, &named}};
  for (const auto& [name, entries] : files)
    if (int rc = WriteFile(Join(dir, name), *entries, error)) return rc;
  // Drops what was cached from the files before, so the next lookup reads the new contents.
  PkScreenResourcesReset();
  return 0;
}

// ---- Reading ---------------------------------------------------------------------------

namespace {

// The maps read, found, layouts and lists mirror the files in folder and are dropped together by
// Forget. The resources in added are looked up first and hide entries of the same name or number
// in the files.
struct Cache {
  std::string folder;
  PkScreenResources added;  // given by the program
  std::map<std::string, std::string> read[5];  // per file: upper name -> text ("" = missing)
  std::map<std::string, bool> found[5];
  std::map<std::string, PkLayout> layouts;    // parsed once: the row editor asks at every row
  std::map<int, std::vector<std::string>> lists;  // text lists split once: read entry by entry
  std::deque<std::string> choiceTexts;        // choice lists handed out in field tables
};

Cache& C() {
  static Cache c;
  return c;
}

// The position is the number passed to ReadResource as which, and it also indexes read and found:
// 0 layouts, 1 field tables, 2 texts, 3 lists, 4 named texts. Reordering this table means changing
// those calls.
const char* kFiles[5] = {kPkLayoutFile, kPkFieldDefFile, kPkTextFile, kPkTextListFile, kPkNamedTextFile};

// Leaves added alone, since it does not come from the files, and choiceTexts too, because field
// tables already handed out point into it.
void Forget(Cache& c) {
  for (auto& m : c.read) m.clear();
  for (auto& m : c.found) m.clear();
  c.layouts.clear();
  c.lists.clear();
}

// The cache, emptied when the program has moved to other resource files.
Cache& Current() {
  Cache& c = C();
  std::string folder = PkResourceFolder();
  // Compared on each lookup, so a PkResourceFolderSet call takes effect at the next lookup without
  // having to tell this cache.
  if (folder != c.folder) {
    Forget(c);
    c.folder = folder;
  }
  return c;
}

// The text of resource `name` in file `which`; false when it is not there.
bool ReadResource(int which, const std::string& name, std::string* text) {
  Cache& c = Current();
  const std::string& folder = c.folder;
  std::string key = Upper(name);
  auto it = c.found[which].find(key);
  // A remembered miss is answered here as well, without opening the file again. *text is left
  // untouched in that case.
  if (it != c.found[which].end()) {
    if (it->second) *text = c.read[which][key];
    return it->second;
  }
  std::string path = Join(folder, kFiles[which]);
  int16_t h = 0;
  bool ok = false;
  std::string out;
  if (NxOpen(&h, path.c_str(), nx::kModeReadOnly) == 0) {
    PkResourceRecord r{};
    char kb[64] = {};
    // Builds the search key as the file defines it: up to 32 bytes of name, padded with zeros,
    // then chunk 0 as a 16-bit number. The terminator that snprintf may put at byte 32 is
    // overwritten by the chunk.
    std::snprintf(kb, 33, "%s", name.c_str());
    int16_t chunk = 0;
    std::memcpy(kb + 32, &chunk, 2);
    int rc = NxRead(nx::kOpGetEqual, h, kb, &r, sizeof r);
    // Chunks of one name lie next to each other in key order, so reading on until the name changes
    // collects them in sequence. The comparison ignores case, as the key does.
    while (rc == 0 && strncasecmp(r.name, name.c_str(), 32) == 0) {
      ok = true;
      // The clamp keeps a bad length in a record from reading outside r.text.
      out.append(r.text, std::clamp<int>(r.length, 0, sizeof r.text));
      rc = NxRead(nx::kOpGetNext, h, kb, &r, sizeof r);
    }
    NxClose(h);
  }
  // A file that cannot be opened is recorded as a miss too, and stays one until the folder changes
  // or PkScreenResourcesReset is called.
  c.found[which][key] = ok;
  if (ok) {
    c.read[which][key] = out;
    *text = out;
  }
  return ok;
}

}  // namespace

// Merges into what was added before; an entry with the same key replaces the earlier one. Layouts
// and named texts must be keyed in upper case, as PkScreenSourceParse does, because the lookups
// search for the upper-case name.
void PkScreenResourcesAdd(const PkScreenResources& res) {
  PkScreenResources& a = C().added;
  for (const auto& [k, v] : res.layouts) a.layouts[k] = v;
  for (const auto& [k, v] : res.fieldDefs) a.fieldDefs[k] = v;
  for (const auto& [k, v] : res.texts) a.texts[k] = v;
  for (const auto& [k, v] : res.lists) a.lists[k] = v;
  for (const auto& [k, v] : res.named) a.named[k] = v;
}

void PkScreenResourcesReset() { Forget(C()); }

// Looks in three places in turn: resources the program added, layouts already parsed, then the
// file. On failure the reason goes to PkLastErrorSet.
bool PkLayoutGet(const char* name, PkLayout* out) {
  std::string n = name ? name : "";
  auto it = C().added.layouts.find(Upper(n));
  if (it != C().added.layouts.end()) {
    *out = it->second;
    return true;
  }
  // Current must run before c.layouts is searched; it empties the map after a change of folder, so
  // a layout from the old folder is not returned.
  Cache& c = Current();
  auto parsed = c.layouts.find(Upper(n));
  if (parsed != c.layouts.end()) {
    *out = parsed->second;
    return true;
  }
  std::string text;
  PkScreenResources res;
  std::string err;
  if (!ReadResource(0, n, &text)) {
    PkLastErrorSet("screen layout " + n + " is missing from " + Join(PkResourceFolder(), kPkLayoutFile));
    return false;
  }
  // A stored text has to hold exactly one screen. Text that parses but contains none, or several,
  // is refused as well.
  if (!PkScreenSourceParse(text, n, &res, &err) || res.layouts.size() != 1) {
    PkLastErrorSet("screen layout " + n + " cannot be read: " + err);
    return false;
  }
  *out = res.layouts.begin()->second;
  c.layouts[Upper(n)] = *out;
  return true;
}

// Returns 0, or -1 when the text is missing, with out then set to an empty string. A longer text
// is cut to size - 1 characters; out may be null to ask just whether the text exists.
int PkResourceTextGet(const char* name, char* out, int size) {
  std::string n = name ? name : "";
  std::string text;
  auto it = C().added.named.find(Upper(n));
  if (it != C().added.named.end()) {
    text = it->second;
  } else if (!ReadResource(4, n, &text)) {
    PkLastErrorSet("text " + n + " is missing from " + Join(PkResourceFolder(), kPkNamedTextFile));
    if (out && size > 0) out[0] = 0;
    return -1;
  }
  if (out && size > 0) std::snprintf(out, size, "%s", text.c_str());
  return 0;
}

int PkTextGet(int number, char* out, int size) {
  std::string text;
  auto it = C().added.texts.find(number);
  if (it != C().added.texts.end()) {
    text = it->second;
  } else if (!ReadResource(2, std::to_string(number), &text)) {
    PkLastErrorSet("text " + std::to_string(number) + " is missing from " + Join(PkResourceFolder(), kPkTextFile));
    if (out && size > 0) out[0] = 0;
    return -1;
  }
  // The parser's limit is applied again, since texts added by the program need not have come
  // through the parser.
  if (out && size > 0) std::snprintf(out, size, "%s", text.substr(0, kPkTextMaxChars).c_str());
  return 0;
}

// The entries of a text list; null when it is missing. Valid until the
// resources change.
static const std::vector<std::string>* ListOf(int list) {
  auto it = C().added.lists.find(list);
  if (it != C().added.lists.end()) return &it->second;
  Cache& c = Current();
  if (auto at = c.lists.find(list); at != c.lists.end()) return &at->second;
  std::string text;
  if (!ReadResource(3, std::to_string(list), &text)) {
    PkLastErrorSet("text list " + std::to_string(list) + " is missing from " +
                   Join(PkResourceFolder(), kPkTextListFile));
    return nullptr;
  }
  // Creating the entry here caches the split list, including an empty one. Map nodes do not move
  // when others are added, so the pointer returned outlives later lookups.
  std::vector<std::string>& items = c.lists[list];
  size_t s = 0;
  // The newline after the last entry does not produce an extra one: "No\nYes\n" has 7 bytes, s
  // goes 0, 3, 7, and the loop ends with two entries.
  while (s < text.size()) {
    size_t e = text.find('\n', s);
    if (e == std::string::npos) e = text.size();
    items.push_back(text.substr(s, e - s));
    s = e + 1;
  }
  return &items;
}

// index counts from 1. out is emptied before the lookup, so it holds an empty string whenever -1
// is returned.
int PkTextListGet(int list, int index, char* out, int size) {
  if (out && size > 0) out[0] = 0;
  const std::vector<std::string>* items = ListOf(list);
  if (!items) return -1;
  if (index < 1 || index > static_cast<int>(items->size())) {
    PkLastErrorSet("text list " + std::to_string(list) + " has no entry " + std::to_string(index));
    return -1;
  }
  if (out && size > 0) std::snprintf(out, size, "%s", (*items)[size_t(index - 1)].c_str());
  return 0;
}

// 0 means the list exists but is empty; -1 means it is missing.
int PkTextListCount(int list) {
  const std::vector<std::string>* items = ListOf(list);
  return items ? static_cast<int>(items->size()) : -1;
}

// Fills the caller's buffer from a field table, taken from the added resources or parsed from the
// file. Returns 0, -1 when the definition is missing or unreadable, or -2 when the buffer is null
// or too small; *count is 0 in both failures. Unlike layouts, the parsed form is not kept, so the
// stored text is parsed again on each call.
int PkFieldTableSetup(FieldTableEntry* buffer, int definition, int bytes, int* count) {
  if (count) *count = 0;
  std::vector<PkFieldDef> defs;
  auto it = C().added.fieldDefs.find(definition);
  if (it != C().added.fieldDefs.end()) {
    defs = it->second;
  } else {
    std::string text, err;
    PkScreenResources res;
    if (!ReadResource(1, std::to_string(definition), &text)) {
      PkLastErrorSet("field definition " + std::to_string(definition) + " is missing from " +
                     Join(PkResourceFolder(), kPkFieldDefFile));
      return -1;
    }
    if (!PkScreenSourceParse(text, std::to_string(definition), &res, &err) || res.fieldDefs.size() != 1) {
      PkLastErrorSet("field definition " + std::to_string(definition) + " cannot be read: " + err);
      return -1;
    }
    defs = res.fieldDefs.begin()->second;
  }
  int room = bytes / static_cast<int>(sizeof(FieldTableEntry));
  // One entry more than there are fields is required: 3 fields need room for 4. The memset leaves
  // the extra one all zero, and since field numbers start at 1, a number of 0 marks the end.
  if (!buffer || room < static_cast<int>(defs.size()) + 1) return -2;
  std::memset(buffer, 0, sizeof(FieldTableEntry) * (defs.size() + 1));
  for (size_t i = 0; i < defs.size(); ++i) {
    FieldTableEntry& e = buffer[i];
    const PkFieldDef& d = defs[i];
    e.number = static_cast<uint8_t>(d.number);
    e.row = static_cast<uint8_t>(d.row);
    e.column = static_cast<uint8_t>(d.col);
    std::snprintf(e.format, sizeof e.format, "%s", d.format.c_str());
    if (!d.choices.empty()) {
      // The table holds a bare pointer, so the string has to live on somewhere. A deque does not
      // move its elements on push_back; in a vector, growth could move short strings and leave
      // earlier tables with dangling pointers.
      C().choiceTexts.push_back(std::string("\x01") + d.choices);
      e.choices = C().choiceTexts.back().c_str();
    }
    e.help = static_cast<int16_t>(d.help);
    e.options = static_cast<int16_t>(d.options);
    e.mode = static_cast<uint8_t>(d.mode);
  }
  if (count) *count = static_cast<int>(defs.size());
  return 0;
}

// ---- Drawing -----------------------------------------------------------------------------

namespace pk {

bool LayoutFind(const std::string& name, PkLayout* out) { return PkLayoutGet(name.c_str(), out); }

// Draws the fixed parts of a screen, its boxes and texts, in the text color. Fields and columns of
// the layout are not drawn here.
void LayoutDraw(Win* w, const PkLayout& layout, const uint8_t* colors) {
  for (const auto& b : layout.boxes) {
    bool dbl = b.kind == 2;
    uint8_t a = colors[kPkColorText];
    uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
    // The sides stop short of the corners, which are written afterwards. A box from column 10 to
    // 14 gets horizontal pieces in columns 11, 12 and 13.
    for (int c = b.left + 1; c < b.right; ++c) {
      WinText(w, b.top, c, a, std::string(1, static_cast<char>(h)));
      WinText(w, b.bottom, c, a, std::string(1, static_cast<char>(h)));
    }
    for (int r = b.top + 1; r < b.bottom; ++r) {
      WinText(w, r, b.left, a, std::string(1, static_cast<char>(v)));
      WinText(w, r, b.right, a, std::string(1, static_cast<char>(v)));
    }
    WinText(w, b.top, b.left, a, std::string(1, static_cast<char>(dbl ? 0xC9 : 0xDA)));
    WinText(w, b.top, b.right, a, std::string(1, static_cast<char>(dbl ? 0xBB : 0xBF)));
    WinText(w, b.bottom, b.left, a, std::string(1, static_cast<char>(dbl ? 0xC8 : 0xC0)));
    WinText(w, b.bottom, b.right, a, std::string(1, static_cast<char>(dbl ? 0xBC : 0xD9)));
  }
  // Texts go out after the boxes, so a caption placed on a frame line is written over it.
  for (const auto& t : layout.texts) WinText(w, t.row, t.col, colors[kPkColorText], t.text);
}

}  // namespace pk
