// Host text: a device-context stand-in over a host surface, for the prompts and debug
// overlays the game writes onto its back surface. Getting a context locks the surface
// (so it holds what was drawn so far) and releasing it unlocks it (so the text is
// shown). Text is drawn with a built-in 8x16 bitmap font, every character cell filled
// with the background colour first, and clipped to the surface. Colours are COLORREF
// values, 0x00BBGGRR.
#pragma once

#include <cstdint>

struct host_surface;

// One character cell of the built-in font.
constexpr int32_t HOST_TEXT_CELL_WIDTH = 8;
constexpr int32_t HOST_TEXT_CELL_HEIGHT = 16;

// A context's colours before any are set: black text on white.
constexpr uint32_t HOST_DC_DEFAULT_BK_COLOR = 0x00FFFFFFu;
constexpr uint32_t HOST_DC_DEFAULT_TEXT_COLOR = 0x00000000u;
// What the colour setters return for no context.
constexpr uint32_t HOST_DC_INVALID_COLOR = 0xFFFFFFFFu;

struct host_dc {
    host_surface *surface;
    uint8_t *pixels; // the locked memory
    int32_t width, height, pitch;
    int32_t bytes_per_pixel; // 2 or 4
    uint32_t r_mask, g_mask, b_mask;
    uint32_t bk_color, text_color; // COLORREF
};

// A context over an RGB surface of 16 or 32 bits, or null when the surface cannot
// be locked (busy, lost, a depth buffer) or is palettized.
host_dc *host_surface_get_dc(host_surface *surface);
// Unlocks the surface and frees the context; HOST_DDERR_INVALIDPARAMS when the context
// is not one of this surface's (it is then left alone).
uint32_t host_surface_release_dc(host_surface *surface, host_dc *dc);

// Set a colour and return the one before, HOST_DC_INVALID_COLOR for no context.
uint32_t host_dc_set_bk_color(host_dc *dc, uint32_t colorref);
uint32_t host_dc_set_text_color(host_dc *dc, uint32_t colorref);

// Draws length characters of text with the cell's top left at x, y; characters outside
// 32-126 show as a box. 1 on success, 0 for no context, no text or a negative length.
int host_dc_text_out(host_dc *dc, int32_t x, int32_t y, const char *text, int32_t length);
