// The limit breaks' modules.
#include "effects/registry.h"

// Empty until the family's modules are listed; one zeroed row keeps the array whole.
const fx_module fx_limit_modules[1] = {};
const int32_t fx_limit_module_count = 0;
