// Stand-ins for services of modules not built yet that the party statistics call. Each
// is weak so that the module's own definition replaces it; each does nothing.
#include "main/party_stats.h"
#include "menu/party.h"

// Menu screens: the special-command tables of each party slot.
__attribute__((weak)) void party_fill_special_tables(void) {}

// Battle rules: reorders the slot's magic entries by the configured magic order.
__attribute__((weak)) void sort_member_magic_list(int32_t slot) {}
