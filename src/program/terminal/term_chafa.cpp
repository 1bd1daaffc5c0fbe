// term_chafa.cpp - libchafa's canvas in symbol mode and in its pixel modes.
#include "program/terminal/term_chafa.h"

#include <chafa.h>

namespace frontend {
namespace {

// How hard libchafa looks for the best glyph, 0..1: the most, since the
// area is small (66 x 25 cells at 80 x 25) and the picture changes at most
// once a frame; a cell costs a few microseconds.
constexpr float WorkFactor = 1.0f;

// The sets of glyphs a cell may take (see term_chafa.h).
ChafaSymbolMap* symbol_map(unsigned symbols) {
  ChafaSymbolMap* map = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                           CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD));
  if (symbols & SymbolsSextants) chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SEXTANT);
  if (symbols & SymbolsBraille) chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_BRAILLE);
  // The shades (U+2591..2593) are blocks too, but stand for a mixture no
  // picture of the show has.
  chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_STIPPLE);
  return map;
}

// A canvas of columns x rows cells in 24-bit colour, in the given mode.
ChafaCanvas* new_canvas(ChafaPixelMode mode, unsigned symbols, int columns, int rows,
                        int cell_width, int cell_height) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, mode);
  chafa_canvas_config_set_work_factor(config, WorkFactor);
  // The show's pictures are flat colours with hard edges: no dithering,
  // no contrast stretching of their own.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  if (cell_width > 0 && cell_height > 0)
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
  ChafaSymbolMap* map = symbol_map(symbols);
  chafa_canvas_config_set_symbol_map(config, map);
  chafa_symbol_map_unref(map);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

}  // namespace

CellPicture::~CellPicture() { release(); }

void CellPicture::release() {
  if (canvas_) chafa_canvas_unref(static_cast<ChafaCanvas*>(canvas_));
  canvas_ = nullptr;
  columns_ = rows_ = 0;
}

void CellPicture::set_symbols(unsigned symbols) {
  if (symbols != symbols_) release();
  symbols_ = symbols;
}

// A canvas of that size, the one kept if it is.
void CellPicture::prepare(int columns, int rows) {
  if (canvas_ && columns == columns_ && rows == rows_) return;
  release();
  canvas_ = new_canvas(CHAFA_PIXEL_MODE_SYMBOLS, symbols_, columns, rows, 0, 0);
  columns_ = columns;
  rows_ = rows;
}

void CellPicture::draw(const uint8_t* rgb, int width, int height, int columns, int rows,
                       Cell* cells) {
  if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return;
  prepare(columns, rows);
  auto* canvas = static_cast<ChafaCanvas*>(canvas_);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      gint fg = 0, bg = 0;
      chafa_canvas_get_colors_at(canvas, c, r, &fg, &bg);
      Cell& cell = cells[r * columns + c];
      cell.ch = chafa_canvas_get_char_at(canvas, c, r);
      cell.fg = uint32_t(fg) & 0xFFFFFF;
      cell.bg = uint32_t(bg) & 0xFFFFFF;
    }
}

std::string pixel_image(PixelKind kind, const uint8_t* rgb, int width, int height, int columns,
                        int rows, int cell_width, int cell_height) {
  if (kind == PixelKind::None || width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return "";
  ChafaPixelMode mode = kind == PixelKind::Sixel ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY;
  ChafaCanvas* canvas = new_canvas(mode, SymbolsBlocks, columns, rows, cell_width, cell_height);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
  // The fallback description of a terminal has the sequences of both
  // protocols; whether this terminal takes them the start-up query found.
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(canvas, info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  return bytes;
}

}  // namespace frontend
