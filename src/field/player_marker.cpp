// The player marker, the field's debug overlay and the per-frame batch resets.
#include "field/field_parts.h"

void init_player_marker(render_setup *setup, app_record *app) {}

void free_player_marker(void) {}

void field_debug_overlay(app_record *app) {}

void reset_field_batches(void) {}
