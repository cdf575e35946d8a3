// Capability dumps of the display driver, its surfaces and the Direct3D devices,
// written through the debug output, and the derived capability words per device (the
// render_state ids a device supports and its alpha-blending kinds).
#pragma once

#include <cstdint>

struct host_ddcaps;
struct host_d3d_prim_caps;
struct host_d3d_device_desc;

// Rows of the record's caps_summary: each a pair of words (supported render_state ids,
// alpha-blending kinds).
enum : int {
    CAPS_HW_TRIANGLE = 0,
    CAPS_HW_LINE = 1,
    CAPS_EMU_TRIANGLE = 2,
    CAPS_EMU_LINE = 3,
};

// Alpha-blending kinds (word 1 of a pair).
enum : uint32_t {
    CAPS_BLEND_FLAT = 1,
    CAPS_BLEND_GOURAUD = 2,
    CAPS_BLEND_STIPPLED = 4,
};

int caps_print_flag(uint32_t flags, uint32_t bit, const char *name);
void caps_print_surface(uint32_t caps);
void caps_print_driver(const host_ddcaps *caps);
int caps_print_compare(uint32_t caps);
// Adds the derived bits to words[0] and words[1].
void caps_print_primitive(const host_d3d_prim_caps *caps, uint32_t *words);
// Writes only when caps_option is set, but always derives the words.
void caps_print_device(int caps_option, const host_d3d_device_desc *desc, uint32_t *triangle_words,
                       uint32_t *line_words);
