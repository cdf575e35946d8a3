// One timeline: the flash on runs 36-37 with the burst 500 in front of the acting actor,
// the blade trail from run 56 (four samples a run between the blade's last place and its
// new one, each a quad that fades over ten draws), and every target hit on run 79.
#include "effects/limit/vaunt.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *vaunt_handle;
vaunt_sample vaunt_trail[VAUNT_SAMPLES];

namespace {

constexpr int16_t RUN_FLASH = 36;
constexpr int16_t RUN_BURST = 37;
constexpr int16_t RUN_TRAIL = 56;
constexpr int16_t RUN_SOUND = 59;
constexpr int16_t RUN_HIT = 79;
constexpr int32_t BURST_SOUND = 18;
constexpr int32_t SWING_SOUND = 27;
constexpr int32_t BURST_SCALE = 6144;
constexpr int16_t BURST_PUSH = -1000;
constexpr int16_t TRAIL_RUNS = 15;
constexpr int32_t STEPS = 4; // samples a trail run makes between two blade places
constexpr int32_t BLADE_LENGTH = 1000;
// Equal to STEPS: the four quads of one run start at ages 3, 2, 1 and 0, so ageing them by 4 a run
// keeps neighbours along the band one age apart.
constexpr int16_t QUAD_AGE_STEP = 4;
constexpr int16_t QUAD_LAST_AGE = 39;

struct burst_data {
    psx_svector point; // slot bytes 4-9 (and pad)
    int16_t pad[5];
    int16_t push; // 18
};

uint16_t vaunt_mask;
int32_t vaunt_actor;
uint8_t *vaunt_packets;
const uint8_t vaunt_colour[3] = {255, 0, 128};
const psx_svector vaunt_base_point = {0, 0, 0, 0};
const psx_svector vaunt_tip_point = {0, 0, -1000, 0};
effect_sprite_draw vaunt_burst_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void fx_vaunt_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    vaunt_burst_draw.table = static_cast<spt_record *>(render_object_get_sprite(0, vaunt_handle));
    vaunt_burst_draw.page_batch = render_object_get_batch(0, vaunt_handle);
    vaunt_burst_draw.frame = uint16_t(s.word1);
    effect_matrix_at(&d.point, BURST_SCALE, d.push);
    vaunt_packets =
        static_cast<uint8_t *>(draw_effect_sprite(&vaunt_burst_draw, nullptr, 12, vaunt_packets));
    // Without its table the burst would wait for ever for a frame count: it ends.
    fx_sprite_advance(s, vaunt_burst_draw.table);
}

// Red goes in the low byte: {255, 0, 128} becomes 0x8000FF.
uint32_t packed(const uint8_t *rgb) {
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

// Draws the piece of band between the sample at pointer[0] and the one stored before it. It reads
// vaunt_trail directly, so both samples must stay put while the quad lives. Quads are made for
// index 1 and up, which keeps now - 1 inside the array.
void fx_vaunt_trail_quad(int32_t) {
    task_slot &s = fx_running_slot();
    const vaunt_sample *now = static_cast<const vaunt_sample *>(s.pointer[0]);
    const vaunt_sample *before = now - 1;
    const int32_t g = s.word1;
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    uint32_t xy[4];
    int32_t screen, flag = 0;
    psx_rot_trans_pers4_sxy(&before->base, &before->tip, &now->base, &now->tip, &xy[0], &xy[1],
                            &xy[2], &xy[3], &screen, &flag);
    // Bit 17 or 18 of the transform's flag skips the drawing alone; the ageing below still runs,
    // so a quad that cannot be projected ends on time.
    if (!(flag & 0x60000)) {
        uint8_t older[3], newer[3];
        // The older edge is cued one step further than the newer one, so neighbours share a
        // colour: a quad at age 3 gives its newer edge 3 * 4096 / 40 = 307, and the next one, at
        // age 2, gives its older edge the same 307.
        psx_depth_cue(vaunt_colour, (g + 1) * 4096 / 40, older);
        psx_depth_cue(vaunt_colour, g * 4096 / 40, newer);
        const uint32_t rgb[4] = {packed(older), packed(older), packed(newer), packed(newer)};
        fx_packet *p = reinterpret_cast<fx_packet *>(vaunt_packets);
        fx_fill_gouraud_quad(p, 0x3A, rgb, xy);
        fx_draw_prim(&p->head);
    }
    if (fx_paused()) return;
    s.word1 = int16_t(g + QUAD_AGE_STEP);
    if (s.word1 > QUAD_LAST_AGE) fx_end(s);
}

psx_svector between(const psx_svector &from, const psx_svector &to, int32_t h) {
    return {int16_t((to.x * h + from.x * (4096 - h)) >> 12),
            int16_t((to.y * h + from.y * (4096 - h)) >> 12),
            int16_t((to.z * h + from.z * (4096 - h)) >> 12), 0};
}

psx_svector plus(const psx_svector &a, const psx_svector &d, int32_t times) {
    return {int16_t(a.x + times * d.x), int16_t(a.y + times * d.y), int16_t(a.z + times * d.z), 0};
}

// Stores one blade sample on the first run and four on each of the other fourteen. word0 is the
// next free index in vaunt_trail and word1 the number of runs done. A held timeline returns first,
// so it uses up no run.
void fx_vaunt_trail(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int32_t n = s.word0;
    psx_svector base = {0, 0, 0, 0}, tip = {0, 0, 0, 0};
    if (limit_load_blade_frame(vaunt_actor)) {
        base = limit_blade_point(&vaunt_base_point);
        tip = limit_blade_point(&vaunt_tip_point);
    }
    if (n == 0) {
        vaunt_trail[0] = {base, tip};
        n = 1;
    } else {
        const vaunt_sample last = vaunt_trail[n - 1];
        for (int32_t i = 1; i <= STEPS && n < VAUNT_SAMPLES; i++) {
            const psx_svector a = between(last.base, base, 1024 * i);
            const psx_svector b = between(last.tip, tip, 1024 * i);
            psx_svector d;
            fx_vaunt_fit_segment(&a, &b, BLADE_LENGTH, &d);
            // Blending two differently turned blades gives a segment that is too short. d is the
            // missing stretch along the blade, so moving the base by d and the tip by 2 d restores
            // the length: at 900 long d is 100, the base slides 100, the tip 200, and the segment
            // measures 1000.
            vaunt_trail[n] = {plus(a, d, 1), plus(b, d, 2)};
            // The sample is kept even when no task is free, so the band loses one quad and later
            // ones still join up.
            if (task_slot *q = fx_add_task(fx_vaunt_trail_quad)) {
                q->word1 = int16_t(STEPS - i);
                q->pointer[0] = &vaunt_trail[n];
            }
            n++;
        }
    }
    s.word0 = int16_t(n);
    s.word1++;
    if (s.word1 >= TRAIL_RUNS) fx_end(s);
}

// Puts the burst halfway along the blade, since ahead is -500 on the axis where the tip is at
// -1000. If no blade frame loads the point is the origin, and if no slot is free the flash and the
// sound still play.
void add_burst(void) {
    psx_svector point = {0, 0, 0, 0};
    static const psx_svector ahead = {0, 0, -500, 0};
    if (limit_load_blade_frame(vaunt_actor)) point = limit_blade_point(&ahead);
    if (burst_data *b = fx_add<burst_data>(fx_vaunt_burst)) {
        b->point = point;
        b->push = BURST_PUSH;
    }
    screen_flash_out(5);
    limit_sound_at(BURST_SOUND, &point);
}

void fx_vaunt_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case RUN_FLASH:
        screen_flash_in(1);
        break;
    case RUN_BURST:
        add_burst();
        break;
    case RUN_TRAIL:
        if (task_slot *t = fx_add_task(fx_vaunt_trail)) t->word0 = 0;
        break;
    case RUN_SOUND:
        limit_sound_at_actor(SWING_SOUND, vaunt_actor);
        break;
    case RUN_HIT:
        limit_strike_all(vaunt_mask);
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

// The mask and actor are stored for the timeline to read on later runs. If it gets no task, the
// ten target bits are tested and those set are struck at once, so no hit is lost: mask 5 strikes 0
// and 2.
void begin_fx_vaunt(uint16_t mask, int32_t actor) {
    vaunt_mask = mask;
    vaunt_actor = actor;
    if (!fx_add_task(fx_vaunt_main))
        for (int32_t i = 0; i < 10; i++)
            if (mask >> i & 1) limit_strike_now(i);
}

} // namespace

// The unit vector is in 4096ths, hence the shift by 12. With a at the origin, b at z = -900 and
// length 1000, out->z is -1000 + 900 = -100.
psx_svector *fx_vaunt_fit_segment(const psx_svector *a, const psx_svector *b, int32_t length,
                                  psx_svector *out) {
    const psx_vector ab = {b->x - a->x, b->y - a->y, b->z - a->z};
    psx_vector u;
    psx_vector_normal(&ab, &u);
    out->x = int16_t(a->x + ((length * u.x) >> 12) - b->x);
    out->y = int16_t(a->y + ((length * u.y) >> 12) - b->y);
    out->z = int16_t(a->z + ((length * u.z) >> 12) - b->z);
    out->pad = 0;
    return out;
}

void load_fx_vaunt(void) {
    fx_load_module(&vaunt_handle, "LIMIT/VAUNT");
}

int32_t start_fx_vaunt(uint16_t targets, int32_t actor) {
    load_fx_vaunt();
    vaunt_packets = psx_get_prim_buffer();
    begin_fx_vaunt(targets, actor);
    return 0;
}
