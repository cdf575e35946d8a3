/*
 * Holds the scene hooks for effects, with defaults that answer 0 and report themselves once.
 */
#include "battle/fx/fx_scene_ops.h"

#include "dbg/dbg.h"

namespace {

enum op : uint32_t { ANIM_ANGLE, OPS };
const char *const OP_NAMES[OPS] = {"actor_anim_angle"};
uint32_t g_said;

void unset(op o) {
    // One bit per operation limits the message to once until fx_scene_ops_reset clears the bits.
    if (g_said >> o & 1) return;
    g_said |= 1u << o;
    debug_printf("ERROR: EFFECT HOOK %s NOT INSTALLED \n", OP_NAMES[o]);
}

int32_t no_anim_angle(int32_t) {
    unset(ANIM_ANGLE);
    return 0;
}
constexpr fx_scene_ops_record NO_OPS = {no_anim_angle};

} // namespace

fx_scene_ops_record fx_scene_ops = NO_OPS;

void fx_scene_ops_reset(void) {
    fx_scene_ops = NO_OPS;
    g_said = 0;
}

int32_t fx_scene_ops_unset(const char **names, int32_t max) {
    const fx_scene_ops_record &o = fx_scene_ops, &d = NO_OPS;
    const bool at_default[OPS] = {
        o.actor_anim_angle == d.actor_anim_angle,
    };
    // Breaks the build when the record grows without op; the name and comparison must be added
    // too.
    static_assert(sizeof(fx_scene_ops_record) == OPS * sizeof(void *));
    int32_t n = 0;
    for (uint32_t i = 0; i < OPS; i++) {
        if (!at_default[i]) continue;
        // Counting goes on past max, so the result can exceed the names written.
        if (names && n < max) names[n] = OP_NAMES[i];
        n++;
    }
    return n;
}
