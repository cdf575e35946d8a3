// The background's tile map: four entry lists over three record arrays, cut into the
// flat tile buffers that the background build reads. Every read goes through a cursor
// over the section, so a cut-short section or an offset outside it fails the parse.
#include "field/bg_tiles.h"

#include <cstdlib>

#include "bytes/bytes.h"
#include "dbg/dbg.h"

// Starts zeroed as a global, so its pointers are null until the first allocation. The arrays then
// stay held from one parse to the next, and only the counts say how much of them is valid.
tile_buffers bg_tile_buffers;

namespace {

// Only the counts go back to 0. Old records remain in the arrays, so nothing may be read past a
// count.
void clear_counts(tile_buffers &b) {
    b.small_count = b.back_count = b.plain_count = b.lower_count = 0;
    b.group_count = b.cover_group_end = b.tile_number = 0;
}

template <class T> bool alloc_array(T *&p, int32_t n) {
    // An array already held is kept, so calling this for each map allocates just once. calloc
    // leaves the tag and code fields, which the parse does not write, at zero.
    if (!p) p = static_cast<T *>(std::calloc(size_t(n), sizeof(T)));
    return p != nullptr;
}

// The parse in progress: the section cursor for the lists and one cursor per record
// array, so each list takes its records in order.
struct tile_parse {
    tile_buffers &b;
    // Begins after the four header offsets and counts from the start of the section, so lists.pos
    // can be used directly as an offset for writing back.
    byte_reader lists;
    byte_reader back, cover, plain, pages;
    int32_t group_index = 0;
    // Back or plain tiles taken since the last group marker in the current list.
    int32_t run = 0;
    const char *fault = nullptr;

    void fail(const char *what) {
        // The first reason is kept, since later failures usually follow from it. A non-null fault
        // also tells the callers to stop.
        if (!fault) fault = what;
    }

    // A group over the last run tiles ending at end_count of the list's buffer.
    void close_group(int32_t end_count) {
        // Each marker in lists 1, 3 and 4 takes the next page word from one shared cursor, so the
        // lists have to be parsed in order. Cover tiles carry their own page word and take none
        // here.
        uint16_t page = pages.u16();
        if (!pages.ok()) fail("page word list cut short");
        // The group's first tile is found by counting back: a run of 5 that ends at count 12 gives
        // first 7, count 5.
        set_tile_group(b.groups, group_index, uint16_t(run), uint16_t(end_count - run), 0, 1, page,
                       0);
        group_index++;
        if (group_index <= TILE_GROUP_CAPACITY) b.group_count = group_index;
        run = 0;
    }

    bool take_state(byte_reader &in) {
        uint8_t state = in.u8();
        uint8_t mask = in.u8();
        if (b.tile_number >= TILE_STATE_CAPACITY) {
            fail("more tiles than the state buffer holds");
            return false;
        }
        // Indexed by the tile number over all lists, not by the place in a tile buffer. The caller
        // tests the cursor afterwards and advances tile_number only for a whole record.
        b.states[b.tile_number] = {state, mask};
        return true;
    }

    bool back_tile() {
        // A back record has no state bytes, but it still uses up a tile number, so the state
        // capacity is checked here too.
        if (b.small_count >= TILE_SMALL_CAPACITY || b.tile_number >= TILE_STATE_CAPACITY) {
            fail("more back and cover tiles than the buffer holds");
            return false;
        }
        map_tile &t = b.small_tiles[b.small_count];
        t.r = t.g = t.b = 128;
        t.x = back.i16();
        t.y = back.i16();
        t.u = back.u8();
        t.v = back.u8();
        t.clut = back.u16();
        t.width = t.height = 0;
        if (!back.ok()) {
            fail("back records cut short");
            return false;
        }
        // The counts move only once the whole record was read, so a cut-short record is never
        // counted.
        b.small_count++;
        b.tile_number++;
        return true;
    }

    bool cover_tile() {
        if (b.small_count >= TILE_SMALL_CAPACITY) {
            fail("more back and cover tiles than the buffer holds");
            return false;
        }
        map_tile &t = b.small_tiles[b.small_count];
        t.x = cover.i16();
        t.y = cover.i16();
        t.u = cover.u8();
        t.v = cover.u8();
        t.clut = cover.u16();
        uint16_t page = cover.u16();
        uint16_t depth = cover.u16();
        // The depth word is split over two colour bytes: 0x0123 becomes r = 0x23 and g = 0x01.
        t.r = uint8_t(depth);
        t.g = uint8_t(depth >> 8);
        t.b = 128;
        t.width = t.height = 0;
        if (!take_state(cover)) return false;
        if (!cover.ok()) {
            fail("cover records cut short");
            return false;
        }
        // Every cover tile is a group of its own, with its own page word. This must come before
        // small_count is raised, because the old count is the tile's index.
        set_tile_group(b.groups, group_index, 1, uint16_t(b.small_count), 0, 1, page, 0);
        group_index++;
        if (group_index <= TILE_GROUP_CAPACITY) b.group_count = group_index;
        b.small_count++;
        b.tile_number++;
        return true;
    }

    bool plain_tile() {
        if (b.plain_count >= TILE_PLAIN_CAPACITY) {
            fail("more plain tiles than the buffer holds");
            return false;
        }
        map_tile &t = b.plain_tiles[b.plain_count];
        t.r = t.g = t.b = 128;
        t.x = plain.i16();
        t.y = plain.i16();
        t.u = plain.u8();
        t.v = plain.u8();
        t.clut = plain.u16();
        t.width = t.height = 32;
        if (!take_state(plain)) return false;
        if (!plain.ok()) {
            fail("plain records cut short");
            return false;
        }
        b.plain_count++;
        b.tile_number++;
        return true;
    }

    // One entry list; list is 1..4. The plain lists write the plain count so far into
    // each run entry's first word.
    bool parse_list(int list, uint8_t *section) {
        // Tiles left without a closing marker in the previous list must not be counted into this
        // list's first group.
        run = 0;
        for (;;) {
            // Kept so that the plain lists can write into this entry after the cursor has moved
            // on.
            size_t at = lists.pos;
            uint16_t kind = lists.u16();
            if (!lists.ok()) {
                fail("entry list without its end word");
                return false;
            }
            // The end word stands alone, without the two words that follow any other kind, so it
            // is tested before they are read.
            if (kind == TILE_LIST_END) return true;
            lists.u16(); // first: rewritten below for the plain lists, else not read
            int32_t count = lists.i16();
            if (!lists.ok()) {
                fail("entry list cut short");
                return false;
            }
            // Cover entries matter only for their count. The marker test below is not reached for
            // them, as cover_tile makes the groups.
            if (list == 2) {
                for (int32_t i = 0; i < count; i++)
                    if (!cover_tile()) return false;
                continue;
            }
            if (int16_t(kind) == TILE_GROUP_MARKER) {
                // List 1 runs before any cover tile is added, so small_count is still the number
                // of back tiles at this point.
                close_group(list == 1 ? b.small_count : b.plain_count);
                if (fault) return false;
                continue;
            }
            // Written before the run's tiles are taken, so it is the index of the run's first
            // tile: with 40 plain tiles parsed so far, the entry gets 40.
            if (list >= 3) put_le16(section + at + 2, uint16_t(b.plain_count));
            for (int32_t i = 0; i < count; i++)
                if (!(list == 1 ? back_tile() : plain_tile())) return false;
            // A negative count takes no tiles in the loop above and must not shrink the run
            // either.
            run += count > 0 ? count : 0;
        }
    }
};

bool record_cursor(byte_reader &out, const uint8_t *section, uint32_t size, int32_t offset) {
    // An offset equal to the size passes and gives an empty cursor, so an array without records is
    // accepted as long as no list asks for one.
    if (offset < 0 || uint32_t(offset) > size) return false;
    out = byte_reader(section + offset, size - uint32_t(offset));
    return true;
}

} // namespace

int tile_buffers_alloc(void) {
    tile_buffers &b = bg_tile_buffers;
    bool ok = alloc_array(b.small_tiles, TILE_SMALL_CAPACITY);
    // The allocation stands before "&& ok" so that it is tried even after an earlier one failed.
    // Whatever succeeds is kept for the next call.
    ok = alloc_array(b.plain_tiles, TILE_PLAIN_CAPACITY) && ok;
    ok = alloc_array(b.states, TILE_STATE_CAPACITY) && ok;
    ok = alloc_array(b.groups, TILE_GROUP_CAPACITY) && ok;
    b.small_count = b.plain_count = 0;
    return ok ? 1 : 0;
}

void tile_buffers_free(void) {
    tile_buffers &b = bg_tile_buffers;
    std::free(b.small_tiles);
    std::free(b.plain_tiles);
    std::free(b.states);
    std::free(b.groups);
    // Null pointers make a second free harmless and let the next tile_buffers_alloc allocate
    // again.
    b.small_tiles = b.plain_tiles = nullptr;
    b.states = nullptr;
    b.groups = nullptr;
    clear_counts(b);
}

int set_tile_group(tile_group *groups, int32_t index, uint16_t count, uint16_t first, int32_t w1,
                   int32_t w2, uint16_t tpage_word, int32_t w3) {
    if (!groups || index < 0 || index >= TILE_GROUP_CAPACITY) return 0;
    // The page word is passed near the end but is the first field of the record, so the order here
    // differs from the parameters.
    groups[index] = {tpage_word, count, first, w1, w2, w3};
    return 1;
}

int parse_tile_map(uint8_t *section, uint32_t size) {
    tile_buffers &b = bg_tile_buffers;
    clear_counts(b);
    // Without buffers the map has no tiles; the build then refuses it.
    if (!tile_buffers_alloc()) {
        debug_printf("tile map: no memory for the tile buffers\n");
        return 1;
    }
    byte_reader head(section, section ? size : 0);
    int32_t offsets[4];
    // The offsets come in the order back records, page words, cover records, plain records.
    for (int32_t &o : offsets)
        o = head.i32();
    tile_parse p{b, head};
    if (!head.ok() || !record_cursor(p.back, section, size, offsets[0]) ||
        !record_cursor(p.pages, section, size, offsets[1]) ||
        !record_cursor(p.cover, section, size, offsets[2]) ||
        !record_cursor(p.plain, section, size, offsets[3]))
        p.fail("header or record offsets outside the section");
    bool ok = !p.fault && p.parse_list(1, section);
    if (ok) {
        // The boundaries between the parts are noted between the lists: back_count here, then
        // cover_group_end and lower_count, each before the next list adds to the same buffer or
        // group array.
        b.back_count = b.small_count;
        ok = p.parse_list(2, section);
    }
    if (ok) {
        b.cover_group_end = p.group_index;
        ok = p.parse_list(3, section);
    }
    if (ok) {
        b.lower_count = b.plain_count;
        ok = p.parse_list(4, section);
    }
    if (!ok) {
        debug_printf("tile map: %s; the map has no tiles\n", p.fault ? p.fault : "bad data");
        // Tiles parsed before the failure are dropped by clearing the counts. Words already
        // rewritten in the section stay changed.
        clear_counts(b);
        return 0;
    }
    return 1;
}
