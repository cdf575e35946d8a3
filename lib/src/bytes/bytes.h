// The one bounded byte cursor for every file format: little-endian reads and writes
// at a position. A cursor never passes its end; a read or write that would is refused,
// yields zero, and marks the cursor failed for good, so a reader checks once at the end.
// A record that is both read and written lists its fields once in a template over the
// direction (io_fields(cursor, record)); byte_reader and byte_writer both offer field(),
// skip() (padding: written as zeros) and seek().
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Plain little-endian words at a pointer, for data already bounds-checked by a cursor
// (a table walked in place). Prefer the cursor wherever the size is not yet known.
inline uint16_t le16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void put_le16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

// Constrains a field list to its record, read (R = T) or written (R = const T):
//   template <class Io, record_of<my_record> R> void io_fields(Io &io, R &r) { ... }
template <class R, class T>
concept record_of = std::same_as<std::remove_const_t<R>, T>;

struct byte_reader {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;

    byte_reader() = default;
    byte_reader(const void *bytes, size_t length)
        : data(static_cast<const uint8_t *>(bytes)), size(bytes ? length : 0) {}

    bool ok() const { return !failed; }
    size_t left() const { return pos <= size ? size - pos : 0; }
    // True when n more bytes can be read; does not fail the cursor.
    bool has(size_t n) const { return !failed && n <= left(); }

    // Moves to an absolute position; a position past the end fails the cursor.
    bool seek(size_t at);
    bool skip(size_t n);

    uint8_t u8() {
        const uint8_t *p = span(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() {
        const uint8_t *p = span(2);
        return p ? le16(p) : 0;
    }
    uint32_t u32() {
        const uint8_t *p = span(4);
        return p ? le32(p) : 0;
    }
    int8_t i8() { return int8_t(u8()); }
    int16_t i16() { return int16_t(u16()); }
    int32_t i32() { return int32_t(u32()); }
    float f32();
    // Copies n bytes out (zero-filled on failure).
    bool bytes(void *out, size_t n);
    // The next n bytes in place, or null (and failed) when they are not all there.
    const uint8_t *span(size_t n) {
        if (!has(n)) {
            failed = true;
            return nullptr;
        }
        const uint8_t *p = data + pos;
        pos += n;
        return p;
    }
    // A cursor over the next n bytes (a chunk, an instruction's entries), moving past
    // them; a failed, empty cursor when they are not all there.
    byte_reader sub(size_t n);

    // Reads at a position without moving or failing the cursor; 0 when out of range.
    uint8_t u8_at(size_t at) const;
    uint16_t u16_at(size_t at) const;
    uint32_t u32_at(size_t at) const;
    int16_t i16_at(size_t at) const { return int16_t(u16_at(at)); }
    int32_t i32_at(size_t at) const { return int32_t(u32_at(at)); }

    // The field list direction: read into the field.
    void field(uint8_t &v) { v = u8(); }
    void field(int8_t &v) { v = i8(); }
    void field(uint16_t &v) { v = u16(); }
    void field(int16_t &v) { v = i16(); }
    void field(uint32_t &v) { v = u32(); }
    void field(int32_t &v) { v = i32(); }
    void field(float &v) { v = f32(); }
    template <class T, size_t N> void field(T (&array)[N]) {
        for (auto &item : array)
            field(item);
    }
    // Byte arrays and fixed-size texts travel whole.
    template <size_t N> void field(uint8_t (&array)[N]) { bytes(array, N); }
    template <size_t N> void field(char (&text)[N]) { bytes(text, N); }
    void raw(void *p, size_t n) { bytes(p, n); }
    static constexpr bool reading = true;
};

// A writer into a fixed buffer (refusing to pass its end) or, given a vector, a growing
// one. Writing at a position past the current end of a growing buffer zero-fills up to it.
struct byte_writer {
    uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;
    std::vector<uint8_t> *grow = nullptr;

    byte_writer() = default;
    byte_writer(void *bytes, size_t length)
        : data(static_cast<uint8_t *>(bytes)), size(bytes ? length : 0) {}
    explicit byte_writer(std::vector<uint8_t> *out)
        : data(out->data()), size(out->size()), pos(out->size()), grow(out) {}

    bool ok() const { return !failed; }
    size_t left() const { return grow ? SIZE_MAX : (pos <= size ? size - pos : 0); }

    bool seek(size_t at);
    bool skip(size_t n); // writes n zero bytes

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i8(int8_t v) { u8(uint8_t(v)); }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v);
    bool bytes(const void *in, size_t n);
    // A four-character id, as RIFF and other chunked formats carry.
    void id(const char tag[4]) { bytes(tag, 4); }

    // Writes at a position without moving the cursor (patching a size written earlier).
    bool u16_at(size_t at, uint16_t v);
    bool u32_at(size_t at, uint32_t v);

    // The field list direction: write the field.
    void field(const uint8_t &v) { u8(v); }
    void field(const int8_t &v) { i8(v); }
    void field(const uint16_t &v) { u16(v); }
    void field(const int16_t &v) { i16(v); }
    void field(const uint32_t &v) { u32(v); }
    void field(const int32_t &v) { i32(v); }
    void field(const float &v) { f32(v); }
    template <class T, size_t N> void field(const T (&array)[N]) {
        for (const auto &item : array)
            field(item);
    }
    template <size_t N> void field(const uint8_t (&array)[N]) { bytes(array, N); }
    template <size_t N> void field(const char (&text)[N]) { bytes(text, N); }
    void raw(const void *p, size_t n) { bytes(p, n); }
    static constexpr bool reading = false;

  private:
    uint8_t *room(size_t at, size_t n);
};
