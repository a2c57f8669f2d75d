// The drawing and font libraries of PDF output, loaded when a report is
// first drawn. Linked in, they and the dozen they need (X11, PNG, fonts)
// were loaded and relocated at every start of every program that shows a
// screen. A call added to pdf.cpp needs its line here: the link says which
// is missing.
//
// The font library's two calls are in freetype_load.cpp.
//
// Without them nothing is drawn: the surface is never made, its status is
// an error, and the writer's finish gives the reason.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <lazyload.h>

LAZYLOAD_LIBRARY(CairoSymbol, REPTOR_CAIRO_SONAME)

#define RP_CAIRO(ret, name, params, args, fallback) LAZYLOAD_CALL(CairoSymbol, ret, name, params, args, fallback)

namespace {
constexpr cairo_status_t kNotLoaded = CAIRO_STATUS_NO_MEMORY;
const char notLoaded[] = "the drawing library (" REPTOR_CAIRO_SONAME ") cannot be loaded";
}  // namespace

RP_CAIRO(cairo_surface_t*, cairo_pdf_surface_create_for_stream,
         (cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points),
         (write_func, closure, width_in_points, height_in_points), nullptr)
RP_CAIRO(void, cairo_pdf_surface_set_metadata, (cairo_surface_t * surface, cairo_pdf_metadata_t metadata, const char* utf8),
         (surface, metadata, utf8), void())
RP_CAIRO(cairo_surface_t*, cairo_image_surface_create_from_png, (const char* filename), (filename), nullptr)
RP_CAIRO(int, cairo_image_surface_get_width, (cairo_surface_t * surface), (surface), 0)
RP_CAIRO(int, cairo_image_surface_get_height, (cairo_surface_t * surface), (surface), 0)
RP_CAIRO(cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface), kNotLoaded)
RP_CAIRO(void, cairo_surface_finish, (cairo_surface_t * surface), (surface), void())
RP_CAIRO(void, cairo_surface_destroy, (cairo_surface_t * surface), (surface), void())
RP_CAIRO(const char*, cairo_status_to_string, (cairo_status_t status), (status), notLoaded)

RP_CAIRO(cairo_font_face_t*, cairo_ft_font_face_create_for_ft_face, (FT_Face face, int load_flags), (face, load_flags),
         nullptr)
RP_CAIRO(cairo_font_face_t*, cairo_toy_font_face_create,
         (const char* family, cairo_font_slant_t slant, cairo_font_weight_t weight), (family, slant, weight), nullptr)
RP_CAIRO(void, cairo_matrix_init, (cairo_matrix_t * matrix, double xx, double yx, double xy, double yy, double x0, double y0),
         (matrix, xx, yx, xy, yy, x0, y0), (void)(*matrix = cairo_matrix_t{xx, yx, xy, yy, x0, y0}))

RP_CAIRO(cairo_t*, cairo_create, (cairo_surface_t * target), (target), nullptr)
RP_CAIRO(void, cairo_destroy, (cairo_t * cr), (cr), void())
RP_CAIRO(cairo_status_t, cairo_status, (cairo_t * cr), (cr), kNotLoaded)
RP_CAIRO(void, cairo_save, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_restore, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_translate, (cairo_t * cr, double tx, double ty), (cr, tx, ty), void())
RP_CAIRO(void, cairo_scale, (cairo_t * cr, double sx, double sy), (cr, sx, sy), void())
RP_CAIRO(void, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue), (cr, red, green, blue), void())
RP_CAIRO(void, cairo_set_source_surface, (cairo_t * cr, cairo_surface_t* surface, double x, double y), (cr, surface, x, y),
         void())
RP_CAIRO(void, cairo_set_line_width, (cairo_t * cr, double width), (cr, width), void())
RP_CAIRO(void, cairo_set_font_face, (cairo_t * cr, cairo_font_face_t* font_face), (cr, font_face), void())
RP_CAIRO(void, cairo_set_font_size, (cairo_t * cr, double size), (cr, size), void())
RP_CAIRO(void, cairo_set_font_matrix, (cairo_t * cr, const cairo_matrix_t* matrix), (cr, matrix), void())
RP_CAIRO(void, cairo_font_extents, (cairo_t * cr, cairo_font_extents_t* extents), (cr, extents),
         (void)(*extents = cairo_font_extents_t{}))
RP_CAIRO(void, cairo_text_extents, (cairo_t * cr, const char* utf8, cairo_text_extents_t* extents), (cr, utf8, extents),
         (void)(*extents = cairo_text_extents_t{}))
RP_CAIRO(void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y), void())
RP_CAIRO(void, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y), void())
RP_CAIRO(void, cairo_rectangle, (cairo_t * cr, double x, double y, double width, double height), (cr, x, y, width, height),
         void())
RP_CAIRO(void, cairo_show_text, (cairo_t * cr, const char* utf8), (cr, utf8), void())
RP_CAIRO(void, cairo_paint, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_fill, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_fill_preserve, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_stroke, (cairo_t * cr), (cr), void())
RP_CAIRO(void, cairo_show_page, (cairo_t * cr), (cr), void())
