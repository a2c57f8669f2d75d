// The picture record of ZORPBMP (data file 76): the file name of a product's
// picture, keyed by the code of its ZORPROD record.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kProductPictureRecordSize = 531;
inline constexpr int kProductPictureCodeSize = 15;    // 14 characters and NUL
inline constexpr int kProductPictureFolderSize = 260;
inline constexpr int kProductPictureNameSize = 256;   // name and extension
inline constexpr int16_t kProductPictureKeyCode = 0;

#pragma pack(push, 1)
struct TagProductPicture {
  char code[kProductPictureCodeSize];      // key 0
  char folder[kProductPictureFolderSize];  // used only when the folder mode is the record's own
  char fileName[kProductPictureNameSize];
};
#pragma pack(pop)

static_assert(sizeof(TagProductPicture) == kProductPictureRecordSize);
static_assert(offsetof(TagProductPicture, folder) == 15);
static_assert(offsetof(TagProductPicture, fileName) == 275);
