// Field backgrounds from painted pictures: the image section (palettes and the texels in
// video-memory layout), the tile map that cuts the pictures into the four layers, and the
// prebuilt background that the game's own build makes of the two.
//
// The description in text form, one statement a line ('#' starts a comment):
//   depth 8|16                 palettised (256-entry palettes) or direct 15-bit colour
//   origin X Y                 background position of every picture's top-left pixel
//   scroll L T R B             the camera scroll limits the back layer's size comes from
//   map ID                     the map id the build runs as (its near plane too)
//   camera R*9 TX TY TZ OX OY D  the map's camera section (rotation 4.12 row by row,
//                              translation, picture centre, projection distance): the cover
//                              tiles' depths are projected through it as the field projects
//                              its models; without it they keep their depth words' own scale
//   palettes N                 N palettes of 256 entries, all black
//   colour P I R G B           entry I of palette P (channels 0-31; 0 0 0 is transparent)
//   ramp P FIRST N R G B R G B N entries from the first colour to the second
//   picture W H                a new picture (numbered from 0), all pixels 0
//   rect PIC X Y W H V         fills a rectangle (a palette index, or a 15-bit colour)
//   checker PIC X Y W H C V1 V2  a checker board of cells C pixels wide
//   back PIC X Y W H PAL       back tiles (16x16) over the rectangle, palette PAL
//   cover PIC X Y W H PAL DEPTH [blend MODE] [state S MASK]   cover tiles with a depth
//   lower PIC X Y W H PAL [blend MODE] [state S MASK]         lower plain tiles (32x32)
//   upper PIC X Y W H PAL [blend MODE] [state S MASK]         upper plain tiles (32x32)
// Rectangles of tiles are in picture pixels and must lie on the tile grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum bg_region_layer { BG_REGION_BACK, BG_REGION_COVER, BG_REGION_LOWER, BG_REGION_UPPER };

struct bg_picture {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels; // palette indices (depth 8) or 15-bit colours (depth 16)
};

struct bg_region {
    int layer = BG_REGION_BACK;
    int picture = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int palette = 0;
    uint16_t depth = 0; // cover tiles
    int blended = 0;    // drawn semi-transparent from a blend page
    int blend_mode = 0; // 0 half, 1 additive, 2 subtractive, 3 quarter
    uint8_t state = 0;  // state parameter 0-63 (0: always shown)
    uint8_t mask = 0;
};

struct bg_description {
    int depth = 8;
    int origin_x = -160, origin_y = -120;
    int16_t scroll[4] = {-160, -120, 144, 104};
    uint16_t map_id = 0;
    std::vector<uint8_t> camera; // section 1; empty: none
    int palette_count = 0;
    std::vector<uint16_t> palettes; // palette_count x 256 colours
    std::vector<bg_picture> pictures;
    std::vector<bg_region> regions;
};

struct bg_sections {
    std::vector<uint8_t> image;    // section 3
    std::vector<uint8_t> tiles;    // section 5
    std::vector<uint8_t> prebuilt; // section 8
};

// A 15-bit console colour from 5-bit channels; 0 0 0 becomes the darkest opaque black
// when opaque is set (0 is the transparent colour).
uint16_t bg_colour15(int red, int green, int blue, bool opaque = true);

int bg_description_parse(const std::string &text, bg_description *out, std::string *error);
// Sections 3 and 5 only.
int bg_write_image_and_tiles(const bg_description &d, bg_sections *out, std::string *error);
// All three; the prebuilt background comes from the game's own parse and build of the
// other two.
int bg_write_sections(const bg_description &d, bg_sections *out, std::string *error);
// The scroll limits as the map information section carries them (20 bytes, the limits at
// offset 12).
std::vector<uint8_t> bg_info_section(const bg_description &d);
