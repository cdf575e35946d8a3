// The actor pool, its script order and the player.
#include "wm/module/wm_actor.h"

#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"

#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"

// Keeps the world map's actors in a fixed pool, with a separate list of pool indices that sets the
// order in which they are visited. Each frame wm_actor_frame_start saves the position and clears
// the moved flag. Moves then change x and z, the collision scan may put the saved position back,
// and the ground functions settle the height. These steps all measure against the saved position,
// so the frame start has to come first. The player is held as a pool index, and positions pack
// into a small save table that is read back when a model is set.
wm_actor wm_actors[WM_ACTORS];
int16_t wm_actor_list[WM_ACTORS];
int32_t wm_actor_count;
int32_t wm_player = -1;

// The step is the signed height change being eased in by wm_player_set_ground, and the counter is
// how many more moves that easing may act on.
int32_t wm_shoreline_step, wm_shoreline_counter;
// Lives outside the pool, so wm_actor_in_pool is false for it and removal ignores it.
wm_actor wm_rider;
wm_actor wm_system_actor;
int32_t wm_carried_model_flag;
int32_t wm_player_tilt[3];
// Rotations about x and z, 4096 to a turn, as turn_with_body reads them.
int32_t wm_lean[2];

void wm_actors_reset(void) {
    for (wm_actor &a : wm_actors)
        a = {};
    // A count of 0 is enough to empty the list; its old entries are not read.
    wm_actor_count = 0;
    wm_player = -1;
    wm_shoreline_step = wm_shoreline_counter = 0;
    wm_rider = {};
    wm_rider.in_use = 1;
    wm_rider.model = 9;
    wm_player_tilt[0] = wm_player_tilt[1] = wm_player_tilt[2] = 0;
    wm_lean[0] = wm_lean[1] = 0;
    wm_sink_offset = 0;
}

int wm_actor_in_pool(const wm_actor *a) {
    return a && a >= wm_actors && a < wm_actors + WM_ACTORS;
}

// Searches the list, not the pool, so an actor that has left the list is not found even while its
// record is in use.
wm_actor *wm_actor_of_model(int32_t model) {
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor &a = wm_actors[wm_actor_list[i]];
        if (a.model == model) return &a;
    }
    return nullptr;
}

namespace {

// The list runs newest first: lookups by model, touches and the scripts' turns meet the
// newest actor first.
void push_front(int16_t index) {
    // The ranges overlap, hence memmove. Callers must make sure that the count is below WM_ACTORS.
    memmove(&wm_actor_list[1], &wm_actor_list[0], size_t(wm_actor_count) * sizeof wm_actor_list[0]);
    wm_actor_list[0] = index;
    wm_actor_count++;
}

} // namespace

wm_actor *wm_actor_take(void) {
    for (int32_t i = 0; i < WM_ACTORS; i++) {
        wm_actor &a = wm_actors[i];
        if (a.in_use) continue;
        // Wiped before use so nothing of the former actor survives. The lowest free record is
        // taken, whatever its place in the list will be.
        a = {};
        a.in_use = 1;
        push_front(int16_t(i));
        return &a;
    }
    wm_error(WM_ERROR_NO_ACTOR);
    return nullptr;
}

void wm_actor_set_model(wm_actor *a, int32_t model) {
    if (!a) return;
    a->model = model;
    // Without the carried-model flag, model 3 carries the shared rider record.
    if (model == 3 && !wm_carried_model_flag) a->carried = &wm_rider;
    if (model == 4) wm_tint_model(4, 0);
    // Takes effect only if the save table is set and its slot was written for this model;
    // otherwise the position stays.
    wm_actor_restore_position(a, wm_actor_save_table);
}

// With the pool full the result is null, which wm_actor_set_model accepts.
wm_actor *wm_actor_create(int32_t model) {
    wm_actor *a = wm_actor_take();
    wm_actor_set_model(a, model);
    return a;
}

// Takes the actor out of the visiting order but leaves its record in use, so wm_actor_enter_list
// can bring it back.
void wm_actor_leave_list(wm_actor *actor) {
    if (!wm_actor_in_pool(actor)) return;
    const int16_t index = int16_t(actor - wm_actors);
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actor_list[i] == index) {
            memmove(&wm_actor_list[i], &wm_actor_list[i + 1],
                    size_t(wm_actor_count - i - 1) * sizeof wm_actor_list[0]);
            wm_actor_count--;
            break;
        }
}

void wm_actor_enter_list(wm_actor *actor) {
    if (!wm_actor_in_pool(actor) || !actor->in_use) return;
    const int16_t index = int16_t(actor - wm_actors);
    // An actor already listed keeps its place; a second entry would give it two turns. One that
    // returns goes to the front, as if newest.
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actor_list[i] == index) return;
    if (wm_actor_count < WM_ACTORS) push_front(index);
}

void wm_actor_remove(wm_actor *actor) {
    // The rider record is not the pool's to free.
    if (!wm_actor_in_pool(actor)) return;
    const int16_t index = int16_t(actor - wm_actors);
    wm_actor_leave_list(actor);
    if (wm_player == index) wm_player = -1;
    // The commands that follow skip a removed current actor rather than act on a free
    // record.
    if (wm_scripts.current == actor) wm_scripts.current = nullptr;
    // Goes through the whole pool rather than the list, since actors off the list can still point
    // at the removed one. The record itself is wiped last.
    for (wm_actor &a : wm_actors) {
        if (a.carried == actor) a.carried = nullptr;
        if (a.touched == actor) a.touched = nullptr;
    }
    *actor = {};
}

// A refusal returns 0 and leaves the former player. Whether the record is in use is tested by
// wm_player_actor at each call instead.
int wm_set_player(const wm_actor *a) {
    if (!wm_actor_in_pool(a)) {
        // The system's record and the rider cannot be steered.
        if (a) debug_printf("ERROR: WORLD MAP PLAYER MUST BE AN ACTOR OF THE LIST\n");
        return 0;
    }
    wm_player = int32_t(a - wm_actors);
    return 1;
}

wm_actor *wm_player_actor(void) {
    return wm_player >= 0 && wm_player < WM_ACTORS && wm_actors[wm_player].in_use
               ? &wm_actors[wm_player]
               : nullptr;
}

void wm_actor_frame_start(wm_actor *actor) {
    if (!actor) return;
    // Reads the moved flags before they are cleared below: a touch lasts only while neither actor
    // has moved.
    if (actor->touched &&
        ((actor->flags & WM_ACTOR_MOVED) || (actor->touched->flags & WM_ACTOR_MOVED)))
        actor->touched = nullptr;
    actor->prev_x = actor->x;
    actor->prev_y = actor->y;
    actor->prev_z = actor->z;
    actor->flags &= uint8_t(~(WM_ACTOR_MOVED | WM_ACTOR_ON_READY | WM_ACTOR_KEEP_HEIGHT));
}

// Runs from 0 down to -250; wm_sink_step changes it and wm_height_offset applies it to model 19.
int32_t wm_sink_offset;
const uint8_t *wm_actor_save_table;

namespace {

// The world is 36 x 28 blocks of 8192 units.
constexpr int32_t WORLD_X = 0x48000, WORLD_Z = 0x38000;

int32_t wrap(int32_t v, int32_t size) {
    // The remainder keeps the sign of v, so negative values need the size added: -100 in x becomes
    // 294812.
    v %= size;
    return v < 0 ? v + size : v;
}

// The shorter way round the world.
int32_t short_way(int32_t d, int32_t size) {
    // From x 294900 to x 100 the plain difference is -294800, which comes out as 112 across the
    // edge.
    d = wrap(d, size);
    return d > size / 2 ? d - size : d;
}

// Rows of the 8 x 8 collision grids of models 0-25, bit c for column c.
constexpr uint8_t MASK_SMALL[8] = {0, 0, 0, 0x18, 0x18, 0, 0, 0};
constexpr uint8_t MASK_MEDIUM[8] = {0, 0, 0x18, 0x3C, 0x3C, 0x18, 0, 0};
constexpr uint8_t MASK_LARGE[8] = {0, 0x18, 0x3C, 0x7E, 0x7E, 0x3C, 0x18, 0};
constexpr uint8_t MASK_HUGE[8] = {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
constexpr uint8_t MASK_WIDE[8] = {0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C};
constexpr uint8_t MASK_NONE[8] = {};

const uint8_t *mask_of(int32_t model) {
    switch (model) {
    case 3:
    case 6:
    case 7:
    case 25:
        return MASK_MEDIUM;
    case 5:
    case 13:
        return MASK_LARGE;
    case 8:
    case 14:
        return MASK_HUGE;
    case 10:
    case 11:
        return MASK_WIDE;
    case 21:
    case 22:
    case 23:
        return MASK_NONE;
    // Models above 25 never get here, since wm_actor_collide turns them away first.
    default:
        return MASK_SMALL;
    }
}

bool fixed(const wm_actor *a) {
    return a->fixed_height != 0;
}

} // namespace

void wm_actor_move(wm_actor *actor, int32_t dx, int32_t dz) {
    // A zero move returns before the flag is set, so the actor still counts as standing.
    if (!actor || (dx == 0 && dz == 0)) return;
    actor->x = wrap(actor->x + dx, WORLD_X);
    actor->z = wrap(actor->z + dz, WORLD_Z);
    actor->flags |= WM_ACTOR_MOVED;
}

void wm_actor_turn(wm_actor *actor, int32_t target) {
    if (!actor) return;
    // Takes a quarter of the shorter way: from 4000 to 100 the difference is 196, giving 4049.
    // Differences under 4 divide to 0, so the turn can stop up to 3 units short.
    int32_t d = (target - actor->facing) & 4095;
    if (d > 2048) d -= 4096;
    actor->facing = int16_t((actor->facing + d / 4) & 4095);
}

void wm_actor_turn_offset(wm_actor *actor, int32_t value) {
    if (!actor) return;
    const int32_t t = actor->turn;
    // Eases an eighth of the way while moving and half while standing: from 0 towards 800 gives
    // 100 or 400.
    actor->turn = int16_t(actor->flags & WM_ACTOR_MOVED ? (value + 7 * t) / 8 : (value + t) / 2);
}

void wm_actor_undo_move(wm_actor *actor) {
    if (!actor) return;
    actor->x = actor->prev_x;
    actor->z = actor->prev_z;
    if (!(actor->flags & WM_ACTOR_KEEP_HEIGHT)) actor->y = actor->prev_y;
    // With the flag cleared, later steps treat the actor as standing.
    actor->flags &= uint8_t(~WM_ACTOR_MOVED);
}

int32_t wm_actor_collide(const wm_actor *mover, const wm_actor *other) {
    if (!mover || !other || mover == other || fixed(mover) || fixed(other)) return 0;
    if (mover->model > 25 || mover->model < 0 || other->model >= 26 || other->model < 0) return 0;
    if (other->model >= 21 && other->model <= 23) return 0;
    const int32_t dx = short_way(other->x - mover->x, WORLD_X);
    const int32_t dz = short_way(other->z - mover->z, WORLD_Z);
    // Keeps the column and row below within 0 to 7: the offset plus 1024 lies between 1 and 2047,
    // in cells of 256.
    if (dx <= -1024 || dx >= 1024 || dz <= -1024 || dz >= 1024) return 0;
    const int32_t c = (dx + 1024) >> 8, r = (dz + 1024) >> 8;
    // Either grid is enough for a hit. The other actor's is read mirrored, as seen from its side:
    // dx 300, dz 0 is column 5, row 4 for the mover and column 2, row 3 for the other.
    if (!((mask_of(mover->model)[r] >> c) & 1) && !((mask_of(other->model)[7 - r] >> (7 - c)) & 1))
        return 0;
    const int32_t pdx = short_way(other->x - mover->prev_x, WORLD_X);
    const int32_t pdz = short_way(other->z - mover->prev_z, WORLD_Z);
    const int32_t now = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
    const int32_t before = (pdx < 0 ? -pdx : pdx) + (pdz < 0 ? -pdz : pdz);
    // 1 means the mover came closer and must be stopped; 2 means it touches but kept its distance
    // or moved away. This lets overlapping actors walk apart.
    return now >= before ? 2 : 1;
}

int wm_actor_blocked(wm_actor *actor, wm_actor **touched) {
    if (touched) *touched = nullptr;
    if (actor) actor->touched = nullptr;
    if (!actor || (actor->model == 13 && wm_variant == 0)) return 0;
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor *o = &wm_actors[wm_actor_list[i]];
        const int32_t r = wm_actor_collide(actor, o);
        // The first hit in list order decides, even a result of 2, and later actors are not
        // tested.
        if (!r) continue;
        if (touched) *touched = o;
        actor->touched = o;
        if (r == 1) {
            wm_actor_undo_move(actor);
            return 1;
        }
        return 0;
    }
    return 0;
}

int32_t wm_height_offset(uint16_t terrain, int32_t model) {
    const int32_t kind = terrain & 31;
    if (model == 8) return -15;
    if (model == 13) return -240;
    if (model == 25) return 0;
    // Has a side effect: asking for any other ground kind resets the sink offset to 0, and model
    // 19 then takes the common offsets below.
    if (model == 19) {
        if ((kind >= 3 && kind <= 6) || kind == 26) return wm_sink_offset;
        wm_sink_offset = 0;
    }
    if (kind == 1 || kind == 25) return -192;
    if (kind == 4 || kind == 7) return -64;
    return 0;
}

void wm_actor_set_ground(wm_actor *a, int32_t x, int32_t ground, int32_t z, int32_t w) {
    if (!a) return;
    x = wrap(x, WORLD_X);
    z = wrap(z, WORLD_Z);
    a->x = x;
    a->z = z;
    // An actor with a fixed height keeps its own y and only records the ground. The offset reads
    // a->terrain, so the terrain must be stored before this call.
    if (!fixed(a)) {
        a->y = ground + wm_height_offset(a->terrain, a->model);
        a->w = w;
    }
    a->ground_height = ground;
    if (x != a->prev_x || z != a->prev_z)
        a->flags |= WM_ACTOR_MOVED;
    else
        a->flags &= uint8_t(~WM_ACTOR_MOVED);
}

void wm_player_set_ground(int32_t x, int32_t ground, int32_t z, int32_t w, uint16_t terrain) {
    wm_actor *p = wm_player_actor();
    if (!p) return;
    // Read before the new terrain replaces it, since the easing depends on the ground being left.
    const int32_t old_kind = p->terrain & 31;
    p->terrain = terrain;
    wm_actor_set_ground(p, x, ground, z, w);
    // Sand sits lower than the ground around it: stepping off it the height would jump.
    if (old_kind == 1 || old_kind == 25)
        wm_shoreline_counter = 30;
    else if (old_kind == 2 || old_kind == 12)
        wm_shoreline_counter = 0;
    int32_t &step = wm_shoreline_step;
    if (fixed(p) || wm_shoreline_counter == 0) {
        step = wm_shoreline_counter = 0;
        return;
    }
    const bool moved = p->flags & WM_ACTOR_MOVED;
    if (moved) wm_shoreline_counter--;
    const int32_t change = p->y - p->prev_y;
    if (step == 0) {
        if (change > 50 || change < -50) {
            // A jump of more than 50 is held back for this update, and the step records its
            // direction.
            p->y = p->prev_y;
            step = change > 0 ? 1 : -1;
        }
    } else if ((step > 0 && change < 0) || (step < 0 && change > 0)) {
        step = 0;
        p->y = p->prev_y;
    } else if (moved) {
        if (std::abs(change) > std::abs(step)) {
            // For a rise of 100 the following moves add 1, 2, 4, 8, 16 and 32. The remaining 37 is
            // less than the next step of 64, so the height lands on the ground and the easing
            // ends.
            p->y = p->prev_y + step;
            step *= 2;
        } else {
            step = 0;
        }
    } else {
        // Standing still holds the height, so the easing advances only with movement.
        p->y = p->prev_y;
    }
}

void wm_place_actors_on_block(const wm_block *block, const wm_float_vertex *vertices) {
    if (!block || !vertices) return;
    const wm_actor *player = wm_player_actor();
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor &a = wm_actors[wm_actor_list[i]];
        // The player is left out because wm_player_set_ground settles its height. A shift by 13
        // turns a position into a block number.
        if (&a == player || (a.x >> 13) != block->column || (a.z >> 13) != block->row) continue;
        int32_t h = a.y;
        uint16_t word = 0;
        wm_find_ground(block, vertices, a.x & 0x1FFF, a.z & 0x1FFF, &a.cache, &h, nullptr, &word,
                       a.model);
        a.terrain = word;
        a.ground_height = h;
        if (!fixed(&a)) a.y = h + wm_height_offset(word, a.model);
        a.flags |= WM_ACTOR_ON_READY;
    }
}

void wm_forget_block_triangles(int32_t column, int32_t row) {
    // Covers every record, including those off the list, so no cache keeps a triangle of this
    // block.
    for (wm_actor &a : wm_actors)
        for (wm_triangle_cache_entry &e : a.cache.entry)
            if (e.triangle && e.column == column && e.row == row) e = {};
}

void wm_sink_step(void) {
    const wm_actor *p = wm_player_actor();
    if (!p) return;
    if (p->flags & WM_ACTOR_MOVED) {
        // Moving raises the offset 20 at a time and stops at 0, so a full sink of -250 takes 13
        // moving updates to undo.
        wm_sink_offset += 20;
        if (wm_sink_offset > 0) wm_sink_offset = 0;
        return;
    }
    const int32_t kind = p->terrain & 31;
    int32_t target;
    if (kind == 4 || kind == 6)
        target = -50;
    else if (kind == 3 || kind == 5 || kind == 26)
        target = -250;
    else
        return;
    // Standing sinks 10 at a time without passing the target. Coming from deeper ground, an offset
    // more than 20 below the target jumps straight to it: -250 becomes -50 on kind 4.
    if (wm_sink_offset > target)
        wm_sink_offset = wm_sink_offset - 10 < target ? target : wm_sink_offset - 10;
    else if (wm_sink_offset < target - 20)
        wm_sink_offset = target;
}

int32_t wm_actor_save_slot(int32_t model) {
    switch (model) {
    case 0:
    case 1:
    case 2:
        return 0;
    case 4:
        return 1;
    case 5:
    case 19:
    case 35:
    case 39:
        return 2;
    case 3:
    case 6:
    case 34:
        return 3;
    case 13:
    case 38:
        return 4;
    case 10:
    case 11:
    case 29:
        return 5;
    default:
        return -1;
    }
}

// The model field has five bits, and models 34, 35, 38 and 39 share slots with smaller
// ones: the entry is found by the model's slot and its field holds the model's low bits,
// so no bit spills into the direction.
void wm_actors_save(uint8_t table[WM_SAVE_ENTRIES * 8]) {
    if (!table) return;
    // When listed actors share a slot, the one later in the list, and so the older, writes last
    // and stays.
    for (int32_t i = 0; i < wm_actor_count; i++) {
        const wm_actor &a = wm_actors[wm_actor_list[i]];
        const int32_t slot = wm_actor_save_slot(a.model);
        if (a.hidden || slot < 0) continue;
        // The low 19 bits hold x, the next 5 the model and the top 8 the direction in steps of 16,
        // so 1000 is stored as 62 and comes back as 992.
        const uint32_t w0 = (uint32_t(a.prev_x) & 0x7FFFF) | (uint32_t(a.model) & 31) << 19 |
                            ((uint32_t(a.direction) & 4095) >> 4) << 24;
        // Holds z in 18 bits and the height in the upper 14, signed, which limits it to -8192 to
        // 8191.
        const uint32_t w1 = (uint32_t(a.prev_z) & 0x3FFFF) | uint32_t(a.prev_y) << 18;
        put_le32(table + slot * 8, w0);
        put_le32(table + slot * 8 + 4, w1);
    }
}

int wm_actor_restore_position(wm_actor *a, const uint8_t table[WM_SAVE_ENTRIES * 8]) {
    if (!a || !table) return 0;
    const int32_t slot = wm_actor_save_slot(a->model);
    if (slot < 0) return 0;
    const uint32_t w0 = le32(table + slot * 8), w1 = le32(table + slot * 8 + 4);
    // Several models share a slot, so an entry written by another one, such as 5 when 19 asks, is
    // refused and the actor is left unchanged.
    if (int32_t((w0 >> 19) & 31) != (a->model & 31)) return 0;
    a->x = a->prev_x = wrap(int32_t(w0 & 0x7FFFF), WORLD_X);
    a->z = a->prev_z = wrap(int32_t(w1 & 0x3FFFF), WORLD_Z);
    // The signed shift brings negative heights back. Setting the previous position as well keeps
    // the jump from looking like a move.
    a->y = a->prev_y = int32_t(w1) >> 18;
    a->facing = a->direction = a->move_direction = int16_t((w0 >> 24) * 16);
    a->turn = 0;
    return 1;
}
