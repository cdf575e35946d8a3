// Flashes, dimming and screen fills. The flash level is 16.16 from 0 to 0xFFFF; the dim
// level is 16.16 of stage_fade_level. The flash and dim tasks run in the effect pool,
// the fade to black and the curtain in the sequence pool.
#include "battle/fx/fx_screen.h"

#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/psxgraph.h"

// Slots in the effect pool, -1 while no such task runs. Each task resets its own when it ends; a
// stale index would make the next call write into a slot that may belong to another task.
int16_t flash_task_slot = -1;
int16_t stage_dim_task_slot = -1;
// Opacity of the black veil, 0 to 255.
int16_t battle_fade_level;
uint8_t battle_screen_faded;

namespace {

struct flash_data {
    int32_t level;
    // Added on each unpaused run; 0 holds the level, so a full flash stays up until
    // screen_flash_out.
    int32_t step;
};

struct dim_data {
    int32_t level;
    int32_t step;
    int32_t frames;
};

struct veil_data {
    int32_t state;
    int32_t frames;
    int32_t step;
};

struct curtain_data {
    int32_t state;
    int32_t frames;
    int32_t a, b;
};

// Any non-null value routes the console layer to its spare batch set.
int g_spare_set;

void full_screen_quad(fx_packet *p, uint32_t rgb) {
    const fx_view_record &v = fx_view;
    // The view's right and bottom are inclusive, hence the + 1. Corners go top left, top right,
    // bottom left, bottom right.
    const int16_t x0 = int16_t(v.x), x1 = int16_t(v.right + 1);
    const int16_t y0 = int16_t(v.y), y1 = int16_t(v.bottom + 1);
    const int16_t xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    fx_fill_flat_quad(p, 0x2A, rgb, xs, ys);
}

void flash_task(int32_t slot) {
    flash_data &d = effect_slot<flash_data>(slot);
    // A pause freezes the level but the quad is still drawn, so the flash does not blink off.
    if (!fx_paused() && d.step != 0) {
        d.level += d.step;
        if (d.level < 1) {
            end_effect_task(slot);
            flash_task_slot = -1;
            return;
        }
        if (d.level > 0xFFFF) {
            // Without the clamp a level of 0x10000 would shift to 256 and wrap to black in the
            // 8-bit colour. 0xFFFF gives 255.
            d.level = 0xFFFF;
            d.step = 0;
        }
    }
    const uint8_t c = uint8_t(d.level >> 8);
    fill_screen_colour(c, c, c);
}

void stage_dim_task(int32_t slot) {
    // Nothing is drawn here, so a paused run can simply be skipped: stage_fade_level keeps its
    // value and the frame is not counted.
    if (fx_paused()) return;
    dim_data &d = effect_slot<dim_data>(slot);
    d.level += d.step;
    stage_fade_level = int16_t(d.level >> 16);
    if (--d.frames == 0) {
        stage_dim_task_slot = -1;
        end_effect_task(slot);
    }
}

void fade_to_black_task(int32_t slot) {
    veil_data &d = sequence_slot<veil_data>(slot);
    switch (d.state) {
    case 0:
        d.state = 1;
        d.frames = 15;
        d.step = 16;
        battle_screen_faded = 1;
        battle_fade_level = 0;
        fill_screen_blend(0, 0, 0);
        // The first run draws level 0, the next fourteen draw 16 to 224, and the sixteenth jumps
        // to 255.
        battle_fade_level = int16_t(battle_fade_level + d.step);
        d.frames--;
        break;
    case 1:
        if (d.frames == 0) {
            d.state = 2;
            battle_fade_level = 255;
            fill_screen_blend(255, 0, 0);
        } else {
            fill_screen_blend(uint8_t(battle_fade_level), 0, 0);
            battle_fade_level = int16_t(battle_fade_level + d.step);
            d.frames--;
        }
        break;
    default:
        // The task never ends itself: it redraws the full veil on each run until its pool drops
        // it.
        fill_screen_blend(uint8_t(battle_fade_level), 0, 0);
        break;
    }
}

void curtain_task(int32_t slot) {
    curtain_data &d = sequence_slot<curtain_data>(slot);
    const fx_view_record &v = fx_view;
    const int32_t s = v.scale;
    if (d.state == 0) {
        d.state = 1;
        d.frames = 21;
        // The upper black is 50 solid plus 33 fading, so its edge starts at 83, exactly where the
        // lower one begins. Everything is multiplied by the view's scale.
        d.a = 83 * s;
        d.b = 0;
    }
    if (d.frames == 0) {
        end_sequence_task(slot);
        return;
    }
    const int32_t X = v.x, Y = v.y, W = v.width, H = v.height;
    draw_black_band(X, Y + d.b, W, 50 * s, 255, 255);
    draw_black_band(X, Y + d.b + 50 * s, W, 33 * s, 255, 0);
    // Height of the solid part below the lower gradient. Once it reaches 0 or less, the gradient
    // itself is cut to 33 * s + r, which is what remains between d.a and the bottom of the view.
    const int32_t r = H - (d.a + 33 * s);
    if (r > 0) {
        draw_black_band(X, Y + d.a, W, 33 * s, 0, 255);
        draw_black_band(X, Y + d.a + 33 * s, W, r, 255, 255);
    } else if (33 * s + r > 0) {
        draw_black_band(X, Y + d.a, W, 33 * s + r, 0, 255);
    }
    // The halves part by 8 * s on each run, 4 downwards and 4 upwards.
    d.a += 4 * s;
    d.b -= 4 * s;
    if (--d.frames == 0) end_sequence_task(slot);
}

} // namespace

int32_t screen_flash_in(int32_t n) {
    // A flash already running is reused and starts again from 0. With no free slot the result is 0
    // and nothing flashes.
    if (flash_task_slot < 0) {
        const int16_t slot = add_effect_task(flash_task);
        if (slot < 0) return 0;
        flash_task_slot = slot;
    }
    flash_data &d = effect_slot<flash_data>(flash_task_slot);
    d.level = 0;
    // n must not be 0. For n 4 the step is 0x4000, and the fourth run reaches 0x10000 and is
    // clamped to full.
    d.step = 0x10000 / n;
    return d.step;
}

int32_t screen_flash_out(int32_t n) {
    if (flash_task_slot < 0) return 0;
    flash_data &d = effect_slot<flash_data>(flash_task_slot);
    // Starts from the present level, so a flash still rising turns back from there. The division
    // drops the remainder: 0xFFFF over 16 gives -4095, leaving 15 after 16 runs, and the task ends
    // on the 17th.
    d.step = -d.level / n;
    return d.step;
}

void start_stage_dim(int32_t value, int32_t n) {
    // A dim in progress is not retargeted; the new request is dropped.
    if (stage_dim_task_slot >= 0) return;
    const int16_t slot = add_effect_task(stage_dim_task);
    if (slot < 0) return;
    stage_dim_task_slot = slot;
    dim_data &d = effect_slot<dim_data>(slot);
    d.level = int32_t(stage_fade_level) << 16;
    // From 0 to 64 in 16 frames gives a step of 4 << 16, four levels per run. n must be at least
    // 1, both as divisor and because the task counts it down to exactly 0.
    d.step = int32_t((int64_t(value) << 16) - d.level) / n;
    d.frames = n;
}

void *fill_screen_colour(uint8_t r, uint8_t g, uint8_t b) {
    packet_area_base = &fx_shared_packet;
    full_screen_quad(&fx_shared_packet, uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
    // The packet is filled and returned even when drawing is off; only the draw is skipped.
    if (fx_drawing_on()) {
        psx_set_2d(0.1f, 1.0f);
        fx_draw_prim(&fx_shared_packet.head);
    }
    return &fx_shared_packet;
}

void *fill_screen_blend(uint8_t level, int32_t, int32_t) {
    packet_area_base = &fx_shared_packet;
    full_screen_quad(&fx_shared_packet, 0);
    if (fx_drawing_on()) {
        psx_set_semitrans_mode(0);
        psx_set_layer_override(&g_spare_set);
        psx_set_alpha(level);
        psx_set_2d(0.0f, 1.0f);
        fx_draw_prim(&fx_shared_packet.head);
        // The override would otherwise stay in force and send later draws to the spare set as
        // well.
        psx_set_layer_override(nullptr);
    }
    return &fx_shared_packet;
}

void *draw_black_band(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t top_alpha,
                      uint8_t bottom_alpha) {
    packet_area_base = &fx_shared_packet;
    // x goes through uint16_t so that the sign bits of a negative value don't spill into y: (-1,
    // 2) packs to 0x0002FFFF.
    auto xy = [](int32_t px, int32_t py) { return uint32_t(uint16_t(px)) | uint32_t(py) << 16; };
    const uint32_t rgb[4] = {0, 0, 0, 0};
    const uint32_t pts[4] = {xy(x, y), xy(x + width, y), xy(x, y + height),
                             xy(x + width, y + height)};
    fx_fill_gouraud_quad(&fx_shared_packet, 0x3A, rgb, pts);
    if (fx_drawing_on()) {
        psx_set_semitrans_mode(0);
        psx_set_layer_override(&g_spare_set);
        // The alphas follow the corner order of pts: the two top corners, then the two bottom
        // ones.
        psx_set_alpha4(top_alpha, top_alpha, bottom_alpha, bottom_alpha);
        psx_set_2d(0.0f, 1.0f);
        fx_draw_prim(&fx_shared_packet.head);
        psx_set_layer_override(nullptr);
    }
    return &fx_shared_packet;
}

int16_t start_fade_to_black(void) {
    const int16_t slot = add_sequence_task(fade_to_black_task);
    // The task sets itself up on finding state 0, so whatever the slot held must be cleared before
    // its first run. A negative slot is passed on to the caller.
    if (slot >= 0) sequence_slot<veil_data>(slot) = {};
    return slot;
}

int16_t start_battle_curtain(void) {
    const int16_t slot = add_sequence_task(curtain_task);
    if (slot >= 0) sequence_slot<curtain_data>(slot) = {};
    return slot;
}

void forget_screen_tasks(void) {
    // This only forgets the slots and ends no task, so it belongs with the dropping of the pools.
    flash_task_slot = -1;
    stage_dim_task_slot = -1;
    // The fade to black is dropped with its pool: a veil it leaves set would black out the
    // menu's rows in every later battle.
    battle_screen_faded = 0;
    battle_fade_level = 0;
}
