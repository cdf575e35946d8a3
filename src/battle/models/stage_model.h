// Battle stages (a header block and separately drawn parts, numbered from 1), the stage
// depth table, and the small raw models of the battle data folder: the shadow and the
// target marker.
#pragma once

#include <cstdint>

struct battle_load_opts;
struct render_setup;
struct rsd_list;
struct rsd_resource;
struct tim_image;

constexpr int32_t BATTLE_STAGE_COUNT = 90;

struct stage_model {
    int32_t number;
    uint8_t *header; // the B file as stored
    int32_t header_size;
    rsd_list *parts; // part i of the list is stage part i + 1
};

// The stage kind and the byte after it, the first two bytes of the header (0 for a
// header too short to hold them).
int32_t stage_kind(const stage_model *stage);
int32_t stage_header_byte(int32_t offset, const stage_model *stage);
int32_t stage_part_count(const stage_model *stage);

stage_model *build_stage_model(int32_t number, battle_load_opts *opts, render_setup *setup,
                               const char *name);
void stage_free(stage_model *stage);
void draw_stage_part(uint32_t colour, int32_t part, stage_model *stage);
rsd_resource *stage_get_part(int32_t part, stage_model *stage);
int32_t stage_flag(int32_t number);

rsd_resource *load_battle_data_model(int matrix, int32_t blend_mode, const char *name,
                                     tim_image *tim);
rsd_resource *load_shadow_model(int matrix);
