// The starfall of NOZAN's kit with SAZAN's own record: its values are the bursts of the
// frames 67-73 that 3 divides and spark variant 0 at scale 4096.
#include "effects/enemy/sazan.h"

#include "effects/enemy/nozan.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"

render_object *sazan_handle;

namespace {

void fx_sazan_main(int32_t);
void fx_sazan_star(int32_t);
void fx_sazan_meteor(int32_t);
void fx_sazan_impact(int32_t);
void fx_sazan_spark(int32_t);

// Carries this module's own task routines, so the shared starfall code can start tasks that come
// back through the wrappers below. The initialisers go by position and must follow the field order
// of starfall_module. The handle is held by address, so the record sees whatever the load writes
// there.
starfall_module sazan = {&sazan_handle,
                         nullptr,
                         0,
                         {0, 0, 0, 0},
                         4096,
                         67,
                         73,
                         3,
                         fx_sazan_main,
                         fx_sazan_star,
                         fx_sazan_meteor,
                         fx_sazan_impact,
                         fx_sazan_spark,
                         {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr},
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, 0, 0, 0, 0, 0},
                         {nullptr, 0, 0, 128, 0, 0}};

// A task routine receives only a number, so each wrapper looks up the running slot and hands it
// on.
void fx_sazan_main(int32_t) {
    starfall_main(fx_running_slot());
}
void fx_sazan_star(int32_t) {
    starfall_star(fx_running_slot());
}
void fx_sazan_meteor(int32_t) {
    starfall_meteor(fx_running_slot());
}
void fx_sazan_impact(int32_t) {
    starfall_impact(fx_running_slot());
}
// Looks in the sequence pool, unlike the other four wrappers.
void fx_sazan_spark(int32_t) {
    starfall_spark(fx_running_slot(FX_SEQUENCE_POOL));
}

} // namespace

void load_fx_sazan(void) {
    fx_load_module(&sazan_handle, "SPECIAL/SAZAN");
}

void begin_fx_sazan(uint16_t targets, int32_t actor) {
    load_fx_sazan();
    // Set after the load and before starfall_begin, which receives the record with its cursor
    // ready.
    sazan.cursor = psx_get_prim_buffer();
    starfall_begin(&sazan, targets, actor);
}

int32_t start_fx_sazan(uint16_t targets, int32_t actor) {
    begin_fx_sazan(targets, actor);
    return 0;
}
