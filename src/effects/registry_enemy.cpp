// The enemy family's modules.
#include "effects/registry.h"

// Empty until the family's modules are listed; one zeroed row keeps the array whole.
const fx_module fx_enemy_modules[1] = {};
const int32_t fx_enemy_module_count = 0;
