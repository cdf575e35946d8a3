// The summon family's modules.
#include "effects/registry.h"

// Empty until the family's modules are listed; one zeroed row keeps the array whole.
const fx_module fx_summon_modules[1] = {};
const int32_t fx_summon_module_count = 0;
