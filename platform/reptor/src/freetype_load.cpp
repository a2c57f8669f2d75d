// The font library's calls that pdf.cpp makes, loaded with the drawing
// library (cairo_load.cpp). Apart from the library's headers: they declare
// its calls exported, and these must stay inside this library. The types
// are the headers' own (FT_Error an int, FT_Long a long, FT_Library and
// FT_Face pointers to the records named here).
//
// Without the library no face opens: the PDF writer's fonts fall back to
// the drawing library's own.

#include <lazyload.h>

LAZYLOAD_LIBRARY(FreetypeSymbol, REPTOR_FREETYPE_SONAME)

namespace {
constexpr int kCannotOpenResource = 1;  // FT_Err_Cannot_Open_Resource
}  // namespace

extern "C" {
struct FT_LibraryRec_;
struct FT_FaceRec_;

LAZYLOAD_CALL(FreetypeSymbol, int, FT_Init_FreeType, (FT_LibraryRec_ * *alibrary), (alibrary), kCannotOpenResource)
LAZYLOAD_CALL(FreetypeSymbol, int, FT_New_Face,
              (FT_LibraryRec_ * library, const char* filepathname, long face_index, FT_FaceRec_** aface),
              (library, filepathname, face_index, aface), kCannotOpenResource)
}
