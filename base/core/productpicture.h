// The picture of a product: the file name kept in ZORPBMP beside ZORPROD.
// Pictures are named by file name alone; the folder comes from the folder
// mode, which the program leaves at the company's IMAGES folder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/dbtable.h"
#include "records/productpicture_record.h"

inline constexpr int kPictureFolderOwn = 1;      // the folder stored in the record
inline constexpr int kPictureFolderNone = 2;
inline constexpr int kPictureFolderProgram = 3;  // ProgramPath
inline constexpr int kPictureFolderData = 4;     // DataPath
inline constexpr int kPictureFolderImages = 5;   // ImagesPath
inline constexpr size_t kPicturePathSize = 1024;

// A copy works on a buffer of its own (and on its original's handle, which it
// never closes).
class CProductBitmapTbl : public CKyRelatedTable {
 public:
  CProductBitmapTbl();
  CProductBitmapTbl(const CProductBitmapTbl& other);
  CProductBitmapTbl& operator=(const CProductBitmapTbl& other);
  ~CProductBitmapTbl() override;

  int GetKeySize() const override { return kProductPictureCodeSize; }
  int GetDataSize() const override { return kProductPictureRecordSize; }
  // data null: the object's own record. True when both the folder and the
  // file name are blank.
  bool IsDataEmpty(const void* data) const override;

  // The picture's full path in out (size bytes): the mode's folder, a '/'
  // and the file name; an empty text when no name is kept or the path does
  // not fit. Null when out is null.
  virtual char* GetPathFileName(char* out, size_t size = kPicturePathSize) const;
  // Keeps the name and extension of path ('\' or '/' separators, a drive
  // such as "D:" dropped); only the own-folder mode keeps its folder, every
  // other mode empties the record's folder. 1 when kept; 0 for a null path,
  // a name of "." or "..", or a name or folder too long for the record (the
  // record is then left as it was).
  virtual int SetPathFileName(const char* path);

  int GetFolderMode() const { return folderMode_; }
  void SetFolderMode(int mode) { folderMode_ = mode; }

  TagProductPicture& Record() { return record_; }
  const TagProductPicture& Record() const { return record_; }

 private:
  TagProductPicture record_{};
  int32_t folderMode_ = kPictureFolderImages;
};
