// A field module of the tests' own for the hub and start-up tests: its entries report
// their calls to a sink, and its module shows the sample scene for a moment and then
// leaves on a tour: the first visit opens the menu, the second meets a battle, the third
// ends play.
#pragma once

#include <cstdint>

#include "field/field.h"

// Frames the fake's module shows before it hands back to the hub.
constexpr int32_t FAKE_FIELD_FRAMES = 60;

// Where the fake's entries report their calls, one formatted line each (null: nowhere).
using fake_field_sink = void (*)(const char *call);
void fake_field_set_sink(fake_field_sink sink);

// Fills the table with the fake's entries.
void fake_field_register(field_module_table *table);

// The fake's module callbacks, which the hub installs for main_state 1.
void fake_field_enter(app_record *app);
void fake_field_frame(app_record *app);
void fake_field_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void fake_field_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
