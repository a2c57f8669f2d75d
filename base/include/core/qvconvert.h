// Conversion of a data file whose record layout grew: a new file is made at
// the new record length, every record is copied into it through Move, which a
// subclass supplies, and only then does the new file take the old one's
// place, in one step. CConvertCOA brings the chart of
// accounts from 568 to 569 bytes (the active flag). A conversion runs outside
// any transaction of its caller.
//
// A copy of a converter gets buffers of its own and never closes the handle
// of the one it was copied from.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"

namespace ns_QVConvert {

inline constexpr int kConvertPathSize = 260;
inline constexpr const char* kConvertWorkName = "TEMPCOMM.DB";

class CBaseQvConvert {
 public:
  CBaseQvConvert();
  CBaseQvConvert(const CBaseQvConvert& other);
  CBaseQvConvert& operator=(const CBaseQvConvert& other);
  virtual ~CBaseQvConvert();

  // The file's full path: the one SetPathFileName gave, else the working
  // folder and the file name of data file fileId.
  virtual const char* FullPathFileName(int fileId);
  // Brings the file to the new record length. True when it is there already
  // or was converted. While a TEMPCOMM.DB is in the working folder nothing is
  // done (it may hold the only copy of a file; the report names it). On any
  // failure the new file is removed and the old one stays as it was.
  virtual bool Convert();
  // Builds the new record from the old one.
  virtual void Move() = 0;
  // True when the file's records have the new length already.
  virtual bool CurrentVersion();

  // Takes both record buffers; true when they are there.
  bool Alloc();
  ZORBASE_API void SetPathFileName(const char* fullPath);
  // Buffers taken for other lengths are given back; Alloc takes new ones.
  void SetParams(int fileId, int oldLength, int newLength);
  void SetFileId(int fileId, int newLength);
  ZORBASE_API void SetPath(const char* folder);
  const char* GetPath() const { return path_; }

 protected:
  void Free();
  void CopyFrom(const CBaseQvConvert& other);
  int CopyInto(const char* from, const char* to);

  uint8_t* oldRecord_ = nullptr;
  uint8_t* newRecord_ = nullptr;
  int32_t oldLength_ = 0;
  int32_t newLength_ = 0;
  int32_t fileId_ = 0;
  bool allocated_ = false;
  bool fullPathSet_ = false;
  char path_[kConvertPathSize] = {};
  char fullPath_[kConvertPathSize] = {};
};

class CConvertCOA : public CBaseQvConvert {
 public:
  ZORBASE_API CConvertCOA();
  CConvertCOA(const CConvertCOA& other) = default;
  CConvertCOA& operator=(const CConvertCOA& other) = default;
  ZORBASE_API ~CConvertCOA() override;

  // Opens ZORACCT at its full path (mode -100); true when open.
  bool OpenTables();
  ZORBASE_API bool Convert() override;
  void Move() override;
  bool IsOpen() const { return open_; }

 private:
  SharedOnCopy<FileHandle> acct_;
  int16_t lastStatus_ = 0;
  bool open_ = false;
};

}  // namespace ns_QVConvert
