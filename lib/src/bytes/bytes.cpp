// The bounded byte cursor.
#include "bytes/bytes.h"

#include <cstring>

// Reader methods here test a request against the bytes left before touching data, while writer
// methods get their pointer from room(), which also lengthens a growing vector and refreshes data
// and size. The position moves only once a request is granted, so a refused call leaves it where
// it was. The _at methods take their own offset; a refusal leaves the reader's failed flag alone
// but sets the writer's.
bool byte_reader::seek(size_t at) {
    if (failed || at > size) {
        failed = true;
        return false;
    }
    pos = at;
    return true;
}

bool byte_reader::skip(size_t n) {
    if (!has(n)) {
        failed = true;
        return false;
    }
    pos += n;
    return true;
}

byte_reader byte_reader::sub(size_t n) {
    // Asked before span() moves pos: with 8 bytes left and n = 6, asking afterwards would see 2
    // left and say no.
    bool there = has(n);
    const uint8_t *p = span(n);
    byte_reader chunk(p, there ? n : 0);
    chunk.failed = !there;
    return chunk;
}

float byte_reader::f32() {
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

bool byte_reader::bytes(void *out, size_t n) {
    const uint8_t *p = span(n);
    if (!p) {
        if (out && n) std::memset(out, 0, n);
        return false;
    }
    if (n) std::memcpy(out, p, n);
    return true;
}

uint8_t byte_reader::u8_at(size_t at) const {
    return at < size ? data[at] : 0;
}

uint16_t byte_reader::u16_at(size_t at) const {
    // Subtracting after the first test cannot wrap, as at + 2 could; size 10 and at 9 leave 1
    // byte, giving 0.
    return at <= size && size - at >= 2 ? le16(data + at) : 0;
}

uint32_t byte_reader::u32_at(size_t at) const {
    return at <= size && size - at >= 4 ? le32(data + at) : 0;
}

// The pointer holds only until the next growth, since resize may move the storage.
uint8_t *byte_writer::room(size_t at, size_t n) {
    if (failed) return nullptr;
    if (grow) {
        if (at > SIZE_MAX - n) {
            failed = true;
            return nullptr;
        }
        if (at + n > grow->size()) grow->resize(at + n, 0);
        data = grow->data();
        size = grow->size();
        return data + at;
    }
    if (at > size || size - at < n) {
        failed = true;
        return nullptr;
    }
    return data + at;
}

bool byte_writer::seek(size_t at) {
    if (failed) return false;
    if (grow) {
        // Seeking a 10-byte vector to 16 lengthens it to 16 at once, even if nothing is written
        // after.
        if (!room(at, 0)) return false;
    } else if (at > size) {
        failed = true;
        return false;
    }
    pos = at;
    return true;
}

bool byte_writer::skip(size_t n) {
    uint8_t *p = room(pos, n);
    if (!p) return false;
    // Needed after seeking back or in a fixed buffer, where old bytes may remain.
    if (n) std::memset(p, 0, n);
    pos += n;
    return true;
}

void byte_writer::u8(uint8_t v) {
    if (uint8_t *p = room(pos, 1)) {
        p[0] = v;
        pos += 1;
    }
}

void byte_writer::u16(uint16_t v) {
    if (uint8_t *p = room(pos, 2)) {
        put_le16(p, v);
        pos += 2;
    }
}

void byte_writer::u32(uint32_t v) {
    if (uint8_t *p = room(pos, 4)) {
        put_le32(p, v);
        pos += 4;
    }
}

void byte_writer::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

bool byte_writer::bytes(const void *in, size_t n) {
    uint8_t *p = room(pos, n);
    if (!p) return false;
    if (n) std::memcpy(p, in, n);
    pos += n;
    return true;
}

bool byte_writer::u16_at(size_t at, uint16_t v) {
    uint8_t *p = room(at, 2);
    if (!p) return false;
    put_le16(p, v);
    return true;
}

bool byte_writer::u32_at(size_t at, uint32_t v) {
    uint8_t *p = room(at, 4);
    if (!p) return false;
    put_le32(p, v);
    return true;
}
