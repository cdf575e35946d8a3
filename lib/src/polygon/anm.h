// Skeletons and skeletal animations: the bone hierarchy read from skeleton text, its
// traversal list and bone models; binary animation files ("A"), their frames, and the
// conversion of animation text into them; the keyword table both texts share.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "graphics/matrix.h"

struct app_record;
struct file_mode;
struct list_record;
struct polygon_data;
struct render_setup;
struct rsd_resource;
struct token_list;

// Keyword numbers of anim_keyword_index.
enum : int32_t {
    ANM_KEY_HEADER_BLOCK = 1,
    ANM_KEY_SCRIPT = 2,
    ANM_KEY_SKELETON = 3,
    ANM_KEY_FRAMES = 4,
    ANM_KEY_CHANNELS = 5,
    ANM_KEY_ROTATION_ORDER = 6,
    ANM_KEY_ROTATE_RESOLUTION = 7,
    ANM_KEY_BONES = 8,
    ANM_KEY_ROOT_COORDINATE = 9,
    ANM_KEY_TX = 10,
    ANM_KEY_TY = 11,
    ANM_KEY_TZ = 12,
    ANM_KEY_RX = 13,
    ANM_KEY_RY = 14,
    ANM_KEY_RZ = 15,
};

// Traversal entries: bone index << 16 | one of these.
enum : uint32_t { SKELETON_ENTER = 1, SKELETON_LEAVE = 2 };

// The battle's per-actor root adjustment (angles in degrees).
struct anm_root_offset {
    int32_t enable;
    float rot_x, rot_y, rot_z;
    float move_x, move_y, move_z;
};

struct skeleton_model {
    int32_t spare;
    rsd_resource *resource;
};

struct skeleton_bone {
    char *name;
    char *parent_name;
    int32_t parent; // -1: the root
    float length;   // negated file value times the vertex scale
    int32_t model_count;
    char **model_names;
    skeleton_model *models;
};

struct skeleton {
    int32_t draw;
    uint32_t flags; // the set-up's flags, copied when the models are loaded
    int32_t bone_count;
    skeleton_bone *bones;
    int32_t root_count;
    list_record *traversal; // items are the entries themselves
    app_record *app;
    float_matrix saved_root;
    float_matrix saved_posed_root;
    anm_root_offset *root_offset; // not owned
};

// What skeleton_bone_model_info hands out.
struct skeleton_model_info {
    float_matrix world;
    polygon_data *polygon;
};

int32_t anim_keyword_index(int32_t word, const token_list *words);
void text_array_free(int32_t count, char **texts);

skeleton *skeleton_create(int32_t bone_count);
void skeleton_free(skeleton *skel);
skeleton *hrc_read(const file_mode *mode, const char *folder, const char *path);
skeleton *hrc_read_file(const char *folder, const char *path);
void skeleton_load_models(const char *folder, skeleton *skel, render_setup *setup, app_record *app);
int skeleton_add_children(int32_t bone, skeleton *skel);
void skeleton_scale_lengths(float factor, skeleton *skel);
void skeleton_set_group_word(int32_t value, skeleton *skel);
int skeleton_bone_model_info(int32_t bone, skeleton *skel, skeleton_model_info *out);

// A frame's root record.
struct anim_root {
    float rot_x, rot_y, rot_z;
    float move_x, move_y, move_z;
};

struct anim_frame_entry {
    anim_root *root;
    float_vector3 *bones; // bone_count rotations (degrees)
};

constexpr int32_t ANIM_HEADER_SIZE = 36;
constexpr int32_t ANIM_ROOT_SIZE = 24;
constexpr int32_t ANIM_BONE_SIZE = 12;

// The binary animation file's header, listed once for reading and writing: the counts,
// the rotation order, and of the five in-memory words only the cache flag (the others
// are addresses, written as 0). Little-endian floats follow it, frame by frame.
struct anim_file_header {
    int32_t version;
    int32_t frame_count;
    int32_t bone_count;
    uint8_t rotation_order[4];
    int32_t cache_flag;
};

template <class Io, record_of<anim_file_header> R> void io_fields(Io &io, R &h) {
    io.field(h.version);
    io.field(h.frame_count);
    io.field(h.bone_count);
    io.field(h.rotation_order);
    io.skip(8);
    io.field(h.cache_flag);
    io.skip(8);
}

struct anim {
    int32_t version;
    int32_t frame_count;
    int32_t bone_count;
    uint8_t rotation_order[4]; // axes of the first, second and third rotation
    uint8_t *frame_data;       // frame_count records of 24 + bone_count x 12 bytes
    anim_frame_entry *frame_index;
    int32_t cache_flag;
    float_matrix *cache; // per frame: the root matrix, then one local matrix per bone
    float_matrix *current_cache;
};

// Channels of anim_set_root_value and anim_set_bone_value.
enum : int32_t {
    ANIM_ROOT_TX = 0,
    ANIM_ROOT_TY = 1,
    ANIM_ROOT_TZ = 2,
    ANIM_ROOT_RX = 3,
    ANIM_ROOT_RY = 4,
    ANIM_ROOT_RZ = 5,
    ANIM_ROOT_ALL = 6,
};
enum : int32_t { ANIM_BONE_RX = 0, ANIM_BONE_RY = 1, ANIM_BONE_RZ = 2, ANIM_BONE_ALL = 3 };

int32_t anim_data_size(const anim *a);
anim *anim_create(int32_t frame_count, int32_t bone_count, const uint8_t *rotation_order);
void anim_free(anim *a);
void anim_set_root_value(int32_t channel, int32_t frame, const anim_root *root, anim *a);
void anim_set_bone_value(int32_t channel, int32_t frame, int32_t bone,
                         const float_vector3 *rotation, anim *a);
anim *anim_read(const file_mode *mode, const char *path);
anim *anim_read_file(const char *path);
int anim_write(anim *a, const char *path);
void anim_scale_translation(float factor, anim *a);
int anim_convert_text(const char *text_path, const char *binary_path);
