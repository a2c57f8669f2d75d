/*
 * Builds a record from one import line and completes folder paths for the import screens.
 * ImportRecordFill lays the cached blank record, the type's defaults and the line's fields over
 * each other in that order, so a later layer wins. ImportRecordParse only adds the message and
 * turns the result round: 0 from the fill becomes 1.
 */
#include "import/import_record.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dictionary.h"
#include "core/messages.h"
#include "import/import_parse.h"
#include "panelkit/files.h"
#include "panelkit/text.h"

int ImportRecordFill(ImportContext* c) {
  // A length of zero or less, or above kImportRecordMax, falls back to kImportRecordMax.
  const int length = c->recordLength > 0 && c->recordLength <= kImportRecordMax ? c->recordLength : kImportRecordMax;
  uint8_t* record = c->record ? c->record : c->recordBuffer;
  // The padded empty record is made once a type: the dictionary is not read
  // again for every line.
  if (c->blankType != c->type || c->blankRecord.size() != size_t(length)) {
    c->blankRecord.assign(size_t(length), 0);
    if (c->type > 0 && c->type < kDataFileCount) DictRecordPad(c->type, c->blankRecord.data(), length);
    c->blankType = c->type;
  }
  std::memcpy(record, c->blankRecord.data(), size_t(length));
  if (c->defaults) c->defaults(c, record);
  return ImportLineFields(c->line, c->delimiter, c->quote, c->fields.data(), c->fieldCount, record, length,
                          &c->badField, c->badText, &c->cuts);
}

int ImportRecordParse(ImportContext* c) {
  const int message = ImportRecordFill(c);
  if (message == 0) return 1;
  MsgShow(message, 1);
  return 0;
}

int ImportFileClose(int handle, int message) {
  if (PkFileClose(handle) == 0) return 1;
  MsgShow(message, 1);
  return 0;
}

bool ImportPathNormalize(char* folder, size_t size) {
  std::string p = folder ? folder : "";
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  const size_t b = p.find_first_not_of(' ');
  p = b == std::string::npos ? std::string() : p.substr(b, p.find_last_not_of(' ') - b + 1);
  // The drive goes before the test for '/': " C:\data" becomes "/data/", while "C:data" becomes
  // "data" and lands under the program folder.
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
  if (p.empty() || p[0] != '/') {
    std::string base = ProgramPath();
    if (base.empty() || base.back() != '/') base += '/';
    if (p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p == ".") p.clear();
    p = base + p;
  }
  if (p.back() != '/') p += '/';
  // The extra byte is the closing zero.
  if (!folder || p.size() + 1 > size) return false;
  std::memcpy(folder, p.c_str(), p.size() + 1);
  return true;
}
