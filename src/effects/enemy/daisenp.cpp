// Dust records lie on the floor around the spawner and drift toward it; three swirls a
// frame rise from it in widening turns. Variant 1's spawner travels from one side of the
// targets to the other in 60 frames, swaying sideways by eight times its speed.
#include "effects/enemy/daisenp.h"

#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/swarm_pieces.h"
#include "effects/frame/fx_frame.h"

// Drives a dust whirlwind from a spawner task. The entry sets the variant, loads the module and
// hands a setup routine to the swarm code; the setup places the main task and fills its data, and
// for variant 1 also works out the line to travel. Each frame the main task sets the stage fade,
// adds dust and swirls at the spawner, moves it if it travels and publishes its position as the
// attractor. Dust tasks hold just an index into the shared record ring and pull their records
// toward that attractor, while swirls carry their own state.
render_object *daisenp_handle;
int32_t daisenp_variant;
psx_svector daisenp_attractor;

namespace {

constexpr int32_t WIND_SOUND = 362;
constexpr int16_t DUST_FIRST = 2, DUST_LAST = 44, SWIRL_FIRST = 5, SWIRL_LAST = 49;
constexpr int16_t HIT_FRAME = 55, END_FRAME = 60, TRAVEL_FRAMES = 60;
constexpr int16_t SPRITE_LAST = 11, DUST_RECORDS = 4, SWIRLS = 3;
constexpr int16_t HALF[2] = {2304, 3456}, SIZE_BASE[2] = {7840, 9479};

// Dust frames 2 to 44 push four records each, 172 in all, so one run does not come round to
// records still in use.
swarm_record daisenp_records[311];
swarm_ring daisenp_ring = {daisenp_records, 311, 0};
uint16_t daisenp_mask;
void *daisenp_cursor;
effect_sprite_draw swirl_sprite = {nullptr, nullptr, 36, 36, 36, 0, 0, nullptr};
effect_sprite_draw dust_sprite = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
// Variant 1's travel: the base point on the line, the unit sideways vector, the step.
int32_t base_x, base_z;
psx_vector sideways, velocity;

// The setup reaches this data by casting the swarm_box it gets back, so the fields must keep their
// places.
struct main_data {
    psx_svector position; // words 2-5
    int16_t phase;        // word 6
    int16_t step;         // word 7
    int16_t h;            // word 8
    int16_t width;        // word 9
    int16_t size_base;    // word 10
    int16_t pad;          // word 11
    int16_t speed;        // word 12
};
struct swirl_data {
    psx_svector base; // words 2-5
    int16_t angle;    // word 6
    int16_t spin;     // word 7
    int16_t size;     // word 8
    int16_t radius;   // word 9
    int16_t rise;     // word 10
    int16_t growth;   // word 11
};

// A dust record moves a 32nd of its distance toward the attractor.
void drift(swarm_record &r) {
    const psx_vector to = {daisenp_attractor.x - r.x, daisenp_attractor.y - r.y,
                           daisenp_attractor.z - r.z};
    // A difference can reach 65535, whose square overflows 32 bits, so the sum is made in 64 and
    // capped before the root.
    const int64_t square = int64_t(to.x) * to.x + int64_t(to.y) * to.y + int64_t(to.z) * to.z;
    // A record already on the attractor has no direction to normalise.
    if (square == 0) return;
    psx_vector unit{};
    psx_vector_normal(&to, &unit);
    // A record 3200 away moves about 100 now and 96 the next time, slowing as it nears; closer
    // than 32 units the division gives 0 and it rests.
    const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)) / 32;
    r.x = int16_t(r.x + unit.x * distance / 4096);
    r.y = int16_t(r.y + unit.y * distance / 4096);
    r.z = int16_t(r.z + unit.z * distance / 4096);
}

void fx_daisenp_dust(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t first = slot_data<swarm_sprite_data>(s).first;
    const int32_t held = fx_paused();
    for (int32_t i = 0; i < DUST_RECORDS; i++) {
        // The four indices wrap at the end of the ring: a first of 309 gives 309, 310, 0 and 1.
        swarm_record &r = daisenp_records[fx_safe_mod(first + i, daisenp_ring.count)];
        if (!held) drift(r);
        swarm_sprite(&dust_sprite, daisenp_handle, {r.x, r.y, r.z, 0}, r.size, 4, s.word1, 64,
                     &daisenp_cursor);
    }
    swarm_count(s, SPRITE_LAST);
}

void fx_daisenp_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_data &d = slot_data<swirl_data>(s);
    const psx_svector at = {int16_t(d.base.x + d.radius * psx_rcos(d.angle) / 4096), d.base.y,
                            int16_t(d.base.z - d.radius * psx_rsin(d.angle) / 4096), 0};
    swarm_sprite(&swirl_sprite, daisenp_handle, at, d.size, 4, s.word1, 36, &daisenp_cursor);
    // The swirl moves only after swarm_count returns true; otherwise its state is left as it was
    // drawn.
    if (!swarm_count(s, SPRITE_LAST)) return;
    d.base.y = int16_t(d.base.y + d.rise);
    d.angle = int16_t(d.angle - d.spin);
    d.size = int16_t(d.size + d.size / 256);
    // The radius takes the present growth before the growth rises by a sixteenth, so the circle
    // widens faster and faster: growth 160 takes radius 48 to 208, then 170 takes it to 378.
    d.radius = int16_t(d.radius + d.growth);
    d.growth = int16_t(d.growth + d.growth / 16);
}

void add_swirl(const main_data &m, int32_t i) {
    // The swirls of one frame start 64 apart, a 64th of a turn, from an angle tied to the ring's
    // write index.
    const int16_t angle = int16_t(((daisenp_ring.write + i) * 64) % 4096);
    const int16_t spin = int16_t(fx_rand_mod(28) + 32);
    // The factor runs from 0.75 to just under 1.375, so a base of 7840 gives sizes from 5880 to
    // 10778.
    const int16_t size = int16_t(m.size_base * (fx_rand_mod(2560) + 3072) / 4096);
    int16_t radius, rise, growth;
    if (daisenp_variant == 0) {
        radius = int16_t(fx_rand_mod(180) + 48);
        rise = int16_t(-fx_rand_mod(260) - 500);
        growth = int16_t(fx_rand_mod(100) + 120);
    } else {
        radius = int16_t(fx_rand_mod(110) + 32);
        rise = int16_t(-fx_rand_mod(220) - 400);
        growth = int16_t(fx_rand_mod(80) + 100);
    }
    if (swirl_data *d = fx_add<swirl_data>(fx_daisenp_swirl))
        *d = {m.position, angle, spin, size, radius, rise, growth};
}

void add_dust(const main_data &m) {
    int16_t first = 0;
    for (int32_t i = 0; i < DUST_RECORDS; i++) {
        const int16_t x = int16_t(m.position.x + fx_rand_mod(m.width) - m.h);
        const int16_t z = int16_t(m.position.z + fx_rand_mod(m.width) - m.h);
        const int16_t at = daisenp_ring.push({x, 0, z, uint16_t(swarm_size(m.size_base))});
        // One index stands for all four records, which works because they are pushed one after
        // another with nothing between.
        if (i == 0) first = at;
    }
    if (swarm_sprite_data *d = fx_add<swarm_sprite_data>(fx_daisenp_dust)) d->first = first;
}

void travel(main_data &m) {
    // The base stays on the straight line and the sway is added to a fresh position each time, so
    // the swaying does not build up into the path.
    base_x += velocity.x;
    base_z += velocity.z;
    const int32_t w = 8 * m.speed * psx_rsin(m.phase) / 4096;
    m.phase = int16_t(m.phase + m.step);
    m.position = {int16_t(base_x + w * sideways.x / 4096), 0,
                  int16_t(base_z + w * sideways.z / 4096), 0};
}

void fx_daisenp_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &m = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f <= 7) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(256 * f);
    } else if (f <= 47) {
        stage_fade_level = 2048;
    } else if (f <= 59) {
        // Falls from 2048 at frame 48 to 178 at frame 59; the last step to 0 is made when
        // swarm_close reports the end.
        stage_fade_level = int16_t(2048 - 170 * (f - 48));
    }
    if (f >= DUST_FIRST && f <= DUST_LAST) add_dust(m);
    if (f >= SWIRL_FIRST && f <= SWIRL_LAST)
        for (int32_t i = 0; i < SWIRLS; i++)
            add_swirl(m, i);
    if (f < END_FRAME) {
        // Steps are taken in frames 0 to 59, matching the 60 that the speed was divided by. Dust
        // and swirls were added above, so they start from the position before this step.
        if (daisenp_variant == 1) travel(m);
        daisenp_attractor = m.position;
    }
    if (swarm_close(s, f, daisenp_mask, HIT_FRAME, END_FRAME)) stage_fade_level = 0;
}

void fx_daisenp_setup(int32_t) {
    const int32_t v = daisenp_variant == 1;
    swarm_box *b = swarm_place(fx_daisenp_main, daisenp_mask, {0, HALF[v], 0, 0, SIZE_BASE[v]});
    if (!b) return;
    main_data &m = *reinterpret_cast<main_data *>(b);
    m.h = HALF[v];
    m.width = int16_t(2 * HALF[v]);
    m.size_base = SIZE_BASE[v];
    m.position.y = 0;
    m.pad = 0;
    m.phase = m.step = m.speed = 0;
    daisenp_attractor = m.position;
    if (!v) return;
    m.phase = int16_t(fx_rand_mod(4096));
    m.step = int16_t(fx_rand_mod(96) + 72);
    // Each offset lies between -6048 and 6045.
    const int32_t dx = (fx_rand_mod(4032) - 2016) * 3;
    const int32_t dz = (fx_rand_mod(4032) - 2016) * 3;
    base_x = m.position.x + dx;
    base_z = m.position.z + dz;
    // From centre + d to centre - d.
    const psx_vector span = {-2 * dx, 0, -2 * dz};
    psx_vector unit{};
    // With both offsets 0 the unit vector stays zero, and the spawner then stands still at the
    // centre.
    if (dx || dz) psx_vector_normal(&span, &unit);
    // The span is at most 12096 on each axis, so the sum of squares, 292626432, fits in 32 bits.
    m.speed = int16_t(psx_sqrt(span.x * span.x + span.z * span.z) / TRAVEL_FRAMES);
    velocity = {m.speed * unit.x / 4096, 0, m.speed * unit.z / 4096};
    // The unit vector turned a quarter in the floor plane, so the sway runs straight across the
    // travel.
    sideways = {-unit.z, 0, unit.x};
}

void begin_fx_daisenp(uint16_t targets, int32_t) {
    daisenp_mask = targets;
    daisenp_ring.write = 0;
    swarm_begin(fx_daisenp_setup, targets);
    play_effect_sound(' ', pan_of_targets(targets), WIND_SOUND);
}

} // namespace

void load_fx_daisenp(void) {
    fx_load_module(&daisenp_handle, "special/daisenp");
}

int32_t start_fx_daisenp_0(uint16_t targets, int32_t actor) {
    daisenp_variant = 0;
    load_fx_daisenp();
    begin_fx_daisenp(targets, actor);
    return 0;
}

int32_t start_fx_daisenp_1(uint16_t targets, int32_t actor) {
    // The variant must be set before the effect begins, because the setup picks sizes and travel
    // by it.
    daisenp_variant = 1;
    load_fx_daisenp();
    begin_fx_daisenp(targets, actor);
    return 0;
}
