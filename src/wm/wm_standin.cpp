// Stands in for the world map until it is built: the words the hub and the field read.
#include "wm/wm.h"

uint32_t wm_entry_word;
uint32_t wm_battle_word;
