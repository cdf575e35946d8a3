// The world map's small tables on any bytes: the input fills wm.ta, mes and field.tbl
// in turn, and their readers look at every record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wm/module/wm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    memset(wm_ta_buffer, 0, sizeof wm_ta_buffer);
    memset(wm_mes_buffer, 0, sizeof wm_mes_buffer);
    memset(wm_field_table, 0, sizeof wm_field_table);
    memcpy(wm_ta_buffer, data, size < sizeof wm_ta_buffer ? size : sizeof wm_ta_buffer);
    memcpy(wm_mes_buffer, data, size < sizeof wm_mes_buffer ? size : sizeof wm_mes_buffer);
    memcpy(wm_field_table, data, size < sizeof wm_field_table ? size : sizeof wm_field_table);
    int32_t count = int32_t(data && size >= 4 ? data[0] | data[1] << 8 : 0);
    wm_texture_animation_count = count > WM_ANIMATED_TEXTURES ? WM_ANIMATED_TEXTURES : count;
    for (int32_t i = 0; i < WM_ANIMATED_TEXTURES; i++) {
        wm_texture_animation_record r;
        if (wm_texture_animation(i, &r)) wm_animation_frame(r, 12345);
    }
    for (int32_t i = -1; i < 2100; i++)
        if (const uint8_t *t = wm_text(i))
            if (t < wm_mes_buffer || t >= wm_mes_buffer + sizeof wm_mes_buffer) __builtin_trap();
    for (uint32_t code = 0; code < 0x4200; code += 0x80)
        wm_set_field_entry(code);
    return 0;
}
