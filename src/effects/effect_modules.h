// The effect modules as the dispatch meets them: their loaders and start entries in the
// effect tables.
#pragma once

#include <cstdint>

// Fills the effect tables, the all-target forms, the summon and extra-model start rows and
// the preload table and index from the registry (registry.cpp).
void install_effect_modules(void);
// The battle ends: modules that hold their tasks for a later entry let the hold go and put
// back the actors they moved, and what an effect cut off still holds is freed (registry.cpp).
void end_effect_holds(void);
