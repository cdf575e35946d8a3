// The menu layer's text: glyph cells, the width table and its scaled metrics, two-byte
// codes, text width and the symbol font.
#include "menu/menu.h"
#include "menu/menu_layer.h"

const uint8_t *menu_glyph_widths;
