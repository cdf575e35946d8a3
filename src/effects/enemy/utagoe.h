// SPECIAL/UTAGOE (enemy attack 116; by its preload only): a stream of small wobbling notes
// from the attacker's hit joint to points around the targets under a darkened stage,
// every target struck at frame 53.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *utagoe_handle;
// The sway a note starts with: a small fixed amplitude that grows by a sixteenth a frame.
constexpr int16_t UTAGOE_SWAY_START = 48;
void load_fx_utagoe(void);
int32_t start_fx_utagoe(uint16_t targets, int32_t actor);
