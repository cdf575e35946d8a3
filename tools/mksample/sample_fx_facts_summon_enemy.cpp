// The summon and enemy modules' file facts: none until their families' data lands.
#include "sample_fx.h"

const fx_file_fact fx_facts_summon_enemy[1] = {};
const int32_t fx_facts_summon_enemy_count = 0;
