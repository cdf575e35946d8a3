// limit3/mrk_toln: ribbons twisting around the path of the acting actor's joint entry 10,
// bright at the head and dark at the tail, then sparks where the blow lands. The blue
// form plays one trio of ribbons; the red form a second, wider trio, more sparks and smoke.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *mrk_toln_handle;
void load_fx_mrk_toln(void);
int32_t start_fx_mrk_toln(uint16_t targets, int32_t actor);
int32_t start_fx_mrk_toln_2(uint16_t targets, int32_t actor);

constexpr int32_t MRK_TOLN_TRAILS = 6;
constexpr int32_t MRK_TOLN_POINTS = 24;
constexpr int32_t MRK_TOLN_SPARKS = 222;

// The colours and twist of one kind of ribbon: the far colour is the head's, the near
// colour (r, g, b, 0) the tail's.
struct mrk_toln_colour_set {
    uint8_t far_colour[3];
    uint8_t near_colour[4];
    int32_t step;    // twist per frame
    int32_t spacing; // twist between points
};
extern mrk_toln_colour_set mrk_toln_colours[2];

// A ring of one trail's points: index k always names point k of the trail. A full ring
// keeps 23 points; each further push drops the oldest.
struct mrk_toln_ring {
    int32_t head, tail, length;
    psx_svector *refs[MRK_TOLN_POINTS];
};
extern psx_svector mrk_toln_points[MRK_TOLN_TRAILS][MRK_TOLN_POINTS];
extern mrk_toln_ring mrk_toln_trails[MRK_TOLN_TRAILS];

struct mrk_toln_spark {
    psx_svector position, velocity;
    int16_t size;
};
extern mrk_toln_spark mrk_toln_sparks[MRK_TOLN_SPARKS];
extern int32_t mrk_toln_spark_next;

extern int32_t mrk_toln_actor;
extern int32_t mrk_toln_first_target;

void mrk_toln_clear_trails(void);
void mrk_toln_trail_push(mrk_toln_ring *ring, psx_svector *point);
