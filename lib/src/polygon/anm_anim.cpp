// Skeletal animations: the record and its frame index, binary animation files read and
// written little-endian, and animation text converted into them.
#include "polygon/anm.h"

#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"
#include "polygon/rsd.h"
#include "token/token.h"

// Holds an animation as one block of floats, a root record and then the bone rotations for each
// frame, with an index of pointers into that block. Reading and creating share one allocator, and
// each size passes through a single range check before memory is taken. Text conversion creates an
// animation, fills it channel by channel through the two setters, and hands it to anim_write.
// Conversion and writing act only in convert mode; outside it they return 1 without touching a
// file.
static const char SRC[] = "lib/src/polygon/anm_anim";

// Computed in 64 bits because the bone count may come straight from a file. Two bones give 24 + 2
// x 12 = 48 bytes.
static int64_t frame_size(int32_t bone_count) {
    return ANIM_ROOT_SIZE + int64_t(bone_count) * ANIM_BONE_SIZE;
}

// The frame data size in 64 bits; -1 for counts no file can hold.
static int64_t data_size64(int32_t frame_count, int32_t bone_count) {
    // A result other than -1 fits in 32 bits, which the casts to int32_t in this code depend on.
    // Zero frames give 0.
    if (frame_count < 0 || bone_count < 0) return -1;
    const int64_t per_frame = frame_size(bone_count);
    // Divide first: the product of two file counts can pass even 64 bits.
    if (frame_count > 0 && per_frame > INT32_MAX / frame_count) return -1;
    return int64_t(frame_count) * per_frame;
}

int32_t anim_data_size(const anim *a) {
    // Null, empty and impossible counts all give 0, so a caller needs only one test.
    if (!a) return 0;
    int64_t size = data_size64(a->frame_count, a->bone_count);
    return size < 0 ? 0 : int32_t(size);
}

// The index points into frame_data and must be rebuilt if that block is ever replaced. With two
// bones the step is 48, so frame 3 starts at byte 144 and its bones at 168. The casts rely on the
// two structs being six and three packed floats.
static void build_index(anim *a) {
    int64_t step = frame_size(a->bone_count);
    for (int32_t f = 0; f < a->frame_count; f++) {
        uint8_t *record = a->frame_data + f * step;
        a->frame_index[f].root = reinterpret_cast<anim_root *>(record);
        a->frame_index[f].bones = reinterpret_cast<float_vector3 *>(record + ANIM_ROOT_SIZE);
    }
}

static anim *anim_alloc(int32_t frame_count, int32_t bone_count) {
    int64_t size = data_size64(frame_count, bone_count);
    // No frames means no animation, but no bones is valid: a frame is then just its 24-byte root.
    if (size <= 0) return nullptr;
    auto *a = static_cast<anim *>(mem_calloc(1, sizeof(anim), SRC, __LINE__));
    if (!a) return nullptr;
    a->version = 1;
    a->frame_count = frame_count;
    a->bone_count = bone_count;
    a->frame_data = static_cast<uint8_t *>(mem_calloc(1, int32_t(size), SRC, __LINE__));
    a->frame_index = static_cast<anim_frame_entry *>(
        mem_calloc(frame_count, sizeof(anim_frame_entry), SRC, __LINE__));
    if (!a->frame_data || !a->frame_index) {
        // Works on the half-built record, as cache_flag is still 0 and no cache is released.
        anim_free(a);
        return nullptr;
    }
    build_index(a);
    return a;
}

anim *anim_create(int32_t frame_count, int32_t bone_count, const uint8_t *rotation_order) {
    anim *a = anim_alloc(frame_count, bone_count);
    // Exactly four bytes are read from the argument. With null the order stays 0, 0, 0, that is x
    // three times.
    if (a && rotation_order) memcpy(a->rotation_order, rotation_order, 4);
    return a;
}

void anim_free(anim *a) {
    if (!a) return;
    // The flag, not the pointer, decides whether the cache is released, so code that sets the flag
    // must also supply the cache.
    if (a->cache_flag) mem_free(a->cache, SRC, __LINE__);
    mem_free(a->frame_index, SRC, __LINE__);
    mem_free(a->frame_data, SRC, __LINE__);
    mem_free(a, SRC, __LINE__);
}

// Copies only the named channel and leaves the other five as they are, so a frame can be filled
// one channel at a time from a record in which just that field is set. An unknown channel changes
// nothing.
void anim_set_root_value(int32_t channel, int32_t frame, const anim_root *root, anim *a) {
    if (!a || !root || frame < 0 || frame >= a->frame_count) return;
    anim_root *to = a->frame_index[frame].root;
    switch (channel) {
    case ANIM_ROOT_TX:
        to->move_x = root->move_x;
        break;
    case ANIM_ROOT_TY:
        to->move_y = root->move_y;
        break;
    case ANIM_ROOT_TZ:
        to->move_z = root->move_z;
        break;
    case ANIM_ROOT_RX:
        to->rot_x = root->rot_x;
        break;
    case ANIM_ROOT_RY:
        to->rot_y = root->rot_y;
        break;
    case ANIM_ROOT_RZ:
        to->rot_z = root->rot_z;
        break;
    case ANIM_ROOT_ALL:
        *to = *root;
        break;
    default:
        break;
    }
}

void anim_set_bone_value(int32_t channel, int32_t frame, int32_t bone,
                         const float_vector3 *rotation, anim *a) {
    if (!a || !rotation || frame < 0 || frame >= a->frame_count || bone < 0 ||
        bone >= a->bone_count)
        return;
    // The index is sound only after the bone check above: one past the last bone would land in the
    // next frame's root.
    float_vector3 *to = &a->frame_index[frame].bones[bone];
    switch (channel) {
    case ANIM_BONE_RX:
        to->x = rotation->x;
        break;
    case ANIM_BONE_RY:
        to->y = rotation->y;
        break;
    case ANIM_BONE_RZ:
        to->z = rotation->z;
        break;
    case ANIM_BONE_ALL:
        *to = *rotation;
        break;
    default:
        break;
    }
}

// Changes the root movement only; rotations are angles and do not scale. It works in place, so
// repeated factors multiply.
void anim_scale_translation(float factor, anim *a) {
    if (!a) return;
    for (int32_t f = 0; f < a->frame_count; f++) {
        anim_root *root = a->frame_index[f].root;
        root->move_x *= factor;
        root->move_y *= factor;
        root->move_z *= factor;
    }
}

// ---- binary files

// The frame data holds floats in host order; the file holds them little-endian. Each
// value is read before its own bytes are overwritten.
static void floats_from_file(int32_t size, uint8_t *data) {
    // The size is a multiple of 4, since roots and bones are 24 and 12 bytes, so no tail is left
    // unconverted.
    byte_reader r(data, size_t(size));
    auto *values = reinterpret_cast<float *>(data);
    for (int32_t i = 0; i < size / 4; i++)
        values[i] = r.f32();
}

// Returns null for each failure, and closes the file at one place for all outcomes once it is
// open. A file with zero frames also gives null, but without an error text.
anim *anim_read(const file_mode *mode, const char *path) {
    data_file_reading reading(path);
    file_handle *file = file_open_mode(mode, path);
    if (!file) return nullptr;
    anim *result = nullptr;
    uint8_t bytes[ANIM_HEADER_SIZE];
    anim_file_header header{};
    int32_t available = file_size(file);
    // The size is tested first, so a short file is refused before a read is tried.
    bool read = available >= ANIM_HEADER_SIZE && file_read(ANIM_HEADER_SIZE, bytes, file);
    if (read) {
        byte_reader r(bytes, sizeof bytes);
        io_fields(r, header);
    }
    if (!read)
        debug_printf("ERROR: ANIMATION FILE %s IS TOO SHORT FOR ITS HEADER \n", path);
    else if (header.version != 1)
        debug_printf("ERROR: ANIMATION FILE %s HAS VERSION %d, NOT 1 \n", path,
                     int(header.version));
    if (read && header.version == 1) {
        int32_t frames = header.frame_count;
        int32_t bones = header.bone_count;
        // 100 frames of 20 bones take 100 x 264 = 26400 bytes, so the file must have at least
        // 26436 with its header. Extra bytes at the end are accepted.
        int64_t size = data_size64(frames, bones);
        // Counts are checked against the file before anything is allocated.
        if (frames != 0 && (size < 0 || (size > 0 && size > available - ANIM_HEADER_SIZE))) {
            debug_printf("ERROR: INVALID FRAME COUNT %d IN ANIMATION FILE %s \n", frames, path);
        } else if (size > 0) {
            anim *a = anim_alloc(frames, bones);
            if (a && file_read(int32_t(size), a->frame_data, file)) {
                // The cache flag of the header is deliberately not copied: no cache exists yet,
                // and anim_free would act on the flag.
                memcpy(a->rotation_order, header.rotation_order, 4);
                // The pose skips an axis past z; the damage that made it is told.
                for (int i = 0; i < 3; i++)
                    if (a->rotation_order[i] > 2) {
                        debug_printf("ERROR: ANIMATION FILE %s HAS ROTATION AXIS %d, NOT 0 TO "
                                     "2 \n",
                                     path, int(a->rotation_order[i]));
                        break;
                    }
                // Must follow the read and come before the animation is handed out, as the setters
                // and the scaling work on host floats.
                floats_from_file(int32_t(size), a->frame_data);
                result = a;
            } else {
                // Reached after a failed allocation too, where a is null and anim_free does
                // nothing.
                anim_free(a);
            }
        }
    }
    file_close(file);
    return result;
}

anim *anim_read_file(const char *path) {
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    return anim_read(&mode, path);
}

int anim_write(anim *a, const char *path) {
    // Success here means only that nothing went wrong; outside convert mode no file has been
    // written.
    if (!rsd_get_convert_mode()) return 1;
    int32_t size = anim_data_size(a);
    // Covers a null animation as well, so the fields can be read below.
    if (size <= 0) return 0;
    anim_file_header h = {a->version, a->frame_count, a->bone_count, {}, a->cache_flag};
    memcpy(h.rotation_order, a->rotation_order, 4);
    uint8_t header[ANIM_HEADER_SIZE];
    byte_writer hw(header, sizeof header);
    io_fields(hw, h);
    // The data is converted in a copy, leaving the animation in host order. It is allocated before
    // the file is created, so running out of memory does not touch the file on disk.
    auto *data = static_cast<uint8_t *>(mem_malloc(size, SRC, __LINE__));
    if (!data) return 0;
    byte_writer w(data, size_t(size));
    const auto *values = reinterpret_cast<const float *>(a->frame_data);
    for (int32_t i = 0; i < size / 4; i++)
        w.f32(values[i]);
    int ok = 0;
    file_handle *file = file_open(FILE_MODE_CREATE, path);
    if (file) {
        ok = file_write(ANIM_HEADER_SIZE, header, file);
        // The data is written even if the header failed, but the result is 1 only when both
        // succeeded.
        ok = file_write(size, data, file) && ok;
        file_close(file);
    }
    mem_free(data, SRC, __LINE__);
    return ok;
}

// ---- animation text

struct anim_text_header {
    int32_t frames;
    // Taken from the :CHANNELS entry; it is the number of bone sections read after the root.
    int32_t bones;
    // Axis numbers, 0 to 2; the fourth byte stays 0.
    uint8_t order[4];
    // Units in a full turn, 256 unless the header says otherwise.
    float resolution;
};

static uint8_t axis_of(char c) {
    if (c == 'Y' || c == 'y') return 1;
    if (c == 'Z' || c == 'z') return 2;
    // Any other letter counts as x, so "YXZ" becomes 1, 0, 2.
    return 0;
}

// 0 without a header block of a positive count; *pos is left after the header.
static int text_header(const token_list *words, anim_text_header *h, int32_t *pos) {
    *h = {0, 0, {0, 0, 0, 0}, 256.0f};
    // Finds the header block, then reads its keyword and value pairs two words at a time. Unknown
    // keywords are skipped together with their value, and missing ones keep the defaults set
    // above.
    int32_t i = 0;
    while (i < words->count && anim_keyword_index(i, words) != ANM_KEY_HEADER_BLOCK)
        i++;
    if (i >= words->count) return 0;
    int32_t entries = token_int(i + 1, words);
    if (entries <= 0) return 0;
    i += 2;
    for (int32_t n = 0; n < entries && i < words->count; n++, i += 2) {
        const char *value = token_text(i + 1, words);
        switch (anim_keyword_index(i, words)) {
        case ANM_KEY_HEADER_BLOCK:
            // A repeated header keyword changes how many pairs the running loop reads.
            entries = token_int(i + 1, words);
            break;
        case ANM_KEY_FRAMES:
            h->frames = token_int(i + 1, words);
            break;
        case ANM_KEY_CHANNELS:
            h->bones = token_int(i + 1, words);
            break;
        case ANM_KEY_ROTATION_ORDER:
            // Stops at the end of a short word; the axes it does not name remain x.
            for (int k = 0; k < 3 && value[k]; k++)
                h->order[k] = axis_of(value[k]);
            break;
        case ANM_KEY_ROTATE_RESOLUTION:
            h->resolution = token_float(i + 1, words);
            break;
        default:
            break;
        }
    }
    *pos = i;
    return 1;
}

static float text_angle(float value, float resolution) {
    // With a resolution of 256 a value of 64 becomes 90 degrees. The caller has already refused a
    // resolution that is not positive.
    return value / resolution * 360.0f;
}

static void read_root_section(const token_list *words, float resolution, int32_t *pos, anim *a) {
    // The root section is optional: without its keyword *pos does not move, and the bone sections
    // start at the same word.
    if (anim_keyword_index(*pos, words) != ANM_KEY_ROOT_COORDINATE) return;
    (*pos)++;
    for (;;) {
        int32_t key = anim_keyword_index(*pos, words);
        // The first word that is no channel ends the section and is left for the next reader. Past
        // the last word the keyword number is 0, so a cut-off text ends here too.
        if (key < ANM_KEY_TX || key > ANM_KEY_RZ) return;
        (*pos)++;
        static const int32_t channels[] = {ANIM_ROOT_TX, ANIM_ROOT_TY, ANIM_ROOT_TZ,
                                           ANIM_ROOT_RX, ANIM_ROOT_RY, ANIM_ROOT_RZ};
        // Needs the six channel keywords to be numbered in a row: :RX is 13, and 13 - 10 = 3
        // selects ANIM_ROOT_RX. The slot array below follows the same order.
        int32_t channel = channels[key - ANM_KEY_TX];
        for (int32_t f = 0; f < a->frame_count; f++) {
            float v = token_float(*pos + f, words);
            anim_root root = {};
            // Only rotations are converted; movements are stored as written.
            if (channel >= ANIM_ROOT_RX) v = text_angle(v, resolution);
            float *slot[] = {&root.move_x, &root.move_y, &root.move_z,
                             &root.rot_x,  &root.rot_y,  &root.rot_z};
            *slot[channel] = v;
            anim_set_root_value(channel, f, &root, a);
        }
        *pos += a->frame_count;
    }
}

// The name is stepped over and not compared: sections belong to bones purely by their order in the
// text. Bones whose section is missing keep zero rotations.
static void read_bone_section(int32_t bone, const token_list *words, float resolution, int32_t *pos,
                              anim *a) {
    (*pos)++; // the bone's name
    for (;;) {
        int32_t key = anim_keyword_index(*pos, words);
        if (key < ANM_KEY_RX || key > ANM_KEY_RZ) return;
        (*pos)++;
        // The keyword distance is the bone channel itself: :RY gives 14 - 13 = 1, ANIM_BONE_RY.
        int32_t channel = key - ANM_KEY_RX;
        for (int32_t f = 0; f < a->frame_count; f++) {
            float_vector3 r = {};
            float v = text_angle(token_float(*pos + f, words), resolution);
            (channel == 0 ? r.x : channel == 1 ? r.y : r.z) = v;
            anim_set_bone_value(channel, f, bone, &r, a);
        }
        *pos += a->frame_count;
    }
}

// Returns 1 only if the binary file was written, or if convert mode is off and there was nothing
// to do.
int anim_convert_text(const char *text_path, const char *binary_path) {
    if (!rsd_get_convert_mode()) return 1;
    token_list *words = token_read_file(nullptr, text_path);
    if (!words) {
        debug_printf("ERROR: COULD NOT LOAD ANIMATION FILE %s\n", text_path);
        return 0;
    }
    int ok = 0;
    anim_text_header h;
    int32_t pos = 0;
    if (text_header(words, &h, &pos)) {
        // A channel lists a value a frame and a bone section starts with its name, so
        // counts past the words left are damage; refused before the frames are allocated.
        const int32_t left = words->count - pos;
        if (h.frames > left || h.bones > left) {
            debug_printf("ERROR: ANIMATION TEXT %s COUNTS EXCEED ITS WORDS \n", text_path);
        } else if (h.frames > 0 && h.bones >= 0 && h.resolution > 0.0f) {
            anim *a = anim_create(h.frames, h.bones, h.order);
            if (!a) {
                debug_printf("ERROR: INVALID FRAME COUNT %d IN ANIMATION FILE %s \n", h.frames,
                             text_path);
            } else {
                // The root comes first because both readers advance the same position through the
                // words.
                read_root_section(words, h.resolution, &pos, a);
                for (int32_t b = 0; b < a->bone_count; b++)
                    read_bone_section(b, words, h.resolution, &pos, a);
                ok = anim_write(a, binary_path);
                anim_free(a);
            }
        } else if (!(h.resolution > 0.0f)) {
            // The negated comparison also catches a resolution that is not a number, which a plain
            // "<= 0" would let through.
            debug_print("INVALID ANIMATION DEGREE RESOLUTION \n");
        }
    }
    token_free(words);
    return ok;
}
