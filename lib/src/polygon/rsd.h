// RSD resources and the engine-wide load words: the convert mode (build binaries from
// sources, or read binaries only) and the default set-up flags; the set-up variant for
// textures and sprites; parsing RSD text, loading its textures and polygon model into a
// matrix set and a registered render group; lists of resources from a folder or names.
#pragma once

#include <cstdint>

// Lays out how a loaded model is owned. A description holds the parsed names and what they load
// into; a resource joins it with the matrices and the render group needed to draw it, and freeing
// the resource frees all three. A caller can also build a description itself and pass it to
// rsd_load_ex, which then takes it over. Two global words hold load settings, of which the convert
// mode is copied into a set-up when it is initialised.
struct app_record;
struct file_mode;
struct float_matrix;
struct matrix_set;
struct polygon_data;
struct render_group;
struct render_setup;
struct tex_data;
struct tim_image;

extern int32_t rsd_convert_mode;
extern uint32_t rsd_default_flags;

int32_t rsd_get_convert_mode(void);
int32_t rsd_set_convert_mode(int32_t value);
uint32_t rsd_get_default_flags(void);
uint32_t rsd_set_default_flags(uint32_t value);

render_setup *render_setup_init_mode(int32_t blend_mode, render_setup *setup);
render_setup *render_setup_set_mode(int32_t blend_mode, render_setup *setup);

struct rsd_desc {
    char *polygon_source;
    char *attribute_source;
    char *group_source;
    int32_t texture_count;
    // This table and the next two have texture_count entries and are null when the parsed count is
    // 0; a name is null if the text gives none for that index.
    char **texture_names;
    // Needed while the model is being converted; freed and null once that step is over.
    tim_image **tims;
    tex_data **textures;
    int32_t polygon_count;
    polygon_data **polygons;
};

struct rsd_resource {
    matrix_set *matrices;
    render_group *group;
    rsd_desc *desc;
};

struct rsd_texture_slot {
    // Set to 1 when loading failed; tim and data are then null.
    int32_t failed;
    tim_image *tim;
    tex_data *data;
};

struct rsd_list {
    int32_t count;
    // Owned by the list; an item is null if its load returned nothing.
    rsd_resource **items;
};

struct rsd_list_request {
    // Nonzero lists the .RSD files of the set-up's folder and leaves names unused.
    int32_t whole_folder;
    // Nonzero enters the folder part of a name before loading the rest.
    int32_t split_path;
    int32_t name_count;
    char **names;
};

using rsd_group_proc = void (*)(void *argument, render_group *group);

rsd_resource *rsd_load_ex(rsd_desc *desc, render_setup *setup, const char *path, app_record *app);
rsd_resource *rsd_load(render_setup *setup, const char *path, app_record *app);
void rsd_free(rsd_resource *resource, app_record *app);
void rsd_release(rsd_resource **resource, app_record *app);

void rsd_set_group_word(int32_t value, rsd_resource *resource);
void rsd_set_default_matrix(rsd_resource *resource, app_record *app);
void rsd_set_matrix(float_matrix *matrix, rsd_resource *resource, app_record *app);
void rsd_store_matrix(int flag, int32_t index, const float_matrix *matrix, rsd_resource *resource);
void rsd_set_color(uint32_t color, rsd_resource *resource);
void rsd_restore_colors(rsd_resource *resource);

rsd_desc *rsd_parse(const file_mode *mode, const char *path);
void rsd_desc_free(rsd_desc *desc);
void rsd_free_tims(rsd_desc *desc);
rsd_texture_slot *rsd_texture_load(rsd_texture_slot *slot, render_setup *setup, const char *name);
void rsd_texture_clear(rsd_texture_slot *slot);
int rsd_load_textures_polygon(render_setup *setup, float vertex_scale, rsd_desc *desc);

rsd_list_request *rsd_list_request_init(rsd_list_request *request);
rsd_list *rsd_list_create(int32_t count, app_record *app);
void rsd_list_free(rsd_list *list, app_record *app);
rsd_list *rsd_list_load(rsd_list_request *request, render_setup *setup, app_record *app);
void rsd_list_set_group_word(int32_t value, rsd_list *list);
void rsd_list_set_default_matrix(rsd_list *list, app_record *app);
void rsd_list_set_matrix(float_matrix *matrix, rsd_list *list, app_record *app);
void rsd_list_for_each(void *argument, rsd_group_proc function, rsd_list *list);
