// The effect modules as the dispatch meets them: their loaders and start entries in the
// effect tables. An effect row whose module is not built yet plays the stand-in effect.
#pragma once

#include <cstdint>

// Fills the effect tables, the all-target forms, the summon and extra-model start rows and
// the preload table and index from the registry (registry.cpp).
void install_effect_modules(void);
// The battle ends: modules that hold their tasks for a later entry let the hold go and put
// back the actors they moved, and what an effect cut off still holds is freed (registry.cpp).
void end_effect_holds(void);

// The stand-in: strikes each target (lowest first, one a frame) after a short delay, as
// an effect's hits would, and shows nothing.
int32_t start_fx_standin(uint16_t targets, int32_t actor);
void load_fx_standin(void);
