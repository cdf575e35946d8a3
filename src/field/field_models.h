// The field models and their placement on their actors.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct render_setup;

void set_model_base_path(const char *folder);
const char *model_base_path(void);
int create_field_models(render_setup *setup, app_record *app);
void free_field_models(void);
void place_field_models(app_record *app);

// The player marker (player_marker.cpp).
void init_player_marker(render_setup *setup, app_record *app);
void free_player_marker(void);
void field_debug_overlay(app_record *app);
void reset_field_batches(void);
// The number of animations of a field model; 0 when it has none or does not exist.
int32_t field_model_anim_count(int32_t model_number);
