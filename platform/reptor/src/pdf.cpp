/*
 * Draws a job's pages with cairo and passes the PDF bytes to the caller's sink as they are
 * produced. The constructor opens the surface and works out one horizontal scale from the body
 * font; Page then draws one page in layers, and Finish completes the document. The drawing steps
 * share a State with the geometry, the font last set and a small picture cache. Pages go in order,
 * and none may follow Finish, which gives up the drawing context.
 */
#include "pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace rpi {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// The order is the index Face computes: 1 for bold plus 2 for oblique.
constexpr const char* kFontFiles[4] = {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                       "DejaVuSansMono-BoldOblique.ttf"};
// In pixels, for width and height alike.
constexpr int kMaxPictureSide = 10000;
constexpr size_t kPicturesKept = 8;

// The four faces, loaded once for the process; a face whose file is missing
// falls back to the system's monospace font.
cairo_font_face_t* Face(int style) {
  // The FreeType library and its faces are deliberately left open, since the cairo faces made from
  // them go on using them. The flag is set before loading, so a failure is not tried again.
  static cairo_font_face_t* faces[4] = {};
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    FT_Library lib = nullptr;
    bool ft = FT_Init_FreeType(&lib) == 0;
    for (int i = 0; i < 4; ++i) {
      FT_Face face = nullptr;
      std::string path = std::string(kFontFolder) + kFontFiles[i];
      if (ft && FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
      } else {
        faces[i] = cairo_toy_font_face_create("monospace", i >= 2 ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                              i % 2 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      }
    }
  }
  // Bold and italic together give 3, the last file; underline is not part of the face and is drawn
  // by Text.
  int i = ((style & rp::kRpStyleBold) ? 1 : 0) + ((style & rp::kRpStyleItalic) ? 2 : 0);
  return faces[i];
}

// A false from the sink becomes a write error that stays on the surface, where Page and Finish
// find it.
cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<PdfWriter::Sink*>(closure);
  return (*sink)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}


}  // namespace

// Width and height from a PNG's header, so that a huge picture is refused
// before it is decoded.
bool PngSize(const std::string& path, int* w, int* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), then width and height (4
  // each), high byte first: 0, 0, 4, 0 is 1024.
  unsigned char b[24];
  bool ok = std::fread(b, 1, sizeof b, f) == sizeof b && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0 &&
            std::memcmp(b + 12, "IHDR", 4) == 0;
  std::fclose(f);
  if (!ok) return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  // A size with its top bit set comes out negative and is refused here along with zero.
  return *w > 0 && *h > 0;
}

struct PdfWriter::State {
  Sink sink;
  Geometry geo;
  FontDef fonts[rp::kRpFonts];
  double advance = 0.6;  // of the face, per point of size
  double squeeze = 1;    // horizontal scale that puts the body font on the pitch
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Pictures by path. A null entry records one that could not be used, so it is not read again
  // while the entry lasts.
  std::map<std::string, cairo_surface_t*> pictures;

  // Grid to points from the sheet's top left corner, y growing downwards. With left 36 and cell
  // 7.2, column 10 is at 108. Fractions are allowed; Box uses halves.
  double X(double column) const { return geo.left + column * geo.cell; }
  double Y(double line) const { return geo.top + line * geo.pitchLine; }

  // The font last set, so that a run of texts in one font sets it once.
  int current = -1;
  // Filled by SetFont, so an entry is valid once that font has been set.
  double descent[rp::kRpFonts] = {};

  // Also sets the font's colour. Code that changes the colour by itself must put current back to
  // -1, or the next text in the same font would keep the wrong one.
  void SetFont(int number) {
    if (number == current) return;
    current = number;
    const FontDef& f = fonts[number];
    cairo_set_font_face(cr, Face(f.style));
    cairo_matrix_t m;
    // Only the width is scaled, so letters keep their height in points while fitting the columns.
    cairo_matrix_init(&m, f.size * squeeze, 0, 0, f.size, 0, 0);
    cairo_set_font_matrix(cr, &m);
    // Red is in the lowest byte, then green, then blue. A negative result is drawn as black.
    int32_t rgb = VorRepGetRGBColor(f.colour);
    if (rgb < 0) rgb = 0;
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Capped at 0.3 of a line, 3.6 points at a pitch of 12, so that a large font is not lifted far
    // above its line.
    descent[number] = std::min(fe.descent, geo.pitchLine * 0.3);
  }

  void Text(const Item& it) {
    if (it.text.empty()) return;
    // A font number out of range falls back to 16, which keeps the array accesses within bounds.
    int number = it.font < rp::kRpFonts ? it.font : 16;
    const FontDef& f = fonts[number];
    SetFont(number);
    double charWidth = f.size * squeeze * advance;
    // Counted in CP437 bytes, one a character; the UTF-8 form made below may be longer.
    double len = static_cast<double>(it.text.size());
    // Aligns as TextStart does, but in points. A field of 20 columns at 7.2 spans 144; five
    // characters of 7.2 take 36, so align -3 moves the text by 108 and -1 by 54.
    double span = std::max<double>(it.width, len) * geo.cell;
    double x = X(it.column);
    double w = len * charWidth;
    if (it.align == -3) x += span - w;
    else if (it.align == -1) x += (span - w) / 2;
    // Measured up from the bottom of the item's last line, so texts of different sizes on one line
    // rest near its foot.
    double baseline = Y(it.line + it.height) - descent[number];
    cairo_move_to(cr, x, baseline);
    std::string utf8 = Utf8(it.text);
    cairo_show_text(cr, utf8.c_str());
    if (f.style & rp::kRpStyleUnderline) {
      cairo_rectangle(cr, x, baseline + f.size * 0.1, w, std::max(0.4, f.size * 0.05));
      cairo_fill(cr);
    }
  }

  void Rule(const Item& it) {
    double y1 = Y(it.line) + it.height * geo.pitchLine / 2, y2 = Y(it.line2) + it.height * geo.pitchLine / 2;
    double x1 = X(it.column), x2 = X(it.column2);
    current = -1;
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (it.fill == '-' || it.fill == '=') {
      cairo_set_line_width(cr, 0.6);
      for (double d : it.fill == '=' ? std::vector<double>{-1.2, 1.2} : std::vector<double>{0}) {
        cairo_move_to(cr, x1, y1 + d);
        cairo_line_to(cr, x2, y2 + d);
      }
      cairo_stroke(cr);
      return;
    }
    Item text;
    text.font = 16;
    text.column = it.column, text.line = it.line, text.height = 1;
    text.text.assign(static_cast<size_t>(std::max(1, it.column2 - it.column)), static_cast<char>(it.fill));
    Text(text);
  }

  // The half steps put the frame through the middle of the cells where PageText sets its '+', '-'
  // and '|'.
  void Box(const Item& it) {
    double x1 = X(it.column + 0.5), x2 = X(it.column2 + 0.5);
    double y1 = Y(it.line + 0.5), y2 = Y(it.line2 + 0.5);
    current = -1;
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    if (it.value > 0) {
      // A value of 50 gives grey 0.7 and 100 gives 0.4, so black text on a full shade still stands
      // out. The fill keeps the path for the stroke that follows.
      double g = 1.0 - it.value / 100.0 * 0.6;
      cairo_set_source_rgb(cr, g, g, g);
      cairo_fill_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, (it.style & 1) ? 1.5 : 0.6);
    cairo_stroke(cr);
  }

  // The cache owns the surface returned, so callers must not destroy it, nor keep it past the next
  // call, which may evict it.
  cairo_surface_t* Picture(const std::string& path) {
    auto found = pictures.find(path);
    if (found != pictures.end()) return found->second;
    int w = 0, h = 0;
    cairo_surface_t* img = nullptr;
    if (PngSize(path, &w, &h) && w <= kMaxPictureSide && h <= kMaxPictureSide) {
      img = cairo_image_surface_create_from_png(path.c_str());
      // cairo returns an error surface rather than null when loading fails, and that too must be
      // destroyed.
      if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        img = nullptr;
      }
    }
    // Makes room by dropping the first entry in path order, not the oldest.
    if (pictures.size() >= kPicturesKept) {
      if (pictures.begin()->second) cairo_surface_destroy(pictures.begin()->second);
      pictures.erase(pictures.begin());
    }
    pictures[path] = img;
    return img;
  }

  // The form a page prints on: its image over the whole sheet, behind
  // everything else.
  void Overlay(const Item& it) {
    cairo_surface_t* img = Picture(it.text);
    if (!img) return;
    double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    cairo_save(cr);
    // Width and height scale separately, so the image fills the sheet, margins included, even if
    // its proportions differ.
    cairo_scale(cr, geo.width / iw, geo.height / ih);
    current = -1;
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  void Draw(const Item& it) {
    cairo_surface_t* img = Picture(it.text);
    if (!img) return;  // a missing or unreadable picture leaves its place empty
    double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    double h = it.height * geo.pitchLine;
    // Without a width the proportions are kept: a 400 by 200 image five lines high at a pitch of
    // 12 is 60 points high and 120 wide.
    double w = it.width > 0 ? it.width * geo.cell : h * iw / ih;
    cairo_save(cr);
    cairo_translate(cr, X(it.column), Y(it.line));
    cairo_scale(cr, w / iw, h / ih);
    current = -1;
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
};

// The sink is stored before the surface is made because cairo keeps its address, which stays fixed
// inside the State on the heap.
PdfWriter::PdfWriter(const Job& job, Sink sink) : s_(new State) {
  s_->sink = std::move(sink);
  s_->geo = job.Geo();
  for (int f = 0; f < rp::kRpFonts; ++f) s_->fonts[f] = job.fonts[f];
  s_->surface = cairo_pdf_surface_create_for_stream(WriteOut, &s_->sink, s_->geo.width, s_->geo.height);
  cairo_pdf_surface_set_metadata(s_->surface, CAIRO_PDF_METADATA_TITLE, Utf8(job.title).c_str());
  cairo_pdf_surface_set_metadata(s_->surface, CAIRO_PDF_METADATA_CREATOR, "Vantrel");
  s_->cr = cairo_create(s_->surface);
  // The face's advance, measured once: every font is squeezed or widened by
  // the same factor so that the body font fills its columns exactly.
  cairo_set_font_face(s_->cr, Face(0));
  cairo_set_font_size(s_->cr, 100);
  cairo_text_extents_t te;
  cairo_text_extents(s_->cr, "0", &te);
  // If nothing could be measured, the default of 0.6 stays and the division below remains defined.
  if (te.x_advance > 0) s_->advance = te.x_advance / 100;
  double body = std::max(1, s_->fonts[job.bodyFont].size);
  // With a cell of 7.2, a body size of 10 and an advance of 0.6 this is 7.2 / 6 = 1.2.
  s_->squeeze = s_->geo.cell / (body * s_->advance);
}

PdfWriter::~PdfWriter() {
  // Finish may already have released the context, hence the null test. A surface not yet finished
  // may still write to the sink when destroyed, so this must happen while the State exists.
  for (auto& p : s_->pictures)
    if (p.second) cairo_surface_destroy(p.second);
  if (s_->cr) cairo_destroy(s_->cr);
  if (s_->surface) cairo_surface_destroy(s_->surface);
}

// One pass for each kind sets the layers: form, boxes, pictures, rules, text. The order of the
// items matters only within a kind. cairo's errors are sticky, so one check at the end covers the
// whole page.
bool PdfWriter::Page(const std::vector<Item>& items) {
  for (const Item& it : items)
    if (it.kind == ItemKind::kOverlay) s_->Overlay(it);
  for (const Item& it : items)
    if (it.kind == ItemKind::kBox) s_->Box(it);
  for (const Item& it : items)
    if (it.kind == ItemKind::kPicture) s_->Draw(it);
  for (const Item& it : items)
    if (it.kind == ItemKind::kRule) s_->Rule(it);
  for (const Item& it : items)
    if (it.kind == ItemKind::kText) s_->Text(it);
  cairo_show_page(s_->cr);
  return cairo_status(s_->cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(s_->surface) == CAIRO_STATUS_SUCCESS;
}

// Finishing the surface writes out what is still held back, so a full disk may show only now; the
// status has to be read after it.
bool PdfWriter::Finish(std::string* error) {
  cairo_destroy(s_->cr);
  s_->cr = nullptr;
  cairo_surface_finish(s_->surface);
  cairo_status_t st = cairo_surface_status(s_->surface);
  if (st != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace rpi
