// The field's model list: section 2 of the field file in the packed mode, the loose
// ".fcr" file in the development mode. Each entry names a model's skeleton, its scale,
// its lights and its animations.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t MODEL_LIST_MAX_MODELS = 16; // actor k draws model k
constexpr int32_t MODEL_LIST_MAX_ANIMS = 64;
constexpr int32_t MODEL_NAME_SIZE = 512;
constexpr int32_t MODEL_SKELETON_SIZE = 256;
constexpr int32_t MODEL_SCALE_TEXT_SIZE = 39;
constexpr int32_t MODEL_ANIM_NAME_SIZE = 148;
constexpr int32_t MODEL_SECTION_SKELETON_CHARS = 8;
constexpr int32_t MODEL_SCALE_CHARS = 4;

struct model_list_entry {
    char name[MODEL_NAME_SIZE];
    char skeleton[MODEL_SKELETON_SIZE];
    char scale_text[MODEL_SCALE_TEXT_SIZE];
    uint8_t ambient[3];         // red, green, blue
    uint8_t light_colour[3][3]; // light 1-3: red, green, blue
    int16_t light_dir[3][3];    // light 1-3: x, y, z (4096 = 1.0)
    int16_t model_value;
    uint16_t anim_count;
    char anim_names[MODEL_LIST_MAX_ANIMS][MODEL_ANIM_NAME_SIZE];
    uint8_t speed_factors[MODEL_LIST_MAX_ANIMS];
};

extern model_list_entry *model_list_entries;
extern int32_t model_list_count;
extern uint16_t model_list_value; // kept, not used
// 1 while a parsed list is held (an empty one included).
extern int32_t model_list_loaded;

// Parses a list from bytes into the module's entries: the section form, or the loose form
// (first word 0, development paths rewritten). 1, or 0 with one debug line when the data
// are short or break a limit; the entries are then empty.
int parse_model_list(const uint8_t *data, size_t size, int loose);
// Section 2 of the loaded field file; the path (the map's name with ".fcc") only marks
// the call. 0 when the path is null or the section is missing or refused.
int load_model_list(const char *path);
// The loose list file: 0 on a null path, a file that does not open, a first word that is
// not 0, or data that are refused.
int load_model_list_file(const char *path);
// Frees the previous entries and makes count empty ones: 1, or 0.
int model_list_alloc(int32_t count);
void model_list_free(void);
void free_model_list(void);

// Rewrites a development path in place to base path + "\field\char" + its tail. 1, or 0
// (path left as it was) when the result would not fit or its tail climbs out with "..".
int rewrite_model_path(char *path, size_t size);
// The development rename list: "ren SHORT LONGTAIL" lines from "short.txt" and
// "long.txt" into "rename.txt". 1, or 0 when a file does not open.
int write_rename_list(void);
// 1 when a name read from a file may be joined to a folder: no separator, no "..".
int model_file_name_ok(const char *name);
