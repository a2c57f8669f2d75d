// The version every program file of the product carries: ELF files have no
// version resource, so vantrel and each library hold one mark with the four
// numbers, found by its surrounding bytes when the file is read.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct FileVersionMark {
  char magic[16];         // kFileVersionMagic, NUL included
  uint16_t version[4];    // major, minor, build, revision (little-endian)
  char end[8];            // kFileVersionEnd, no NUL
};
#pragma pack(pop)
static_assert(sizeof(FileVersionMark) == 32);
static_assert(offsetof(FileVersionMark, version) == 16 && offsetof(FileVersionMark, end) == 24);

// The magic is "\177VantrelVersion" and the end "VtVerEnd" (the mark's
// initialiser is cmake/fileversion_mark.c.in). A reader must not hold these
// bytes as they stand, or it would find its own copy in the library.
