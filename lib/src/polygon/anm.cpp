// Skeletons: records, skeleton text, the traversal list and the bone models; the
// keyword table shared with animation text.
#include "polygon/anm.h"

#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "file/direct.h"
#include "file/file.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "list/list.h"
#include "mem/mem.h"
#include "polygon/rsd.h"
#include "token/token.h"

// Parses skeleton text into a bone array, flattens the hierarchy into a depth-first list of enter
// and leave entries, and loads a resource for each model name. A skeleton comes from hrc_read
// first; skeleton_load_models then counts the roots, scales the lengths, builds the list and loads
// the models, and the group and world-matrix calls work on what it loaded. Bones are linked by
// name, with the parent index as the fallback when a name is absent. The skeleton owns its names,
// model arrays, resources and list, and skeleton_free releases them even when it is only half
// built.
static const char SRC[] = "lib/src/polygon/anm";

// The order is tied to the ANM_KEY_ numbers: a keyword's number is its index plus one. ":BONES" at
// index 7 gives 8, ANM_KEY_BONES, so a new keyword needs the same place in both lists.
static const char *const KEYWORDS[] = {
    ":HEADER_BLOCK",
    ":SCRIPT",
    ":SKELETON",
    ":FRAMES",
    ":CHANNELS",
    ":ROTATION_ORDER",
    ":ROTATE_RESOLUTION",
    ":BONES",
    "root_coordinate",
    ":TX",
    ":TY",
    ":TZ",
    ":RX",
    ":RY",
    ":RZ",
};

// Compares the whole word, with case. A word index outside the list gives 0, the same as an
// unknown word, so the parsers can look one past the end and simply stop there.
int32_t anim_keyword_index(int32_t word, const token_list *words) {
    if (!words || word < 0 || word >= words->count) return 0;
    const char *text = token_text(word, words);
    for (int32_t i = 0; i < int32_t(sizeof KEYWORDS / sizeof KEYWORDS[0]); i++)
        if (!strcmp(text, KEYWORDS[i])) return i + 1;
    return 0;
}

void text_array_free(int32_t count, char **texts) {
    if (!texts) return;
    for (int32_t i = 0; i < count; i++) {
        mem_free(texts[i], SRC, __LINE__);
        texts[i] = nullptr;
    }
    mem_free(texts, SRC, __LINE__);
}

// ---- records

skeleton *skeleton_create(int32_t bone_count) {
    // A count of 0 is accepted and leaves bones null, which is why several loops test the array as
    // well as the count.
    if (bone_count < 0) return nullptr;
    auto *skel = static_cast<skeleton *>(mem_calloc(1, sizeof(skeleton), SRC, __LINE__));
    if (!skel) return nullptr;
    skel->draw = 1;
    skel->bone_count = bone_count;
    if (bone_count > 0) {
        skel->bones = static_cast<skeleton_bone *>(
            mem_calloc(bone_count, sizeof(skeleton_bone), SRC, __LINE__));
        if (!skel->bones) {
            mem_free(skel, SRC, __LINE__);
            return nullptr;
        }
    }
    // The zeroed record would otherwise hold all-zero matrices, which collapse whatever they
    // transform.
    mat_identity(&skel->saved_root);
    mat_identity(&skel->saved_posed_root);
    return skel;
}

// Also the clean-up for each parse failure after creation: the zeroed allocation leaves unread
// bones with null arrays and a model count of 0, so nothing is visited twice or by a stray
// pointer. The application record stored by skeleton_load_models is needed here to release the
// models.
void skeleton_free(skeleton *skel) {
    if (!skel) return;
    list_destroy_ref(&skel->traversal);
    for (int32_t i = 0; skel->bones && i < skel->bone_count; i++) {
        skeleton_bone *bone = &skel->bones[i];
        if (bone->models) {
            // Without an application record no group was registered: the models are
            // freed all the same, only the unregistering is left out.
            for (int32_t m = 0; m < bone->model_count; m++)
                rsd_free(bone->models[m].resource, skel->app);
            mem_free(bone->models, SRC, __LINE__);
        }
        text_array_free(bone->model_count, bone->model_names);
        mem_free(bone->parent_name, SRC, __LINE__);
        mem_free(bone->name, SRC, __LINE__);
    }
    mem_free(skel->bones, SRC, __LINE__);
    mem_free(skel, SRC, __LINE__);
}

// ---- skeleton text

// Blanks every '#' comment up to the end of its line.
static void comment_filter(int32_t length, char *text) {
    // The newline is tested first, so it ends the comment and is itself kept. In "ab #c", newline,
    // "d" only the '#' and the 'c' become zero bytes; the text keeps its length. A '#' inside a
    // word starts a comment too.
    bool comment = false;
    for (int32_t i = 0; i < length; i++) {
        if (text[i] == '\n') comment = false;
        if (text[i] == '#') comment = true;
        if (comment) text[i] = 0;
    }
}

// The bone count of the header; *pos is left on the first word after it. -1 without a
// header block.
static int32_t hrc_header(const token_list *words, int32_t *pos) {
    // Words ahead of the header block are skipped. The number after the keyword counts keyword and
    // value pairs: ":HEADER_BLOCK 2 :SKELETON x :BONES 5" reads two pairs from word 2, returns 5
    // and leaves *pos at 6.
    int32_t i = 0;
    while (i < words->count && anim_keyword_index(i, words) != ANM_KEY_HEADER_BLOCK)
        i++;
    if (i >= words->count) return -1;
    int32_t entries = token_int(i + 1, words);
    i += 2;
    int32_t bones = 0;
    for (int32_t n = 0; n < entries && i < words->count; n++, i += 2) {
        int32_t key = anim_keyword_index(i, words);
        int32_t value = token_int(i + 1, words);
        // A header keyword met inside the block replaces the pair count while the loop is running;
        // n is not reset.
        if (key == ANM_KEY_HEADER_BLOCK) {
            entries = value;
        } else if (key == ANM_KEY_CHANNELS || key == ANM_KEY_BONES) {
            // A count that is no number is no count at all, not the 0 that counts as 1.
            if (!token_is_number(i + 1, words)) return -1;
            bones = value == 0 ? 1 : value;
        }
    }
    *pos = i;
    // Still 0 when no pair gave a count, which hrc_parse refuses together with the -1.
    return bones;
}

// Works in two passes: the first reads the bones in file order, the second turns parent names into
// indices. They cannot be merged, since a bone may name a parent that is listed after it.
static skeleton *hrc_parse(const token_list *words, const char *path) {
    int32_t pos = 0;
    int32_t bone_count = hrc_header(words, &pos);
    if (bone_count <= 0) {
        debug_printf("ERROR: NO BONES IN THE HEADER OF SKELETON FILE %s \n", path);
        return nullptr;
    }
    // Every bone takes at least four words: refuse counts the file cannot hold.
    if (bone_count > (words->count - pos) / 4) {
        debug_printf("ERROR: INVALID BONE COUNT %d IN SKELETON FILE %s \n", bone_count, path);
        return nullptr;
    }
    skeleton *skel = skeleton_create(bone_count);
    if (!skel) return nullptr;
    for (int32_t b = 0; b < bone_count; b++) {
        skeleton_bone *bone = &skel->bones[b];
        // Checked again for each bone because model names use up words as well, so the test on the
        // total does not guarantee four words here.
        if (words->count - pos < 4) {
            debug_printf("ERROR: INVALID BONE COUNT %d IN SKELETON FILE %s \n", bone_count, path);
            skeleton_free(skel);
            return nullptr;
        }
        // A word lost or split shifts every word after it: a length or a model count that
        // is no number shows it.
        if (!token_is_number(pos + 2, words) || !token_is_number(pos + 3, words)) {
            debug_printf("ERROR: BONE %d OF SKELETON FILE %s HAS NO NUMBER FOR ITS LENGTH OR "
                         "MODEL COUNT \n",
                         int(b), path);
            skeleton_free(skel);
            return nullptr;
        }
        bone->name = mem_strdup(token_text(pos, words));
        bone->parent_name = mem_strdup(token_text(pos + 1, words));
        bone->length = -token_float(pos + 2, words);
        int32_t count = token_int(pos + 3, words);
        pos += 4;
        if (!bone->name || !bone->parent_name) {
            debug_printf("ERROR: BONE %d OF SKELETON FILE %s HAS NO NAME \n", int(b), path);
            skeleton_free(skel);
            return nullptr;
        }
        // A bone without models keeps null arrays and a model count of 0. A negative count is
        // treated the same way.
        if (count <= 0) continue;
        // Each model name is one word, so this bounds the count before it sizes the two
        // allocations.
        if (count > words->count - pos) {
            debug_printf("ERROR: INVALID MODEL COUNT %d IN SKELETON FILE %s \n", count, path);
            skeleton_free(skel);
            return nullptr;
        }
        bone->models =
            static_cast<skeleton_model *>(mem_calloc(count, sizeof(skeleton_model), SRC, __LINE__));
        bone->model_names = static_cast<char **>(mem_calloc(count, sizeof(char *), SRC, __LINE__));
        if (!bone->models || !bone->model_names) {
            skeleton_free(skel);
            return nullptr;
        }
        // Set only once both arrays exist; skeleton_free would otherwise index an array whose
        // allocation failed.
        bone->model_count = count;
        for (int32_t m = 0; m < count; m++) {
            bone->model_names[m] = mem_strdup(token_text(pos++, words));
            if (!bone->model_names[m]) {
                skeleton_free(skel);
                return nullptr;
            }
        }
    }
    for (int32_t b = 0; b < bone_count; b++) {
        skeleton_bone *bone = &skel->bones[b];
        // The 0 remains when no bone matches. It does not attach the bone to bone 0, because the
        // walk compares names whenever both are present.
        bone->parent = 0;
        if (!strcmp(bone->parent_name, "root")) {
            bone->parent = -1;
            continue;
        }
        // With duplicate names the first bone of that name becomes the parent.
        int32_t k = 0;
        while (k < bone_count && strcmp(skel->bones[k].name, bone->parent_name))
            k++;
        if (k < bone_count)
            bone->parent = k;
        else // kept, but the walk never reaches it: the model misses a part
            debug_printf("ERROR: BONE %s OF SKELETON FILE %s NAMES NO BONE %s AS ITS PARENT \n",
                         bone->name, path, bone->parent_name);
    }
    return skel;
}

// Switches to the folder for the read and back again whether or not the parse succeeds; a null
// folder leaves the current one alone. The skeleton holds its own copies of the names, so the word
// list can be freed at once.
skeleton *hrc_read(const file_mode *mode, const char *folder, const char *path) {
    data_file_reading reading(path);
    char saved[FILE_PATH_MAX] = {};
    if (folder) dir_change_mode(mode, folder, saved);
    skeleton *skel = nullptr;
    token_list *words = token_read_file_mode(comment_filter, mode, path);
    if (words) {
        skel = hrc_parse(words, path ? path : "");
        token_free(words);
    }
    if (folder) dir_change_mode(mode, saved, nullptr);
    return skel;
}

skeleton *hrc_read_file(const char *folder, const char *path) {
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    return hrc_read(&mode, folder, path);
}

// ---- traversal and models

static int is_root_bone(const skeleton_bone *bone) {
    // The name outranks the index. Bones without names, as skeleton_create leaves them, need
    // parent set to -1 to count as roots.
    if (bone->parent_name) return !strcmp(bone->parent_name, "root");
    return bone->parent == -1;
}

// The argument b is the parent's index, used only when either name is absent.
static int is_child(const skeleton_bone *child, int32_t b, const skeleton_bone *parent) {
    if (child->parent_name && parent->name) return !strcmp(child->parent_name, parent->name);
    return child->parent == b;
}

static void append_entry(int32_t bone, uint32_t kind, list_record *list) {
    // The list item is the packed number itself, not an address: entering bone 3 is 0x30001 and
    // leaving it 0x30002. The bone index has the upper 16 of the 32 bits.
    list_append(reinterpret_cast<void *>(uintptr_t((uint32_t(bone) << 16) | kind)), list);
}

// Each bone is entered at most once, so that duplicate names cannot make the walk
// endless.
static int add_children(int32_t b, skeleton *skel, uint8_t *entered) {
    // Walks depth first. If bone 0 has child 1 and bone 1 has child 2, the whole list reads enter
    // 0, enter 1, enter 2, leave 2, leave 1, leave 0, so every enter has its leave after the
    // subtree. The result tells only whether this bone gained a direct child.
    int any = 0;
    for (int32_t i = 0; i < skel->bone_count; i++) {
        if (entered[i] || !is_child(&skel->bones[i], b, &skel->bones[b])) continue;
        any = 1;
        // Marked before the recursion, so bones that name each other as parents end the walk.
        entered[i] = 1;
        append_entry(i, SKELETON_ENTER, skel->traversal);
        add_children(i, skel, entered);
        append_entry(i, SKELETON_LEAVE, skel->traversal);
    }
    return any;
}

int skeleton_add_children(int32_t bone, skeleton *skel) {
    if (!skel || !skel->traversal || bone < 0 || bone >= skel->bone_count) return 0;
    auto *entered = static_cast<uint8_t *>(mem_calloc(skel->bone_count, 1, SRC, __LINE__));
    if (!entered) return 0;
    // The map is new for each call, so descendants already in the list are appended again. The
    // bone itself is marked, and gets no entries of its own.
    entered[bone] = 1;
    int any = add_children(bone, skel, entered);
    mem_free(entered, SRC, __LINE__);
    return any;
}

static void build_traversal(skeleton *skel) {
    list_destroy_ref(&skel->traversal);
    // The root count must be up to date by now. It also proves that there is at least one bone to
    // allocate the map for.
    if (skel->root_count < 1) return;
    auto *entered = static_cast<uint8_t *>(mem_calloc(skel->bone_count, 1, SRC, __LINE__));
    if (!entered) return;
    skel->traversal = list_create(nullptr);
    if (skel->traversal) {
        for (int32_t i = 0; i < skel->bone_count; i++) {
            if (entered[i] || !is_root_bone(&skel->bones[i])) continue;
            entered[i] = 1;
            append_entry(i, SKELETON_ENTER, skel->traversal);
            add_children(i, skel, entered);
            append_entry(i, SKELETON_LEAVE, skel->traversal);
        }
    }
    mem_free(entered, SRC, __LINE__);
}

void skeleton_load_models(const char *folder, skeleton *skel, render_setup *setup,
                          app_record *app) {
    if (!skel) return;
    render_setup defaults;
    if (!setup) setup = render_setup_init(&defaults);
    char saved[FILE_PATH_MAX] = {};
    if (folder) dir_change_mode(&setup->mode, folder, saved);
    // Kept because skeleton_free needs the same record to unregister the model groups.
    skel->app = app;
    skel->flags = setup->flags;
    skel->root_count = 0;
    for (int32_t i = 0; i < skel->bone_count; i++)
        if (is_root_bone(&skel->bones[i])) skel->root_count++;
    // Runs even when model loading is switched off, as does the traversal, so the hierarchy is
    // usable without models.
    skeleton_scale_lengths(setup->vertex_scale, skel);
    build_traversal(skel);
    for (int32_t i = 0; setup->load_models && i < skel->bone_count; i++) {
        skeleton_bone *bone = &skel->bones[i];
        for (int32_t m = 0; bone->models && m < bone->model_count; m++) {
            if (!bone->model_names || !bone->model_names[m]) continue;
            char name[FILE_PATH_MAX];
            snprintf(name, sizeof name, "%s.%s", bone->model_names[m], "RSD");
            // A repeated load replaces the earlier resource instead of losing it.
            if (bone->models[m].resource) rsd_free(bone->models[m].resource, app);
            bone->models[m].resource = rsd_load(setup, name, app);
        }
    }
    if (folder) dir_change_mode(&setup->mode, saved, nullptr);
}

// Multiplies in place, so the factors of successive calls accumulate.
void skeleton_scale_lengths(float factor, skeleton *skel) {
    if (!skel) return;
    for (int32_t i = 0; skel->bones && i < skel->bone_count; i++)
        skel->bones[i].length *= factor;
}

// The value goes into the groups of the models loaded at this moment and is not kept in the
// skeleton; models loaded later do not receive it.
void skeleton_set_group_word(int32_t value, skeleton *skel) {
    if (!skel) return;
    for (int32_t i = 0; skel->bones && i < skel->bone_count; i++) {
        const skeleton_bone *bone = &skel->bones[i];
        for (int32_t m = 0; bone->models && m < bone->model_count; m++) {
            rsd_resource *r = bone->models[m].resource;
            if (r && r->group) r->group->enabled = value;
        }
    }
}

// Reports on the bone's first model that has a resource. On failure *out is untouched; on success
// the matrix is a copy, while polygon is borrowed from the resource and may be null.
int skeleton_bone_model_info(int32_t bone, skeleton *skel, skeleton_model_info *out) {
    if (!skel || !out || bone < 0 || bone >= skel->bone_count) return 0;
    const skeleton_bone *b = &skel->bones[bone];
    for (int32_t m = 0; b->models && m < b->model_count; m++) {
        rsd_resource *r = b->models[m].resource;
        if (!r) continue;
        // The resource's own matrices come before those of its group.
        matrix_set *set = r->matrices ? r->matrices : r->group ? r->group->matrices : nullptr;
        float_matrix *world = set ? matrix_set_get(0, set) : nullptr;
        polygon_data *polygon = r->desc && r->desc->polygon_count > 0 && r->desc->polygons
                                    ? r->desc->polygons[0]
                                    : nullptr;
        // A loaded model without a matrix ends the search; later models of the bone are not tried.
        if (!world) return 0;
        out->world = *world;
        out->polygon = polygon;
        return 1;
    }
    return 0;
}
