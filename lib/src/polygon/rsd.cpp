// RSD resources, the engine-wide load words and the texture/sprite set-up variant.
#include "polygon/rsd.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbg/dbg.h"
#include "file/direct.h"
#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/group_build.h"
#include "graphics/light.h"
#include "mem/mem.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "polygon/polygon_blend.h"
#include "polygon/tim.h"
#include "token/token.h"

// Turns RSD text into something that can be drawn. rsd_load_ex parses the text into a description,
// fills it with textures and one polygon model, makes the matrices, then builds and registers a
// render group; textures must precede the model, and blend modes must precede texture binding. The
// convert mode, copied into a set-up when it is initialised, decides whether binary files are
// built from sources or just read. The finished resource owns its description, matrices and group
// until rsd_free. Lists repeat this for their names and leave a null item where the loader returns
// null.
static const char SRC[] = "lib/src/polygon/rsd";

// The model's materials take the set-up's {source-data flags, blend mode} as a pair.
static_assert(offsetof(render_setup, blend_mode) == offsetof(render_setup, source_flags) + 4);

// Folder names saved around loads (the folder layer writes at most 200 bytes).
static const int SAVED_FOLDER_SIZE = 260;

// --- engine-wide words -------------------------------------------------------------

int32_t rsd_convert_mode = 1;
// render_setup_init_mode copies the convert mode into a set-up but not these flags; there the
// flags word starts at 0.
uint32_t rsd_default_flags = RSD_FLAG_KEEP_NEAR_BLACK;

int32_t rsd_get_convert_mode(void) {
    return rsd_convert_mode;
}

// Returns the new value, not the previous one. A set-up that is already initialised keeps the mode
// it copied.
int32_t rsd_set_convert_mode(int32_t value) {
    rsd_convert_mode = value;
    return value;
}

uint32_t rsd_get_default_flags(void) {
    return rsd_default_flags;
}

uint32_t rsd_set_default_flags(uint32_t value) {
    rsd_default_flags = value;
    return value;
}

// Everything not set below is zero, so there is no folder change and no flag until the caller adds
// one. The defaults give a resource its own set of one matrix and leave the vertices unscaled.
render_setup *render_setup_init_mode(int32_t blend_mode, render_setup *setup) {
    if (!setup) return nullptr;
    memset(setup, 0, sizeof *setup);
    setup->group_word = 1;
    setup->convert_mode = rsd_convert_mode;
    setup->own_matrix_set = 1;
    setup->matrix_count = 1;
    setup->source_flags = 1;
    setup->blend_mode = blend_mode;
    setup->vertex_scale = 1.0f;
    setup->load_models = 1;
    return setup;
}

render_setup *render_setup_set_mode(int32_t blend_mode, render_setup *setup) {
    if (setup) setup->blend_mode = blend_mode;
    return setup;
}

// --- parsing -----------------------------------------------------------------------

// Blanks everything from a '#' to the end of its line.
static void comment_filter(int32_t length, char *text) {
    // The newline ends the comment before it could be blanked, so line ends survive. A=b#c
    // followed by a newline keeps A=b and the newline, with two zeros between them.
    bool comment = false;
    for (int32_t i = 0; i < length; i++) {
        if (text[i] == '#') comment = true;
        if (text[i] == '\n') comment = false;
        if (comment) text[i] = 0;
    }
}

// The text after a word's first '=', or null without one.
static const char *value_of(const char *word) {
    const char *eq = strchr(word, '=');
    return eq ? eq + 1 : nullptr;
}

// The copy outlives token_free in rsd_parse and is freed by rsd_desc_free; a word without '='
// gives null.
static char *dup_value(const char *word) {
    const char *v = value_of(word);
    return v ? mem_strdup(v) : nullptr;
}

// Words 1 to 3 name the sources and word 4 gives the texture count, so texture entries start at
// word 5.
static const int32_t TEXTURE_WORD_FIRST = 5;

// The texture entries of words 5 .. 4 + count; false when the file is refused.
static bool parse_textures(const char *path, token_list *words, rsd_desc *d) {
    // An entry such as TEX[2]=B.TIM puts B.TIM in slot 2 whatever its place in the text; one
    // without brackets goes to slot 0.
    for (int32_t k = 0; k < d->texture_count; k++) {
        int32_t w = TEXTURE_WORD_FIRST + k;
        if (w >= words->count) {
            debug_printf("ERROR: MISSING TIM FILE NAME IN FILE %s \n", path);
            return false;
        }
        char *word = words->tokens[w];
        // Found before the ']' is overwritten, because the 0 put there hides the '=' from a later
        // search.
        char *eq = strchr(word, '=');
        if (!eq) continue;
        // The index ends at the first ']' before the name.
        char *close = strchr(word, ']');
        if (close && close < eq) *close = 0;
        const char *open = strchr(word, '[');
        int32_t n = open && open < eq ? token_atoi(open + 1) : 0;
        if (n < 0 || n >= d->texture_count) {
            debug_printf("ERROR: ILLEGAL TEXTURE NUMBER %d IN FILE %s \n", n, path);
            return false;
        }
        // A repeated index replaces the earlier name, so the last entry wins.
        mem_free(d->texture_names[n], SRC, __LINE__);
        d->texture_names[n] = mem_strdup(eq + 1);
    }
    return true;
}

static bool parse_words(const char *path, token_list *words, rsd_desc *d) {
    d->polygon_source = dup_value(token_text(1, words));
    d->attribute_source = dup_value(token_text(2, words));
    d->group_source = dup_value(token_text(3, words));
    const char *count = value_of(token_text(4, words));
    // A missing, zero or negative count allocates no tables, and the loops over the count then do
    // nothing.
    d->texture_count = count ? token_atoi(count) : 0;
    if (d->texture_count > 0) {
        // Entries past the file's words are refused before allocating for them.
        if (d->texture_count > words->count - TEXTURE_WORD_FIRST) {
            debug_printf("ERROR: MISSING TIM FILE NAME IN FILE %s \n", path);
            return false;
        }
        int32_t n = d->texture_count;
        // The tables start out zeroed so that rsd_desc_free can clean up after a failure at a
        // later step.
        d->texture_names = static_cast<char **>(mem_calloc(n, sizeof(char *), SRC, __LINE__));
        d->tims = static_cast<tim_image **>(mem_calloc(n, sizeof(tim_image *), SRC, __LINE__));
        d->textures = static_cast<tex_data **>(mem_calloc(n, sizeof(tex_data *), SRC, __LINE__));
        if (!d->texture_names || !d->tims || !d->textures) return false;
        if (!parse_textures(path, words, d)) return false;
    }
    d->polygon_count = 1;
    d->polygons =
        static_cast<polygon_data **>(mem_calloc(1, sizeof(polygon_data *), SRC, __LINE__));
    return d->polygons != nullptr;
}

// Gives back a description with names and empty tables; no texture or model is loaded yet. On
// failure the partly filled description is freed through rsd_desc_free. A null mode means plain
// reading.
rsd_desc *rsd_parse(const file_mode *mode, const char *path) {
    if (!path) return nullptr;
    auto *d = static_cast<rsd_desc *>(mem_calloc(1, sizeof(rsd_desc), SRC, __LINE__));
    if (!d) return nullptr;
    file_mode read_mode;
    file_mode_init(FILE_MODE_READ, &read_mode);
    token_list *words = token_read_file_mode(comment_filter, mode ? mode : &read_mode, path);
    bool ok = words && parse_words(path, words, d);
    token_free(words);
    if (!ok) {
        rsd_desc_free(d);
        return nullptr;
    }
    return d;
}

// Called once the model step is over and again from rsd_desc_free; clearing the pointer makes the
// second call return at once.
void rsd_free_tims(rsd_desc *desc) {
    if (!desc || !desc->tims) return;
    for (int32_t i = 0; i < desc->texture_count; i++)
        tim_free(desc->tims[i]);
    mem_free(desc->tims, SRC, __LINE__);
    desc->tims = nullptr;
}

void rsd_desc_free(rsd_desc *desc) {
    if (!desc) return;
    if (desc->polygons) {
        for (int32_t i = 0; i < desc->polygon_count; i++) {
            // Bound textures are given up while the model still exists, since their handles are
            // kept in its render states.
            polygon_release_textures(desc->polygons[i]);
            polygon_free(desc->polygons[i]);
        }
        mem_free(desc->polygons, SRC, __LINE__);
    }
    if (desc->textures) {
        for (int32_t i = 0; i < desc->texture_count; i++)
            tex_data_release(desc->textures[i]);
        mem_free(desc->textures, SRC, __LINE__);
    }
    rsd_free_tims(desc);
    if (desc->texture_names) {
        for (int32_t i = 0; i < desc->texture_count; i++)
            mem_free(desc->texture_names[i], SRC, __LINE__);
        mem_free(desc->texture_names, SRC, __LINE__);
    }
    mem_free(desc->polygon_source, SRC, __LINE__);
    mem_free(desc->attribute_source, SRC, __LINE__);
    mem_free(desc->group_source, SRC, __LINE__);
    mem_free(desc, SRC, __LINE__);
}

// --- textures and the polygon model ------------------------------------------------

void rsd_texture_clear(rsd_texture_slot *slot) {
    if (!slot) return;
    tim_free(slot->tim);
    tex_data_release(slot->data);
    // This also clears failed, which is why rsd_texture_load sets it after calling here. The
    // slot's own memory stays with the caller.
    memset(slot, 0, sizeof *slot);
}

// Converts the TIM into the texture data file; the slot keeps the TIM.
static bool convert_texture(rsd_texture_slot *slot, render_setup *setup, const char *name,
                            const char *binary) {
    slot->tim = tim_read_file(name);
    if (!slot->tim) return false;
    tim_image *t = slot->tim;
    t->move_transparent = setup->flags & RSD_FLAG_KEEP_TRANSPARENT ? 0 : 1;
    t->options = setup->tim_options;
    // The lowest byte goes to threshold[0], so the colour 0x102030 gives blue 0x30, green 0x20 and
    // red 0x10, the order in which the conversion compares them.
    for (int i = 0; i < 4; i++)
        t->threshold[i] = uint8_t(setup->threshold_color >> (8 * i));
    tex_data *converted = tim_to_tex_data_whole(t, name);
    if (!converted) return false;
    if (setup->flags & RSD_FLAG_KEEP_NEAR_BLACK) converted->keep_near_black = 1;
    // The converted data is only written out; the slot gets what the loader reads back, just as
    // when no conversion is done. On failure the TIM stays in the slot for rsd_texture_load to
    // clear.
    int saved = tex_data_save(binary, converted);
    tex_data_release(converted);
    if (!saved) return false;
    // A file that cannot be read back leaves the slot without texture data.
    slot->data = tex_data_load(&setup->mode, binary);
    return true;
}

rsd_texture_slot *rsd_texture_load(rsd_texture_slot *slot, render_setup *setup, const char *name) {
    if (!slot) return nullptr;
    // The slot is zeroed, not released, so it must hold nothing that still needs freeing.
    memset(slot, 0, sizeof *slot);
    char binary[FILE_PATH_MAX];
    bool ok = setup && name;
    if (ok) {
        if (setup->flags & RSD_FLAG_NAME_AS_IS)
            snprintf(binary, sizeof binary, "%s", name);
        else
            file_replace_ext("TEX", name, binary);
        // With conversion on, success means the file was written, and data may still be null; with
        // it off, null data is the failure.
        if (setup->convert_mode) {
            ok = convert_texture(slot, setup, name, binary);
        } else {
            slot->data = tex_data_load(&setup->mode, binary);
            ok = slot->data != nullptr;
        }
    }
    if (!ok) {
        debug_printf("ERROR: COULD NOT LOAD TEXTURE DATA FILE %s\n", name ? name : "");
        rsd_texture_clear(slot);
        slot->failed = 1;
    }
    return slot;
}

static polygon_data *load_model(render_setup *setup, rsd_desc *desc) {
    if (!desc->polygon_source) return nullptr;
    char binary[FILE_PATH_MAX];
    file_replace_ext("P", desc->polygon_source, binary);
    if (setup->convert_mode)
        return ply_convert(1.0f, desc, 1, desc->attribute_source ? desc->attribute_source : "",
                           desc->polygon_source, binary);
    return polygon_read(&setup->mode, 0, binary);
}

// Loads textures first, because ply_convert is handed the description with its TIMs still in
// place. Returns 0 on the first texture or model that fails; what was loaded by then already
// belongs to the description, and the caller frees it with rsd_desc_free. Needs the tims table
// whenever a texture is named, and frees it once the model step is over.
int rsd_load_textures_polygon(render_setup *setup, float vertex_scale, rsd_desc *desc) {
    if (!setup || !desc || !desc->polygons || desc->polygon_count < 1) return 0;
    for (int32_t i = 0; i < desc->texture_count; i++) {
        // A slot that the text names no texture for stays empty.
        if (!desc->texture_names[i]) continue;
        rsd_texture_slot slot;
        rsd_texture_load(&slot, setup, desc->texture_names[i]);
        if (slot.failed) return 0;
        // Ownership moves from the local slot to the description, so the slot is not cleared.
        desc->tims[i] = slot.tim;
        desc->textures[i] = slot.data;
    }
    // A description built with its polygon model in hand (the battle's parts) keeps it.
    polygon_data *model = desc->polygons[0] ? desc->polygons[0] : load_model(setup, desc);
    rsd_free_tims(desc);
    if (!model) return 0;
    // Applies to a model supplied in the description as well, so a second call would scale it
    // again.
    polygon_scale(vertex_scale, model);
    desc->polygons[0] = model;
    return 1;
}

// --- resources ---------------------------------------------------------------------

static void build_group(rsd_resource *r, render_setup *setup, app_record *app) {
    // The order counts: the set-up's blend mode is applied after polygon_reapply_blend, and
    // binding then copies the resulting values into the texture data. If no group can be made, the
    // resource is still returned, with group null.
    rsd_desc *d = r->desc;
    if (d->polygon_count < 1 || !d->polygons[0]) return;
    polygon_data *model = d->polygons[0];
    polygon_reapply_blend(model);
    polygon_set_blend_all(&setup->source_flags, model, app);
    polygon_bind_textures(setup, d->texture_count, d->textures, model, app);
    render_group *g = gfx_create_render_group(r->matrices, nullptr, model, setup, app);
    if (!g) return;
    r->group = g;
    render_group_register(g, app);
    g->enabled = setup->group_word;
    if (setup->matrix_count > 0) g->instances.active = 1;
}

// Takes over a description passed in: a failed texture or model load frees it along with the
// resource and returns null. When the text cannot be parsed, the resource comes back with null
// members instead, which the setters below check for.
rsd_resource *rsd_load_ex(rsd_desc *desc, render_setup *setup, const char *path, app_record *app) {
    data_file_reading reading(path);
    if (!setup) return nullptr;
    char saved[SAVED_FOLDER_SIZE] = "";
    if (setup->folder) dir_change_mode(&setup->mode, setup->folder, saved);
    auto *r = static_cast<rsd_resource *>(mem_calloc(1, sizeof(rsd_resource), SRC, __LINE__));
    rsd_desc *d = r ? (desc ? desc : rsd_parse(&setup->mode, path)) : nullptr;
    if (d) {
        if (!rsd_load_textures_polygon(setup, setup->vertex_scale, d)) {
            rsd_desc_free(d);
            debug_printf("ERROR: COULD NOT LOAD RSD DATA %s%s%s\n",
                         setup->folder ? setup->folder : "", setup->folder ? "\\" : "",
                         path ? path : "");
            mem_free(r, SRC, __LINE__);
            r = nullptr;
        } else {
            r->desc = d;
            if (setup->own_matrix_set) {
                r->matrices = matrix_set_create(setup->matrix_count);
                float_matrix *identity = r->matrices ? mat_create() : nullptr;
                if (identity) gfx_set_matrix(0, mat_identity(identity), r->matrices, app);
                // A table without the matrix slot leaves the matrix unadopted.
                if (identity && r->matrices->world != identity) mat_free(identity);
            }
            build_group(r, setup, app);
        }
    }
    // Restored after all loading, since the files are opened while the set-up's folder is current.
    if (setup->folder) dir_change_mode(&setup->mode, saved, nullptr);
    return r;
}

rsd_resource *rsd_load(render_setup *setup, const char *path, app_record *app) {
    return rsd_load_ex(nullptr, setup, path, app);
}

// The group is unregistered before it is freed, and the description goes after it because the
// group was built from its model.
void rsd_free(rsd_resource *resource, app_record *app) {
    if (!resource) return;
    matrix_set_free(resource->matrices);
    if (resource->group) {
        render_group_unregister(resource->group, app);
        render_group_free(resource->group);
    }
    rsd_desc_free(resource->desc);
    mem_free(resource, SRC, __LINE__);
}

void rsd_release(rsd_resource **resource, app_record *app) {
    if (!resource) return;
    if (*resource) rsd_free(*resource, app);
    *resource = nullptr;
}

void rsd_set_group_word(int32_t value, rsd_resource *resource) {
    if (resource && resource->group) resource->group->enabled = value;
}

// Applies to a matrix set with a count of 0; a set that already has matrices keeps them.
void rsd_set_default_matrix(rsd_resource *resource, app_record *app) {
    if (!resource || !app || !resource->matrices || resource->matrices->count != 0) return;
    gfx_set_matrix(0, &app->scratch_matrix, resource->matrices, app);
}

void rsd_set_matrix(float_matrix *matrix, rsd_resource *resource, app_record *app) {
    if (resource && resource->matrices) gfx_set_matrix(0, matrix, resource->matrices, app);
}

void rsd_store_matrix(int flag, int32_t index, const float_matrix *matrix, rsd_resource *resource) {
    if (resource && resource->matrices) matrix_set_store(flag, index, matrix, resource->matrices);
}

void rsd_set_color(uint32_t color, rsd_resource *resource) {
    if (resource && resource->group) render_group_set_color(color, resource->group);
}

void rsd_restore_colors(rsd_resource *resource) {
    if (resource && resource->group) render_group_restore_colors(resource->group);
}

// --- lists -------------------------------------------------------------------------

rsd_list_request *rsd_list_request_init(rsd_list_request *request) {
    // A null request is allocated here and belongs to the caller; one passed in is cleared. Both
    // start out asking for a whole folder.
    if (request)
        memset(request, 0, sizeof *request);
    else
        request =
            static_cast<rsd_list_request *>(mem_calloc(1, sizeof(rsd_list_request), SRC, __LINE__));
    if (request) request->whole_folder = 1;
    return request;
}

rsd_list *rsd_list_create(int32_t count, app_record *app) {
    (void)app;
    if (count < 1) return nullptr;
    auto *l = static_cast<rsd_list *>(mem_calloc(1, sizeof(rsd_list), SRC, __LINE__));
    if (!l) return nullptr;
    l->items =
        static_cast<rsd_resource **>(mem_calloc(count, sizeof(rsd_resource *), SRC, __LINE__));
    if (!l->items) {
        mem_free(l, SRC, __LINE__);
        return nullptr;
    }
    l->count = count;
    return l;
}

void rsd_list_free(rsd_list *list, app_record *app) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; i++)
        rsd_free(list->items[i], app);
    mem_free(list->items, SRC, __LINE__);
    mem_free(list, SRC, __LINE__);
}

// Splits a name into its folder (up to the last separator) and its file name, dropping
// a drive prefix; false when a part does not fit its buffer.
static bool split_name(const char *name, char *folder, char *file) {
    const char *rest = name;
    // For C:/data/car.rsd the drive is skipped, the folder is /data/ with its closing separator
    // (length 6) and the file is car.rsd.
    if (rest[0] && rest[1] == ':') rest += 2;
    const char *last = nullptr;
    for (const char *p = rest; *p; p++)
        if (*p == '\\' || *p == '/') last = p;
    size_t folder_length = last ? size_t(last - rest + 1) : 0;
    size_t file_length = strlen(rest) - folder_length;
    if (folder_length >= 256 || file_length >= FILE_PATH_MAX) return false;
    memcpy(folder, rest, folder_length);
    folder[folder_length] = 0;
    memcpy(file, rest + folder_length, file_length + 1);
    return true;
}

static rsd_resource *load_split(render_setup *setup, const char *name, app_record *app) {
    char folder[256], file[FILE_PATH_MAX];
    if (!split_name(name, folder, file)) return nullptr;
    // The name's folder is entered first; rsd_load_ex then applies the set-up's folder from there,
    // and the two are undone in reverse order.
    char saved[SAVED_FOLDER_SIZE] = "";
    if (folder[0]) dir_change_mode(&setup->mode, folder, saved);
    rsd_resource *r = rsd_load(setup, file, app);
    if (folder[0]) dir_change_mode(&setup->mode, saved, nullptr);
    return r;
}

// A whole-folder request ignores the request's own names. Item i belongs to name i, and a skipped
// or failed name leaves a null item rather than closing the gap. Without names there is no list.
rsd_list *rsd_list_load(rsd_list_request *request, render_setup *setup, app_record *app) {
    if (!request || !setup) return nullptr;
    dir_listing *listing = nullptr;
    char **names = request->names;
    int32_t count = request->name_count;
    if (request->whole_folder) {
        char saved[SAVED_FOLDER_SIZE] = "";
        if (setup->folder) dir_change_mode(&setup->mode, setup->folder, saved);
        listing = dir_list(DIR_KIND_FILES, "*.RSD");
        names = listing ? dir_list_name_array(listing) : nullptr;
        count = names ? listing->count : 0;
        // The folder is left again after listing, as rsd_load_ex enters it for each load.
        if (setup->folder) dir_change_mode(&setup->mode, saved, nullptr);
    }
    rsd_list *list = count > 0 && names ? rsd_list_create(count, app) : nullptr;
    for (int32_t i = 0; list && i < count; i++) {
        if (!names[i]) continue;
        list->items[i] =
            request->split_path ? load_split(setup, names[i], app) : rsd_load(setup, names[i], app);
    }
    if (request->whole_folder) {
        // Names taken from the request are borrowed, so the array is freed just when it came from
        // the listing. This waits until after the loop, which still reads the names.
        mem_free(names, SRC, __LINE__);
        dir_list_free(listing);
    }
    return list;
}

void rsd_list_set_group_word(int32_t value, rsd_list *list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; i++)
        rsd_set_group_word(value, list->items[i]);
}

void rsd_list_set_default_matrix(rsd_list *list, app_record *app) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; i++)
        rsd_set_default_matrix(list->items[i], app);
}

void rsd_list_set_matrix(float_matrix *matrix, rsd_list *list, app_record *app) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; i++)
        rsd_set_matrix(matrix, list->items[i], app);
}

// The group passed on can be null when a resource was built without one, so the callback has to
// allow for that.
void rsd_list_for_each(void *argument, rsd_group_proc function, rsd_list *list) {
    if (!list || !function) return;
    // A slot whose load failed has nothing to visit.
    for (int32_t i = 0; i < list->count; i++)
        if (list->items[i]) function(argument, list->items[i]->group);
}
