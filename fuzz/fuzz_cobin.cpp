// CO.BIN of any bytes through the arena's loader: refused sections leave the arena data
// empty or bounded, and every word the reels may ask for reads inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "battle/rules/arena.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 17)) return 0;
    load_arena_sections(data, int32_t(size));
    if (arena_data_size < 0 || arena_data_size > ARENA_SECTION_SPAN) abort();
    if ((arena_data == nullptr) != (arena_data_size == 0)) abort();
    uint32_t sum = 0;
    for (int32_t i = -1; i <= 128 * 21; i++)
        sum += arena_data_word(i);
    (void)sum;
    release_arena_data();
    return 0;
}
