// SPECIAL/BAKYU (enemy attack 27): a charged beam from the attacker's joint at each target:
// a pulsing cone, balls and ribbons that leap out and are drawn back onto the beam's line,
// the camera trembling; the target is struck at frame 20. The ribbons leave glowing
// segments in a pool of line records, drawn as fading quads; each target's timeline holds
// the action until the last segment has faded, then brings the stage back.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

// A segment of a streak: live 0 when free; its age in frames; its two ends.
struct fx_line_record {
    int16_t live;
    int16_t age;
    psx_svector a, b;
};
static_assert(sizeof(fx_line_record) == 20);
constexpr int16_t FX_LINE_LIFE = 8; // drawn at ages 0-7

// The first free record taken (live, age 0), or null when every record is live: the
// segment is then not drawn.
fx_line_record *take_line_record(fx_line_record *pool, int32_t count);
void free_line_records(fx_line_record *pool, int32_t count);
// One frame older; freed after age 7.
void age_line_record(fx_line_record &r);

constexpr int32_t BAKYU_LINES = 200;
extern render_object *bakyu_set;
extern fx_line_record bakyu_lines[BAKYU_LINES];
extern int32_t bakyu_fade_level; // the beams' shared fade, 0 at each start
void load_fx_bakyu(void);
int32_t start_fx_bakyu(uint16_t targets, int32_t actor);
