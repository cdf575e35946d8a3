/*
 * Binds the shared sickle code to one module record: each small task passes kama to the matching
 * shared function, and the record in turn names those tasks, so a timeline adds pieces that come
 * back to the same settings and cursor.
 */
#include "effects/enemy/kama.h"

#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"

namespace {

void fx_kama_sickle(int32_t) {
    kama_sickle(kama);
}
void fx_kama_flash(int32_t) {
    kama_flash(kama);
}
void fx_kama_cut(int32_t) {
    kama_cut(kama);
}
void fx_kama_main(int32_t) {
    kama_main(kama);
}
void fx_kama_launch(int16_t target, int16_t actor) {
    hari_launch(fx_kama_main, target, actor, 0);
}

void begin_fx_kama(uint16_t targets, int32_t actor) {
    kama_begin(fx_kama_launch, targets, actor);
}

} // namespace

// Filled by position, so the order must follow kama_module; the last four values are sickles,
// fade, black_far and mark_scale.
kama_module kama = {nullptr,
                    nullptr,
                    {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                    {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr},
                    {nullptr, 0, 0, 0, 0, 0},
                    fx_kama_sickle,
                    fx_kama_flash,
                    fx_kama_cut,
                    1,
                    0,
                    1,
                    4096};

void load_fx_kama(void) {
    fx_load_module(&kama.handle, "SPECIAL/KAMA");
}

int32_t start_fx_kama(uint16_t targets, int32_t actor) {
    load_fx_kama();
    begin_fx_kama(targets, actor);
    return 0;
}
