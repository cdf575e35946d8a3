// The field models built from the map's model list, and their placement on their actors
// every frame.
#include "field/field_models.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field/background.h"
#include "field/event.h"
#include "field/field_camera.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_random.h"
#include "field/map_settings.h"
#include "field/model_list.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/light.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"
#include "polygon/anm_pose.h"

// Builds one model with its light and animations for each entry of the loaded model list, and each
// frame sets it on the actor of the same index. The index k is shared by the list entries,
// field_models, field_light_slots and the actors. Placement decides which models are in view and
// collects them, sorted by depth, in field_model_list; drawing goes through that list alone, so it
// must follow placement within the frame. Lights, models and animations are owned here and
// released together by free_field_models.
static const char SRC[] = "ad_obj";

field_model *field_models;
int32_t field_model_count;
light_record *field_light_slots[FIELD_LIGHT_SLOTS];
field_model_list_entry field_model_list[FIELD_ACTOR_COUNT];
int32_t field_model_list_count;
uint8_t field_blink_index;

namespace {
// Also 1 after building an empty list, when field_models stays null; field_models_exist answers 0
// in that case and field_model_array_exists answers 1.
int g_models_built;
} // namespace

namespace {

char g_model_base_path[FIELD_DATA_PATH_SIZE];

// The vertex scale of a model of scale 4096.
float base_vertex_scale(void) {
    uint32_t bits = 0x41F3727Cu;
    float f;
    // The bits are copied rather than converted, which gives exactly this float with no rounding
    // of a decimal constant.
    memcpy(&f, &bits, sizeof f);
    return f;
}

void free_anim_model(anim_model *model) {
    if (!model) return;
    model->current = nullptr; // the field model owns its animations
    anim_model_free(model);
}

void report_failure(const char *text) {
    app_record *app = app_get();
    if (app && app_get_window())
        app_message_box(app, text, "Error", 0x10); // the stop icon
    else
        debug_printf("%s\n", text);
}

// The accessors below go through this check, so a number without a model yields their neutral
// result and the setters do nothing.
field_model *model_of(int32_t number) {
    if (!field_models || number < 0 || number >= field_model_count) return nullptr;
    return &field_models[number];
}

uint32_t argb(const uint8_t rgb[3]) {
    return 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// A list direction in the model's axes: negated, in units, then y' = z and z' = -y.
float_vector3 light_direction(const int16_t d[3]) {
    // A list direction of (0, 4096, 0) becomes (0, 0, 1), and (0, 0, 4096) becomes (0, -1, 0).
    float x = -d[0] / 4096.0f, y = -d[1] / 4096.0f, z = -d[2] / 4096.0f;
    return {x, z, -y};
}

void set_group(field_model &m, int on) {
    if (!m.model || !m.model->skel) return;
    // The skeleton is touched only when the switch really changes, not on each frame a model stays
    // shown or hidden.
    if (m.model->skel->draw == on) return;
    m.model->skel->draw = on;
    skeleton_set_group_word(on, m.model->skel);
}

// Depth of a world point through the field camera, with its screen point.
int32_t project(int32_t x, int32_t y, int32_t z, int32_t *sx, int32_t *sy) {
    // The point is narrowed to 16 bits, so whole coordinates have to lie between -32768 and 32767.
    int16_t p[3] = {int16_t(x), int16_t(y), int16_t(z)};
    return project_point(p, sx, sy);
}

} // namespace

field_model_loaders field_default_model_loaders(void) {
    // The null is the report routine; create_field_models then falls back to report_failure.
    return {load_field_animation, load_field_model, free_anim_model, nullptr};
}

// Can be replaced as a set. Models must be freed under the same set that loaded them, because
// free_field_models calls the free_model found here at that time.
field_model_loaders field_model_loader = field_default_model_loaders();

void set_model_base_path(const char *folder) {
    snprintf(g_model_base_path, sizeof g_model_base_path, "%s", folder ? folder : "");
}

const char *model_base_path(void) {
    return g_model_base_path;
}

float field_vertex_scale(int32_t scale) {
    // A scale of 2048 gives half the base scale, 8192 twice.
    return float(scale) / 4096.0f * base_vertex_scale();
}

// --- building and releasing --------------------------------------------------------------------

int create_field_models(render_setup *setup, app_record *app) {
    if (!model_list_loaded) return 0;
    free_field_models();
    const int32_t count = model_list_count;
    // field_model_list has one place per actor, so a longer model list would overflow it during
    // placement.
    if (count > FIELD_ACTOR_COUNT) return 0;
    field_model_list_count = 0;
    if (count == 0) {
        g_models_built = 1;
        return 1;
    }
    auto *models =
        static_cast<field_model *>(mem_calloc(size_t(count), sizeof(field_model), SRC, __LINE__));
    if (!models) return 0;
    // Published before the loop for two reasons: a failure midway leaves the partly built array
    // where free_field_models can release it, and set_model_animation below finds the model
    // through these globals. The zeroed memory makes the models not yet reached read as empty.
    field_models = models;
    field_model_count = count;
    render_setup local;
    // A caller's own setup comes back changed: its vertex_scale and light_set are those of the
    // last model reached.
    if (!setup) setup = render_setup_init(&local);
    const field_model_loaders &load = field_model_loader;

    for (int32_t k = 0; k < count; k++) {
        const model_list_entry &e = model_list_entries[k];
        field_model &m = models[k];
        m.scale = int16_t(atoi(e.scale_text));
        const float vertex_scale = field_vertex_scale(m.scale);
        setup->vertex_scale = vertex_scale;

        float_vector3 d[3];
        for (int l = 0; l < 3; l++)
            d[l] = light_direction(e.light_dir[l]);
        light_record *light =
            light_create3(&d[0], &d[1], &d[2], argb(e.light_colour[0]), argb(e.light_colour[1]),
                          argb(e.light_colour[2]), argb(e.ambient));
        if (light && field_map_settings.model_flag) light->flags &= ~uint32_t(LIGHT_FLOOR);
        setup->light_set = light;
        // The slot owns the light and free_field_models releases it; the setup only borrows it
        // while the model loads.
        field_light_slots[k] = light;

        m.model_index = uint8_t(k);
        m.anim_count = e.anim_count;
        m.model_value = e.model_value;
        m.set_word = 1;
        if (m.anim_count) {
            m.anims = static_cast<anim **>(mem_calloc(m.anim_count, sizeof(anim *), SRC, __LINE__));
            if (!m.anims) return 0;
        }
        for (int32_t a = 0; a < m.anim_count; a++) {
            anim *an = load.load_animation ? load.load_animation(setup, e.anim_names[a]) : nullptr;
            if (!an) {
                char text[256];
                snprintf(text, sizeof text, "Fail to load %s", e.anim_names[a]);
                (load.report ? load.report : report_failure)(text);
                return 0;
            }
            // Stored at once, so a later failure in this loop still finds it to free.
            m.anims[a] = an;
            m.speed_factors[a] = e.speed_factors[a];
            // The animation's translations get the same factor as the model's vertices, so
            // movement keeps in proportion to size.
            anim_scale_translation(vertex_scale, an);
        }
        // A model without animations gets no anim_model at all, since the loader needs the first
        // animation. It is still placed and listed, and drawing skips it.
        if (m.anim_count > 0) {
            // The skeleton's name rebuilt from its parts: file name and extension.
            char rebuilt[MODEL_SKELETON_SIZE];
            // Only a backslash counts as the folder separator; a name without one is taken whole.
            const char *base = strrchr(e.skeleton, '\\');
            snprintf(rebuilt, sizeof rebuilt, "%s", base ? base + 1 : e.skeleton);
            m.model = load.load_model ? load.load_model(rebuilt, m.anims[0], setup, app, e.skeleton,
                                                        model_base_path())
                                      : nullptr;
            if (!m.model) return 0;
            set_model_animation(k, 0);
            m.model->active = 1;
        }
    }
    g_models_built = 1;
    return 1;
}

void free_field_models(void) {
    g_models_built = 0;
    for (light_record *&slot : field_light_slots) {
        if (slot) light_free(1, slot);
        slot = nullptr;
    }
    for (int32_t k = 0; field_models && k < field_model_count; k++) {
        field_model &m = field_models[k];
        // Models go before their animations. free_anim_model clears the current animation first,
        // so each one is released once, by the loop below.
        if (m.model) {
            (field_model_loader.free_model ? field_model_loader.free_model
                                           : free_anim_model)(m.model);
            m.model = nullptr;
        }
        for (int32_t a = 0; m.anims && a < m.anim_count; a++) {
            anim_free(m.anims[a]);
            m.anims[a] = nullptr;
        }
        if (m.anims) mem_free(m.anims, SRC, 521);
        m.anims = nullptr;
    }
    if (field_models) mem_free(field_models, SRC, __LINE__);
    field_models = nullptr;
    field_model_count = 0;
    field_model_list_count = 0;
}

int field_models_exist(void) {
    return field_models != nullptr && field_model_count > 0;
}

int field_model_array_exists(void) {
    return g_models_built;
}

int32_t field_model_anim_count(int32_t model_number) {
    field_model *m = model_of(model_number);
    return m ? m->anim_count : 0;
}

int32_t field_model_speed_factor(int32_t model_number, int32_t animation) {
    field_model *m = model_of(model_number);
    if (!m || animation < 0 || animation >= m->anim_count) return 0;
    return int32_t(m->speed_factors[animation]);
}

void field_model_set_script_byte(int32_t model_number, uint8_t value) {
    if (field_model *m = model_of(model_number)) m->script_byte = value;
}

void field_model_set_shown(int32_t model_number, uint8_t visible) {
    // Only the value 1 shows the model; any other number hides it.
    if (field_model *m = model_of(model_number)) m->shown = visible == 1;
}

int32_t field_model_current_anim(int32_t model_number) {
    field_model *m = model_of(model_number);
    return m ? m->current_anim : -1;
}

int32_t field_model_frame_count(int32_t model_number) {
    field_model *m = model_of(model_number);
    if (!m || !m->anims || m->current_anim < 0 || m->current_anim >= m->anim_count) return 0;
    const anim *a = m->anims[m->current_anim];
    return a ? a->frame_count : 0;
}

int32_t set_model_animation(int32_t actor, int32_t animation) {
    field_model *m = model_of(actor);
    if (!m || animation < 0 || animation >= m->anim_count || !m->anims) return 0;
    anim *a = m->anims[animation];
    // Without an anim_model only the index is recorded. The frame is not reset here:
    // place_field_models sets it from the actor's frame position.
    if (m->model) set_anim_on_model(0, a, m->model);
    m->current_anim = int16_t(animation);
    return a ? a->frame_count : 0;
}

// --- placement
// ------------------------------------------------------------------------------------

int model_on_screen(int32_t x, int32_t y) {
    // A scripted camera passes every point. Otherwise the window has a margin for models partly
    // outside it: with the origin at 0, x from -39 to 369 and y from -39 to 379 pass.
    if (field_camera.scripted) return 1;
    const int32_t ox = field_display.origin_x, oy = field_display.origin_y;
    return y > oy - 40 && y < oy + 380 && x > ox - 40 && x < ox + 370;
}

void sort_model_list(void) {
    // Larger depth comes first. The stable sort keeps models of equal depth in actor order, so
    // they do not swap places from frame to frame.
    std::stable_sort(field_model_list, field_model_list + field_model_list_count,
                     [](const field_model_list_entry &a, const field_model_list_entry &b) {
                         return a.depth > b.depth;
                     });
}

// The view matrix keeps its translation in the last column: p -> R.p + t.
void transform_point(const float_matrix *m, float x, float y, float z, float_vector3 *out) {
    float_vector3 p = {x, y, z};
    mat_transform3_t(m, &p, out);
}

void set_model_position(field_model *model, int32_t x, int32_t y, int32_t z) {
    if (!model) return;
    model->position[0] = x;
    model->position[1] = y;
    model->position[2] = z;
}

void place_field_models(app_record *app) {
    // With no models the whole routine ends here, view waits and blink counters included.
    if (!field_models_exist()) return;
    // The event system's actor array is used when it has one, the static one otherwise.
    field_actor_state *actors = event_vars.actors ? event_vars.actors : field_actors;
    const int32_t count = std::min<int32_t>(field_model_count, FIELD_ACTOR_COUNT);
    field_model_list_count = 0;
    const float_matrix *view = &field_camera.view_matrix;
    float_matrix axes;
    // The identity with y and z exchanged, y' = z and z' = -y: the same change of axes that
    // light_direction applies to the lights.
    mat_identity(&axes);
    axes.m[1][1] = 0.0f;
    axes.m[1][2] = 1.0f;
    axes.m[2][1] = -1.0f;
    axes.m[2][2] = 0.0f;
    for (int32_t k = 0; k < count; k++) {
        field_model &m = field_models[k];
        const field_actor_state &a = actors[k];
        // Actor coordinates carry 12 fraction bits, while the offsets are whole units: 409600 is
        // 100, and an offset of 5 makes it 105. The position is updated for hidden models too.
        int32_t X = (a.x >> 12) + a.offset_x;
        int32_t Y = (a.y >> 12) + a.offset_y + field_map_settings.height_adjust_a[k];
        int32_t Z = (a.z >> 12) + a.offset_z + field_map_settings.height_adjust_b[k] - 10;
        set_model_position(&m, X, Y, Z);
        bool drawn = false;
        int32_t depth = 0;
        // Both switches must be on, the model's own and the map's. The projection is skipped
        // otherwise.
        if (m.shown && field_map_settings.model_shown[k]) {
            int32_t sx = 0, sy = 0;
            depth = project(X, Y, Z, &sx, &sy);
            drawn = depth < FIELD_MODEL_DEPTH_LIMIT &&
                    model_on_screen(sx + field_camera.screen_offset_x + 160,
                                    sy + field_camera.screen_offset_y + 112);
        }
        m.drawn = drawn;
        if (!drawn) {
            // A model out of view is left out of the list and loses its posed mark, so a pose from
            // an earlier frame cannot be drawn.
            set_group(m, 0);
            m.posed = 0;
            continue;
        }
        field_model_list[field_model_list_count++] = {k, int16_t(depth)};
        set_group(m, 1);
        if (light_record *light = field_light_slots[k]) {
            const uint32_t colour = bg_tint; // the fade colour word
            // This one value means no tint and clears the flag; any other is copied into the
            // light, so the models follow the fade of the background.
            if (colour == 0x80FFFFFFu) {
                light->flags &= ~uint32_t(LIGHT_TINT);
            } else {
                light->flags |= LIGHT_TINT;
                light->tint_color = colour;
            }
        }
        m.posed = 1;
        m.depth = depth;
        m.facing = a.facing;
        if (anim_model *am = m.model) {
            // The frame position counts sixteenths of a frame: 40 is frame 2.
            am->current_frame = a.frame_position / 16;
            float_vector3 at;
            transform_point(view, float(X), float(Y), float(Z), &at);
            am->transform.position = at;
            float_matrix turn, step, rotation;
            // 1.40625 is 360 / 256, so a facing of 64 is 90 degrees.
            mat_rotation_z_t(a.facing * 1.40625f, &turn);
            // The order matters: view, then turn, then axes, so that the facing turns about the
            // field's upright axis and not the model's. The product is transposed only when it
            // goes into the model's transform.
            mat_mul33(view, &turn, &step);
            mat_mul33(&step, &axes, &rotation);
            mat_transpose33(&rotation, &am->transform.matrix);
            am->transform.flags |= ANM_TRANSFORM_MATRIX;
        }
    }
    // View waits: the actor's place is in view once its depth is inside the limit.
    for (int32_t k = 0; k < FIELD_ACTOR_COUNT; k++) {
        field_actor_state &a = actors[k];
        // Runs over all actors, with or without a model, and ignores the offsets. Only a wait in
        // state 1 is moved on, to 2, so one already answered is not touched again.
        if (a.view_wait != 1) continue;
        int32_t sx, sy;
        if (project(a.x >> 12, a.y >> 12, (a.z >> 12) - 10, &sx, &sy) < FIELD_MODEL_DEPTH_LIMIT)
            a.view_wait = 2;
    }
    // Blinking: every actor counts down to its next blink, 64-95 frames apart.
    for (int32_t k = 0; k < FIELD_ACTOR_COUNT; k++) {
        field_actor_state &a = actors[k];
        if (a.blink_off == 1) continue;
        if (a.blink_countdown != 0) {
            a.blink_countdown--;
        } else {
            // The low five bits give 0-31 and the set bit adds 64: a table value of 0xE5 gives 5 +
            // 64 = 69. The actors draw from one shared sequence, whose 8-bit index wraps from 255
            // to 0.
            a.blink_countdown = int16_t((field_random_table[field_blink_index] & 0x1F) | 0x40);
            field_blink_index++;
        }
    }
    sort_model_list();
}

void field_draw_models(app_record *app) {
    for (int32_t i = 0; i < field_model_list_count; i++) {
        field_model *m = model_of(field_model_list[i].actor);
        // A listed model may still lack an anim_model, an animation or a skeleton, and is then
        // passed over.
        if (!m || !m->posed || !m->model || !m->model->current || !m->model->skel) continue;
        anim_model *am = m->model;
        int32_t frame = am->current_frame;
        // The frame comes from the actor, so it can lie past the end of a shorter animation; frame
        // 0 is posed then, and current_frame keeps its value.
        if (frame < 0 || frame >= am->current->frame_count) frame = 0;
        anm_pose(frame, am->current, &am->transform, am->skel, app);
    }
}
