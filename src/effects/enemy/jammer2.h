// SPECIAL/JAMMER2 (enemy attack 137; by its preload only) and its twin SPECIAL/JAMMER
// (attack 113): spinning musical notes from the attacker's joint 9, lights and sparks on
// the targets. JAMMER2 sends one stream to the targets' centre, shows a rainbow fixed in
// front of the camera while the stage dims toward green, and strikes every target at frame
// 60; JAMMER sends a stream to each target, 4 frames apart, each struck at its frame 30.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

// What a twin keeps: its set and cursor, its rows, its draw records and the tasks of its
// notes, sparks and flashes.
struct jammer_module {
    render_object *handle;
    void *cursor;
    int16_t row_notes, row_sparks, spark_kinds;
    task_routine note, spark, flash;
    effect_sprite_draw spark_sprite, note_sprite;
    effect_model_draw flash_model;
};
extern jammer_module jammer2;

// The twins' pieces: a note from the start toward the aim, a fifteenth of the way a frame
// and scattered sideways by `scatter`; two sparks about a target's hit joint; the tasks.
void jammer_note_toward(jammer_module &m, const psx_svector &start, const psx_svector &aim,
                        int32_t scatter);
void jammer_sparks(jammer_module &m, const psx_svector &at);
void jammer_flash_at(jammer_module &m, const psx_svector &at);
void jammer_note(jammer_module &m);
void jammer_spark(jammer_module &m);
void jammer_flash(jammer_module &m);

extern int16_t jammer2_rainbow_level;
void load_fx_jammer2(void);
int32_t start_fx_jammer2(uint16_t targets, int32_t actor);
