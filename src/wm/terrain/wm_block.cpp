// Terrain streaming: sections read from the map file into the section cache, blocks
// decoded from resident sections into the block cache, and the lists between them.
#include "wm/terrain/wm_block.h"

#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "main/unpack.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/terrain/wm_pass.h"

// Keeps the terrain around a position in memory in two stages. Sections of 4 by 4 packed blocks
// are read from the map file into nine cache slots, and blocks are unpacked from them into 32
// records. Slots, requests, decodes and blocks are indices moving between the lists of wm_stream.
// wm_request_sections and wm_request_blocks queue work, wm_start_section_read and
// wm_finish_section_read bring a section in, and wm_decode_one_block makes blocks ready.
// wm_stream_reset has to run first, since it fills the free lists.
wm_stream_state wm_stream;
uint8_t *wm_section_cache;
int32_t wm_terrain_file_number;

namespace {

// Counted in sections and indexed by variant: variant 2 is 3 by 4, variant 3 is 2 by 2, the others
// 9 by 7.
constexpr int32_t GRID_COLUMNS[4] = {9, 9, 3, 2};
constexpr int32_t GRID_ROWS[4] = {7, 7, 4, 2};

// Each block record has its own row in these stores, so a decoded block outlives the eviction of
// its section.
wm_block_triangle triangle_store[WM_BLOCKS][WM_BLOCK_TRIANGLES];
wm_block_vertex vertex_store[WM_BLOCKS][WM_BLOCK_VERTICES];
wm_block_vertex normal_store[WM_BLOCKS][WM_BLOCK_VERTICES];
// Shared scratch, overwritten by the next wm_decode_block_data call that unpacks a block.
uint8_t decode_buffer[WM_BLOCK_BYTES];

// --- index lists ---------------------------------------------------------------------------

void list_clear(wm_index_list *l) {
    l->count = 0;
}
int list_find(const wm_index_list *l, int16_t v) {
    for (int i = 0; i < l->count; i++)
        if (l->item[i] == v) return i;
    return -1;
}
void list_remove_at(wm_index_list *l, int i) {
    if (i < 0 || i >= l->count) return;
    memmove(&l->item[i], &l->item[i + 1], size_t(l->count - i - 1) * sizeof l->item[0]);
    l->count--;
}
bool list_remove(wm_index_list *l, int16_t v) {
    int i = list_find(l, v);
    if (i < 0) return false;
    list_remove_at(l, i);
    return true;
}
void list_push_front(wm_index_list *l, int16_t v) {
    // Every list has room for 64 entries, more than the slots, requests or blocks can fill; a push
    // onto a full list is dropped.
    if (l->count >= WM_DECODE_REQUESTS) return;
    memmove(&l->item[1], &l->item[0], size_t(l->count) * sizeof l->item[0]);
    l->item[0] = v;
    l->count++;
}
void list_push_back(wm_index_list *l, int16_t v) {
    if (l->count >= WM_DECODE_REQUESTS) return;
    l->item[l->count++] = v;
}
int16_t list_pop_front(wm_index_list *l) {
    // Indices start at 0, so callers test for a negative value to detect an empty list.
    if (l->count == 0) return -1;
    int16_t v = l->item[0];
    list_remove_at(l, 0);
    return v;
}
void list_fill(wm_index_list *l, int n) {
    l->count = 0;
    for (int i = 0; i < n; i++)
        list_push_back(l, int16_t(i));
}

void move_to_front(wm_index_list *l, int16_t v) {
    // A value that is not in the list is not added.
    if (list_remove(l, v)) list_push_front(l, v);
}

int32_t floor_div(int32_t a, int32_t b) {
    int32_t q = a / b;
    // Division truncates toward zero, so -16384 / 32768 gives 0 with a remainder and is lowered
    // here to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}

int32_t wrap_mod(int32_t a, int32_t m) {
    int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// Tells whether the section already has a slot set aside for a pending read, so that it is not
// requested twice.
int reserved_for(int16_t section) {
    for (int i = 0; i < wm_stream.reserved_slots.count; i++)
        if (wm_stream.slot_section[wm_stream.reserved_slots.item[i]] == section) return 1;
    return 0;
}

// Step 3 of the section requests: a slot for the section, the request queued; 0 when no
// slot can be had this frame.
int reserve_and_queue(int16_t section, int16_t request) {
    wm_stream_state &s = wm_stream;
    int16_t slot = -1;
    if (s.free_slots.count > 0)
        slot = list_pop_front(&s.free_slots);
    else if (s.resident_slots.count >= 2) {
        // With no free slot, the least recently used resident section gives up its slot. Two must
        // be resident, so one stays behind.
        slot = s.resident_slots.item[s.resident_slots.count - 1];
        s.resident_slots.count--;
    }
    if (slot < 0) {
        // The caller has already popped the request, so it must go back to its pool here.
        list_push_front(&s.free_requests, request);
        return 0;
    }
    // From here reserved_for finds the section but wm_resident_slot does not, because its bytes
    // have not been read yet.
    s.slot_section[slot] = section;
    list_push_front(&s.reserved_slots, slot);
    s.requests[request] = {section, slot};
    list_push_front(&s.queued_requests, request);
    return 1;
}

void queue_decode(int16_t block) {
    wm_stream_state &s = wm_stream;
    // A second request for the same place takes over the queued one, so that place is decoded
    // once, into the latest record.
    for (int i = 0; i < s.queued_decodes.count; i++) {
        const wm_block &b = s.blocks[s.decode_block[s.queued_decodes.item[i]]];
        if (b.column == s.blocks[block].column && b.row == s.blocks[block].row) {
            s.decode_block[s.queued_decodes.item[i]] = block;
            return;
        }
    }
    int16_t d = list_pop_front(&s.free_decodes);
    if (d < 0) {
        wm_error(22);
        return;
    }
    s.decode_block[d] = block;
    list_push_front(&s.queued_decodes, d);
}

// Frees a waiting block and any decode request that names it.
void drop_waiting_block(int16_t block) {
    wm_stream_state &s = wm_stream;
    // Goes backward because a removal shifts the later entries down.
    for (int i = s.queued_decodes.count - 1; i >= 0; i--) {
        int16_t d = s.queued_decodes.item[i];
        if (s.decode_block[d] == block) {
            list_remove_at(&s.queued_decodes, i);
            list_push_front(&s.free_decodes, d);
        }
    }
    list_remove(&s.waiting_blocks, block);
    list_push_front(&s.free_blocks, block);
}

// The wrapped block distance of a logical section from a block, in blocks.
int32_t section_distance(int32_t section, int32_t column, int32_t row) {
    // The centre of the section in blocks. Section 8 is centred on (34, 2); from block column 1
    // that is 33 columns, more than half of 36, so the short way of 3 counts.
    int32_t sc = (section % 9) * 4 + 2, sr = (section / 9) * 4 + 2;
    int32_t dc = std::abs(sc - column), dr = std::abs(sr - row);
    if (dc > WM_BLOCK_COLUMNS / 2) dc = WM_BLOCK_COLUMNS - dc;
    if (dr > WM_BLOCK_ROWS / 2) dr = WM_BLOCK_ROWS - dr;
    return dc + dr;
}

} // namespace

int32_t wm_grid_columns(int32_t variant) {
    return GRID_COLUMNS[variant & 3];
}
int32_t wm_grid_rows(int32_t variant) {
    return GRID_ROWS[variant & 3];
}

int32_t wm_file_section(int32_t number, int32_t variant, int32_t progress) {
    if (variant == 0) {
        // File sections 63 to 68 follow the 63 of the full grid and replace six of them as
        // progress rises: at progress 2, section 41 is read from 64, while 47 is still read from
        // 47.
        if (progress >= 1 && number == 50) return 63;
        if (progress >= 2 && number == 41) return 64;
        if (progress >= 2 && number == 42) return 65;
        if (progress >= 3 && number == 60) return 66;
        if (progress >= 4 && number == 47) return 67;
        if (progress >= 4 && number == 48) return 68;
        return number;
    }
    int32_t c = number % 9, d = number / 9;
    if (variant == 2) {
        // Folds the full grid onto 3 by 4, with row 2 landing on row 0. Section 21 is column 3,
        // row 2 and gives file section 0; section 0 gives 0 + 3 * 2 = 6.
        if (c > 2) c -= c < 6 ? 3 : 6;
        if (d < 2) return c + 3 * (d + 2);
        if (d < 6) return c + 3 * (d - 2);
        return c + 3 * (d - 6);
    }
    if (variant == 3) {
        // Sections just across the wrap fold onto the 2 by 2 grid: section 62 is column 8, row 6,
        // both become -1 and then 1, giving file section 3.
        if (d > 2) d -= 7;
        if (d < 0) d += 2;
        if (d > 1) d -= 2;
        if (c > 3) c -= 9;
        if (c < 0) c += 2;
        if (c > 1) c -= 2;
        return c + 2 * d;
    }
    return number;
}

int32_t wm_initial_group(int32_t x, int32_t z, int32_t variant, int32_t progress,
                         int32_t logical[4]) {
    // Stepping back half a section of 32768 units finds the first of the two nearest columns and
    // rows. x = 40000 lies in column 1 but gives 0, so columns 0 and 1 are used.
    int32_t col = (x - 16384) >> 15, row = (z - 16384) >> 15;
    if (variant == 2) {
        // The variant 2 grid starts at section 21, which is column 3, row 2; the same 21 is added
        // back to the logical numbers below.
        col -= 3;
        row -= 2;
    }
    if (col < 0) col += wm_grid_columns(variant);
    if (row < 0) row += wm_grid_rows(variant);
    int32_t group = row * wm_grid_columns(variant) + col;
    if (variant == 0) {
        // Groups past 62 serve the same places at later progress: here columns 4 and 5 of rows 4
        // and 5 become groups 63 to 66. Where the areas overlap a later test overwrites an earlier
        // one, so their order matters.
        if (progress >= 1 && col > 3 && col <= 5 && row > 3 && row <= 5) group = col + 2 * row + 51;
        if (progress >= 2 && col > 3 && col <= 6 && row > 2 && row <= 4) group = col + 3 * row + 54;
        if (progress >= 3 && col > 4 && col <= 6 && row > 4) group = col + 2 * row + 58;
        if (progress >= 4 && col > 0 && col <= 3 && row > 3 && row <= 5) group = col + 3 * row + 64;
    }
    // The numbers come out row by row, the order in which wm_load_initial_sections labels slots 0
    // to 3.
    for (int32_t i = 0; i < 2; i++)
        for (int32_t j = 0; j < 2; j++) {
            int32_t n;
            if (variant == 2)
                n = ((row + i) % 4) * 9 + (col + j) % 3 + 21;
            else if (variant == 3)
                n = ((row + i) & 1) * 9 + ((col + j) & 1);
            else
                n = ((row + i) % 7) * 9 + (col + j) % 9;
            if (logical) logical[i * 2 + j] = n;
        }
    return group;
}

int32_t wm_wrap_x(int32_t x) {
    return wrap_mod(x, WM_WORLD_X);
}
int32_t wm_wrap_z(int32_t z) {
    return wrap_mod(z, WM_WORLD_Z);
}

void wm_block_of_position(int32_t x, int32_t z, int32_t *offset_x, int32_t *offset_z,
                          int32_t *column, int32_t *row) {
    // Blocks are 8192 units wide. Mask and shift agree for negative positions: x = -1 gives offset
    // 8191 in column -1, which wraps to 35.
    if (offset_x) *offset_x = x & 0x1FFF;
    if (offset_z) *offset_z = z & 0x1FFF;
    if (column) *column = wrap_mod(x >> 13, WM_BLOCK_COLUMNS);
    if (row) *row = wrap_mod(z >> 13, WM_BLOCK_ROWS);
}

int32_t wm_section_of_block(int32_t column, int32_t row) {
    // Block column 5, row 9 lies in section 2 * 9 + 1 = 19. The arguments must already be wrapped.
    return (row >> 2) * 9 + (column >> 2);
}

void wm_stream_reset(void) {
    wm_stream_state &s = wm_stream;
    list_fill(&s.free_slots, WM_SECTION_SLOTS);
    list_clear(&s.reserved_slots);
    list_clear(&s.resident_slots);
    for (int16_t &n : s.slot_section)
        n = -1;
    list_fill(&s.free_requests, WM_SECTION_REQUESTS);
    list_clear(&s.queued_requests);
    list_fill(&s.free_decodes, WM_DECODE_REQUESTS);
    list_clear(&s.queued_decodes);
    list_fill(&s.free_blocks, WM_BLOCKS);
    list_clear(&s.waiting_blocks);
    list_clear(&s.ready_blocks);
    for (int i = 0; i < WM_BLOCKS; i++) {
        s.blocks[i] = {};
        // Clearing the record also cleared its pointers, so its storage is attached again.
        s.blocks[i].triangles = triangle_store[i];
        s.blocks[i].vertices = vertex_store[i];
        s.blocks[i].normals = normal_store[i];
    }
    s.reading_slot = -1;
    s.read_spacing = 0;
    s.backlog = 0;
    // Since progress falls back to 0, wm_set_map_progress has to come after a reset and before the
    // first load.
    s.progress = 0;
    s.first_pass_done = 0;
    s.streaming = 1;
    wm_pass_reset();
}

void wm_stream_stop(void) {
    wm_stream_state &s = wm_stream;
    // A read that wm_finish_section_read has not taken over yet is given up: its slot is freed,
    // and the section has to be requested again.
    if (s.reading_slot >= 0) {
        list_remove(&s.reserved_slots, int16_t(s.reading_slot));
        s.slot_section[s.reading_slot] = -1;
        list_push_front(&s.free_slots, int16_t(s.reading_slot));
        s.reading_slot = -1;
    }
    s.streaming = 0;
}

void wm_stream_start(void) {
    wm_stream.streaming = 1;
}

int wm_load_initial_sections(int32_t x, int32_t z) {
    wm_stream_state &s = wm_stream;
    if (!wm_section_cache) return 0;
    int32_t logical[4];
    int32_t group = wm_initial_group(x, z, wm_variant, s.progress, logical);
    // A group is four sections in a row, so one read fills slots 0 to 3. On failure the lists stay
    // as they were.
    if (wm_read_file_part(wm_file_path(WM_EXT_BOT, wm_terrain_file_number), group * WM_GROUP_BYTES,
                          WM_GROUP_BYTES, wm_section_cache)) {
        debug_printf("ERROR: COULD NOT READ GROUP %d OF %s\n", group,
                     wm_file_path(WM_EXT_BOT, wm_terrain_file_number));
        return 0;
    }
    // Queued requests are not cleared here, so this belongs before any are made; an earlier one
    // would name a slot that is handed out anew.
    list_clear(&s.resident_slots);
    list_clear(&s.reserved_slots);
    list_clear(&s.free_slots);
    for (int i = 0; i < 4; i++) {
        s.slot_section[i] = int16_t(logical[i]);
        list_push_back(&s.resident_slots, int16_t(i));
    }
    for (int i = 4; i < WM_SECTION_SLOTS; i++) {
        s.slot_section[i] = -1;
        list_push_back(&s.free_slots, int16_t(i));
    }
    return 1;
}

int32_t wm_resident_slot(int32_t section) {
    // Only resident slots are searched, so a section with a pending read gives -1 although
    // slot_section already names it.
    for (int i = 0; i < wm_stream.resident_slots.count; i++) {
        int16_t slot = wm_stream.resident_slots.item[i];
        if (wm_stream.slot_section[slot] == section) return slot;
    }
    return -1;
}

void wm_request_sections(int32_t x, int32_t z) {
    wm_stream_state &s = wm_stream;
    // The bounds lie exactly one section apart, so two columns and two rows result. At x = 0 the
    // columns are -1 and 0, wrapped to 8 and 0.
    int32_t c0 = floor_div(x - 16384, 32768), c1 = floor_div(x + 16384, 32768);
    int32_t r0 = floor_div(z - 16384, 32768), r1 = floor_div(z + 16384, 32768);
    for (int32_t r = r0; r <= r1; r++)
        for (int32_t c = c0; c <= c1; c++) {
            int16_t section = int16_t(wrap_mod(r, 7) * 9 + wrap_mod(c, 9));
            int32_t slot = wm_resident_slot(section);
            if (slot >= 0) {
                // Moving it forward keeps a section in use away from the tail, where
                // reserve_and_queue evicts.
                move_to_front(&s.resident_slots, int16_t(slot));
                continue;
            }
            if (reserved_for(section)) continue;
            int16_t request = list_pop_front(&s.free_requests);
            if (request < 0) {
                wm_error(10);
                continue;
            }
            reserve_and_queue(section, request);
        }
}

void wm_request_blocks(int32_t x, int32_t z, int32_t angle) {
    wm_stream_state &s = wm_stream;
    // Age counts calls. A block that has waited 150 of them is freed, so its place can be asked
    // for afresh. The loop runs backward because dropping shortens the list.
    for (int i = s.waiting_blocks.count - 1; i >= 0; i--) {
        int16_t b = s.waiting_blocks.item[i];
        if (s.blocks[b].age >= WM_BLOCK_AGE_LIMIT)
            drop_waiting_block(b);
        else
            s.blocks[b].age++;
    }
    if (s.waiting_blocks.count > 15) return;
    int32_t pc, pr;
    wm_block_of_position(x, z, nullptr, nullptr, &pc, &pr);
    uint8_t mask[25];
    wm_visible_block_mask(x, z, angle, mask);
    auto clear_listed = [&](const wm_index_list &l) {
        for (int i = 0; i < l.count; i++) {
            const wm_block &b = s.blocks[l.item[i]];
            // The signed short way round: column 35 seen from column 0 is (35 + 18) % 36 - 18 =
            // -1, so blocks across the seam clear their mask cell too.
            int32_t dc = wrap_mod(b.column - pc + 18, 36) - 18;
            int32_t dr = wrap_mod(b.row - pr + 14, 28) - 14;
            if (dc >= -2 && dc <= 2 && dr >= -2 && dr <= 2) mask[(dr + 2) * 5 + dc + 2] = 0;
        }
    };
    clear_listed(s.waiting_blocks);
    clear_listed(s.ready_blocks);
    for (int32_t i = -2; i <= 2; i++)
        for (int32_t j = -2; j <= 2; j++) {
            if (!mask[(i + 2) * 5 + j + 2]) continue;
            int32_t column = wrap_mod(pc + j, 36), row = wrap_mod(pr + i, 28);
            int16_t b = list_pop_front(&s.free_blocks);
            // With no free record, the ready block at the tail is taken over. Its old column and
            // row are needed to clear the caches, so they are overwritten only afterwards.
            if (b < 0 && s.ready_blocks.count > 0) {
                b = s.ready_blocks.item[s.ready_blocks.count - 1];
                s.ready_blocks.count--;
                // Its triangles go: the caches that point into them are cleared.
                wm_forget_block_triangles(s.blocks[b].column, s.blocks[b].row);
            }
            if (b < 0) continue;
            wm_block &block = s.blocks[b];
            block.column = int16_t(column);
            block.row = int16_t(row);
            block.age = 0;
            block.triangle_count = 0;
            list_push_front(&s.waiting_blocks, b);
            int16_t section = int16_t(wm_section_of_block(column, row));
            int32_t slot = wm_resident_slot(section);
            // A block whose section is resident can be decoded now. If the section is already
            // reserved nothing is queued here, as wm_finish_section_read does it on arrival.
            if (slot >= 0) {
                move_to_front(&s.resident_slots, int16_t(slot));
                queue_decode(b);
            } else if (!reserved_for(section)) {
                int16_t request = list_pop_front(&s.free_requests);
                if (request < 0)
                    wm_error(15);
                else
                    reserve_and_queue(section, request);
            }
        }
}

void wm_start_section_read(int32_t column, int32_t row) {
    wm_stream_state &s = wm_stream;
    if (s.read_spacing != 0 || s.queued_requests.count == 0) return;
    // This fails while a higher level is held, so no section is read during such a load.
    if (!wm_claim_level(0)) return;
    int best = -1;
    int32_t best_distance = 0;
    for (int i = 0; i < s.queued_requests.count; i++) {
        // The section with the nearest centre is read first; on a tie the request nearer the front
        // wins, which is the newer one.
        int32_t d = section_distance(s.requests[s.queued_requests.item[i]].section, column, row);
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best < 0) {
        wm_error(34);
        wm_release_level(0);
        return;
    }
    int16_t request = s.queued_requests.item[best];
    list_remove_at(&s.queued_requests, best);
    // The record is freed before it is copied, which works because nothing takes a request in
    // between.
    list_push_front(&s.free_requests, request);
    const wm_section_request r = s.requests[request];
    int32_t file_section = wm_file_section(r.section, wm_variant, s.progress);
    const char *path = wm_file_path(WM_EXT_MAP, wm_terrain_file_number);
    if (!wm_section_cache ||
        wm_read_file_part(path, file_section * WM_SECTION_BYTES, WM_SECTION_BYTES,
                          wm_section_cache + size_t(r.slot) * WM_SECTION_BYTES)) {
        // A slot that was not read is no resident section.
        debug_printf("ERROR: COULD NOT READ SECTION %d OF %s\n", file_section, path);
        list_remove(&s.reserved_slots, r.slot);
        s.slot_section[r.slot] = -1;
        list_push_front(&s.free_slots, r.slot);
    } else {
        // The slot stays reserved until wm_finish_section_read moves it, so no block is decoded
        // from it before then.
        s.reading_slot = r.slot;
    }
    // Set after a failed read as well. With a wm_frame_step of 2 it starts at 9, just under the 10
    // that wm_finish_section_read compares with.
    s.read_spacing = 5 * wm_frame_step - 1;
    wm_release_level(0);
}

void wm_finish_section_read(void) {
    wm_stream_state &s = wm_stream;
    if (s.read_spacing < 5 * wm_frame_step && s.reading_slot >= 0) {
        int16_t slot = int16_t(s.reading_slot);
        if (!list_remove(&s.reserved_slots, slot)) wm_error(11);
        list_push_front(&s.resident_slots, slot);
        // Blocks that were waiting for this section get their decode request only now.
        for (int i = 0; i < s.waiting_blocks.count; i++) {
            int16_t b = s.waiting_blocks.item[i];
            if (wm_section_of_block(s.blocks[b].column, s.blocks[b].row) == s.slot_section[slot])
                queue_decode(b);
        }
        s.reading_slot = -1;
    }
    // Counts down one per call; wm_start_section_read stays idle until it reaches 0.
    if (s.read_spacing != 0 && s.read_spacing < 5 * wm_frame_step) s.read_spacing--;
}

int wm_decode_block_data(const uint8_t *section, int32_t entry, wm_block *block) {
    block->triangle_count = 0;
    block->vertex_count = 0;
    if (!section || entry < 0 || entry > 15) return 0;
    // A section opens with sixteen 4-byte offsets, so an offset below 64 would point into that
    // table. The two low bits are not part of the offset.
    uint32_t offset = le32(section + 4 * entry) & ~3u;
    if (offset < 64 || offset > uint32_t(WM_SECTION_BYTES - 4)) {
        debug_printf("ERROR: BLOCK %d OFFSET %u OUTSIDE ITS SECTION\n", entry, offset);
        return 0;
    }
    int32_t n = lzss_decompress(section + offset, int32_t(WM_SECTION_BYTES - offset), decode_buffer,
                                WM_BLOCK_BYTES);
    if (n < 4) {
        debug_printf("ERROR: BLOCK %d COULD NOT BE UNPACKED\n", entry);
        return 0;
    }
    byte_reader in(decode_buffer, size_t(n));
    uint16_t t = in.u16(), v = in.u16();
    // After the two counts come 12 bytes per triangle, then 8 per vertex and 8 per normal: 100
    // triangles and 60 vertices need 4 + 1200 + 960 = 2164 bytes. This also bounds t, since 4608
    // bytes hold at most 383 triangles, the size of the store.
    if (v > WM_BLOCK_VERTICES || 4 + 12 * size_t(t) + 16 * size_t(v) > size_t(n)) {
        debug_printf("ERROR: BLOCK %d HOLDS %u TRIANGLES AND %u VERTICES IN %d BYTES\n", entry, t,
                     v, n);
        return 0;
    }
    for (uint16_t i = 0; i < t; i++) {
        wm_block_triangle &tri = block->triangles[i];
        for (uint8_t &k : tri.vertex)
            k = in.u8();
        tri.attribute = in.u8();
        for (uint8_t &k : tri.uv)
            k = in.u8();
        tri.texture = in.u16();
        // wm_find_ground indexes the vertices with these bytes unchecked, so one bad index rejects
        // the block.
        if (tri.vertex[0] >= v || tri.vertex[1] >= v || tri.vertex[2] >= v) {
            debug_printf("ERROR: BLOCK %d TRIANGLE %u NAMES A VERTEX PAST %u\n", entry, i, v);
            return 0;
        }
    }
    for (wm_block_vertex *table : {block->vertices, block->normals})
        for (uint16_t i = 0; i < v; i++) {
            table[i].x = int16_t(in.u16());
            table[i].y = int16_t(in.u16());
            table[i].z = int16_t(in.u16());
            table[i].pad = int16_t(in.u16());
        }
    if (!in.ok()) return 0;
    // Set last, so a block that fails on the way keeps both counts at 0 whatever its tables
    // already received.
    block->triangle_count = int16_t(t);
    block->vertex_count = int16_t(v);
    return 1;
}

void wm_decode_one_block(void) {
    wm_stream_state &s = wm_stream;
    // The first call after a reset goes on through the queue; later calls handle one request. A
    // continue also goes to the loop test, so a bad block uses up that turn.
    do {
        if (s.queued_decodes.count == 0) break;
        int16_t d = s.queued_decodes.item[0];
        int16_t b = s.decode_block[d];
        wm_block &block = s.blocks[b];
        int32_t section = wm_section_of_block(block.column, block.row);
        int32_t slot = wm_resident_slot(section);
        if (slot < 0) break;
        list_remove_at(&s.queued_decodes, 0);
        list_push_front(&s.free_decodes, d);
        // The place within the 4 by 4 section: column 6, row 9 gives 1 * 4 + 2 = 6.
        int32_t entry = (block.row & 3) * 4 + (block.column & 3);
        if (!list_remove(&s.waiting_blocks, b)) {
            wm_error(23);
            continue;
        }
        if (!wm_decode_block_data(wm_section_cache + size_t(slot) * WM_SECTION_BYTES, entry,
                                  &block)) {
            // A bad block is dropped; it is asked for again while it stays in view.
            list_push_front(&s.free_blocks, b);
            continue;
        }
        wm_inset_uv(block.triangles, block.triangles + block.triangle_count, 1);
        list_push_front(&s.ready_blocks, b);
    } while (!s.first_pass_done);
    s.first_pass_done = 1;
}

void wm_set_map_progress(int32_t level) {
    // Affects later reads only; resident sections stay as they are.
    wm_stream.progress = level;
}

wm_block *wm_find_ready_block(int32_t column, int32_t row) {
    for (int i = 0; i < wm_stream.ready_blocks.count; i++) {
        wm_block &b = wm_stream.blocks[wm_stream.ready_blocks.item[i]];
        if (b.column == column && b.row == row) return &b;
    }
    return nullptr;
}

int wm_block_ready(int32_t column, int32_t row) {
    return wm_find_ready_block(column, row) ? 1 : 0;
}

void wm_touch_ready_block(int32_t index) {
    // Keeps the block from the tail, where wm_request_blocks takes records. An index not in the
    // ready list changes nothing.
    move_to_front(&wm_stream.ready_blocks, int16_t(index));
}

int wm_claim_level(int32_t level) {
    // Each level is one bit, and a claim succeeds only for the highest level held or one above it.
    // With levels 0 and 2 held, claiming 2 gives 1 and claiming 1 gives 0.
    uint32_t bit = 1u << level;
    uint32_t &held = wm_stream.levels;
    if ((held & bit) && held < (bit << 1)) return 1;
    if (held >= bit) return 0;
    // Section reads hold level 0, so a higher claim over it alone gives up the pending read.
    if (held == 1) wm_stream_stop();
    held |= bit;
    return 1;
}

void wm_release_level(int32_t level) {
    uint32_t bit = 1u << level;
    uint32_t &held = wm_stream.levels;
    // Levels are released from the top down; any other order reports an error, and the bit is
    // cleared all the same.
    if (held >= (bit << 1) || !(held & bit)) wm_error(80);
    held &= ~bit;
    if (level > 0 && held <= 1) wm_stream.streaming = 1;
}

void wm_levels_reset(void) {
    // The streaming flag is left alone, unlike in wm_release_level.
    wm_stream.levels = 0;
}
