/*
 * Builds the full path of a product's picture from the stored name and a folder mode, and splits a
 * given path back into the record. The record is a pair of fixed-width fields that may be
 * blank-padded, so both directions go through trimming or length checks. The folder mode decides
 * whether the record's own folder counts, and should be set before either call. The base class
 * reaches the record through data_, which must point at the object's own buffer.
 */
#include "core/productpicture.h"

#include <cstring>
#include <string>

#include "core/datafiles.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The text of a fixed-width field without its trailing blanks.
std::string FieldText(const char* field, size_t width) {
  // strnlen stops at the width, because a full field need not end in a NUL.
  std::string s(field, strnlen(field, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What follows the last separator: a stored name is never a path.
std::string LastPart(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// These two names stand for folders, so they can never be a picture file.
bool NameUsable(const std::string& name) { return name != "." && name != ".."; }

}  // namespace

// The base takes the address of record_ before that member is constructed, so at this point the
// address is valid but the contents are not.
CProductBitmapTbl::CProductBitmapTbl() : CKyRelatedTable(kProductFile, kProductPictureFile, &record_) {}

CProductBitmapTbl::CProductBitmapTbl(const CProductBitmapTbl& other)
    : CKyRelatedTable(other), record_(other.record_), folderMode_(other.folderMode_) {
  // Without this, a pointer taken over from other would lead into other's record, which may change
  // or be destroyed first.
  data_ = &record_;
}

CProductBitmapTbl& CProductBitmapTbl::operator=(const CProductBitmapTbl& other) {
  if (this == &other) return *this;
  CKyRelatedTable::operator=(other);
  // Set again after the base assignment, for the same reason as in the copy constructor.
  data_ = &record_;
  record_ = other.record_;
  folderMode_ = other.folderMode_;
  return *this;
}

CProductBitmapTbl::~CProductBitmapTbl() = default;

bool CProductBitmapTbl::IsDataEmpty(const void* data) const {
  const auto* r = static_cast<const TagProductPicture*>(data ? data : data_);
  if (!r) return true;
  return FieldText(r->folder, sizeof r->folder).empty() && FieldText(r->fileName, sizeof r->fileName).empty();
}

char* CProductBitmapTbl::GetPathFileName(char* out, size_t size) const {
  if (!out || size == 0) return nullptr;
  *out = 0;
  if (!data_) return out;
  std::string name = FieldText(record_.fileName, sizeof record_.fileName);
  std::string folder;
  switch (folderMode_) {
    case kPictureFolderOwn: folder = FieldText(record_.folder, sizeof record_.folder); break;
    case kPictureFolderProgram: folder = ProgramPath(); break;
    case kPictureFolderData: folder = DataPath(); break;
    case kPictureFolderImages: folder = ImagesPath(); break;
    default: break;
  }
  // Outside the own-folder mode the picture stays inside the mode's folder,
  // whatever another program put in the record.
  if (folderMode_ != kPictureFolderOwn) name = LastPart(name);
  // Tested after the cut to the last part, so that a stored "x/.." is caught as "..".
  if (name.empty() || !NameUsable(name)) return out;
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  // An empty folder gets no separator: the result is then the bare name and not a path from the
  // root.
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
  std::string path = folder + name;
  // The extra byte is the NUL.
  if (path.size() + 1 > size) return out;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return out;
}

int CProductBitmapTbl::SetPathFileName(const char* path) {
  if (!path || !data_) return 0;
  std::string rest(path);
  // Takes off a drive letter: "D:\art\x.bmp" goes on as "\art\x.bmp", which splits into folder
  // "/art/" and name "x.bmp".
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
    rest.erase(0, 2);
  size_t cut = rest.find_last_of("/\\");
  std::string folder = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? rest : rest.substr(cut + 1);
  for (char& c : folder)
    if (c == '\\') c = '/';
  // A length equal to the field size is refused too, which leaves room for a NUL. Both length
  // checks come before the record is cleared, so a refusal changes nothing.
  if (!NameUsable(name) || name.size() >= sizeof record_.fileName) return 0;
  // Emptied before its length is checked, so a long folder can cause a refusal only in the
  // own-folder mode.
  if (folderMode_ != kPictureFolderOwn) folder.clear();
  if (folder.size() >= sizeof record_.folder) return 0;
  std::memset(record_.folder, 0, sizeof record_.folder);
  std::memset(record_.fileName, 0, sizeof record_.fileName);
  std::memcpy(record_.folder, folder.data(), folder.size());
  std::memcpy(record_.fileName, name.data(), name.size());
  return 1;
}
