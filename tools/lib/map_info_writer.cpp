// The camera and map information sections and their text forms.
#include "map_info_writer.h"

#include <sstream>

#include "bytes/bytes.h"

namespace {

// The array is taken by reference so that its length comes from its type, and a caller cannot pass
// a wrong count.
template <class T, size_t N> void put_all(byte_writer &w, const T (&values)[N]) {
    for (const T &v : values)
        w.field(v);
}

template <class T, size_t N> void get_all(byte_reader &r, T (&values)[N]) {
    for (T &v : values)
        r.field(v);
}

// Each value has its space in front, so the caller writes the key or slot number first. Widening
// to int64_t makes byte-sized values print as numbers, not characters.
template <class T, size_t N> void text_all(std::ostringstream &out, const T (&values)[N]) {
    for (const T &v : values)
        out << ' ' << int64_t(v);
}

// Reads n integers of a line into a value list; 0 when the line is short or a value
// does not fit.
template <class T> int read_values(std::istringstream &line, T *out, int n) {
    // Values are read at 64 bits and must survive the cast to T: 300 for a uint8_t becomes 44 and
    // is refused. Reading straight into a uint8_t would take a single character. Values before the
    // bad one have already been stored, so callers read into a record they can drop.
    for (int k = 0; k < n; k++) {
        int64_t v;
        if (!(line >> v)) return 0;
        T t = T(v);
        if (int64_t(t) != v) return 0;
        out[k] = t;
    }
    return 1;
}

// Returns 0 so that a caller can report and fail in one statement. A null `error` is allowed here.
int line_error(std::string *error, int number, const std::string &what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return 0;
}

// Each line of a text without its comment, to a handler given the key and the rest.
template <class F> int each_line(const std::string &text, std::string *error, F handle) {
    // The handler takes its values from `line` and returns 0 with a reason in `why` to stop the
    // reading. Lines are counted before blank and comment lines are skipped, so the number in a
    // message is that of the line in the text.
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        number++;
        size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.resize(hash);
        std::istringstream line(raw);
        std::string key;
        if (!(line >> key)) continue;
        std::string why;
        if (!handle(key, line, &why)) return line_error(error, number, why);
        // The handler has taken what its key needs, so a word still left is an error: "distance
        // 256 7" fails here, and so does "distance 256x", where the x is left over.
        std::string extra;
        if (line >> extra) return line_error(error, number, "too many values");
    }
    return 1;
}

// The range is tested at 64 bits, before the cast to int could bring a huge number back into
// range. `slot` is set only on success.
int slot_of(std::istringstream &line, int *slot) {
    int64_t k;
    if (!(line >> k) || k < 0 || k >= MAP_INFO_WRITER_SLOTS) return 0;
    *slot = int(k);
    return 1;
}

} // namespace

// The rotation takes 18 bytes, and the skip after it puts the translation at byte 20. The three
// words at the end begin at 32 and bring the section to 38 bytes.
std::vector<uint8_t> camera_build(const camera_spec &c) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    put_all(w, c.rotation);
    w.skip(2);
    put_all(w, c.translation);
    w.i16(c.offset_x);
    w.i16(c.offset_y);
    w.i16(c.distance);
    return out;
}

// Reads the fields in the order camera_build writes them. The reads are not tested one by one; the
// reader's state is asked once at the end, and `out` is set only if it is good. Bytes after the
// 38th are ignored.
int camera_parse(const uint8_t *data, size_t size, camera_spec *out, std::string *error) {
    byte_reader r(data, size);
    camera_spec c;
    get_all(r, c.rotation);
    r.skip(2);
    get_all(r, c.translation);
    c.offset_x = r.i16();
    c.offset_y = r.i16();
    c.distance = r.i16();
    if (!r.ok()) {
        if (error) *error = "camera section of " + std::to_string(size) + " bytes, needs 38";
        return 0;
    }
    *out = c;
    return 1;
}

// Writes the keys that camera_from_text reads. The two bytes skipped after the rotation are not in
// the record and so not in the text.
std::string camera_text(const camera_spec &c) {
    std::ostringstream out;
    out << "rotation";
    text_all(out, c.rotation);
    out << "\ntranslation";
    text_all(out, c.translation);
    out << "\noffset " << c.offset_x << ' ' << c.offset_y << "\ndistance " << c.distance << '\n';
    return out.str();
}

// Starts from a default record, so a key that is not named keeps its default, such as distance 256
// and the unit rotation. If a key comes twice, the later line wins. `out` is left alone on
// failure.
int camera_from_text(const std::string &text, camera_spec *out, std::string *error) {
    camera_spec c;
    int ok = each_line(
        text, error, [&](const std::string &key, std::istringstream &line, std::string *why) {
            int done = 0;
            if (key == "rotation")
                done = read_values(line, c.rotation, 9);
            else if (key == "translation")
                done = read_values(line, c.translation, 3);
            else if (key == "offset")
                done = read_values(line, &c.offset_x, 1) && read_values(line, &c.offset_y, 1);
            else if (key == "distance")
                done = read_values(line, &c.distance, 1);
            else
                return *why = "unknown key " + key, 0;
            // A short line and a value out of range both end up here, since read_values returns 0
            // for either.
            if (!done) *why = "bad values for " + key;
            return done;
        });
    if (ok) *out = c;
    return ok;
}

// The fields here and in map_info_parse have to keep the same order and widths. Gateways start at
// byte 56 with 24 bytes each, doors at 344 with 16 each, the arrows' shown flags at 536 and the
// arrow records at 548 with 16 each, which ends at 740.
std::vector<uint8_t> map_info_build(const map_info_spec &m) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.skip(9);
    w.i8(m.pad_direction);
    w.i16(m.camera_height);
    put_all(w, m.limits);
    w.u8(m.limit_line_mode);
    w.skip(3);
    put_all(w, m.plain_size);
    put_all(w, m.plain_pos);
    put_all(w, m.plain_factor);
    w.skip(8);
    for (const gateway_spec &g : m.gateways) {
        put_all(w, g.end1);
        put_all(w, g.end2);
        w.i16(g.dest_x);
        w.i16(g.dest_y);
        w.u16(g.dest_triangle);
        w.u16(g.dest_map);
        w.u8(g.dest_direction);
        // Fills the gateway up to 24 bytes: two ends of 6, four words and the direction byte make
        // 21.
        w.skip(3);
    }
    for (const door_trigger_spec &t : m.triggers) {
        put_all(w, t.end1);
        put_all(w, t.end2);
        w.u8(t.door_byte);
        w.u8(t.door_bit);
        w.u8(t.kind);
        w.u8(t.sound);
    }
    // The twelve shown flags stand together in front of the positions, so the arrows are gone
    // through twice.
    for (const arrow_spec &a : m.arrows)
        w.u8(a.shown);
    for (const arrow_spec &a : m.arrows) {
        w.i32(a.x);
        w.i32(a.y);
        w.i32(a.z);
        w.i32(a.kind);
    }
    return out;
}

// Reads into a local record and copies it to `out` only when the section was long enough. The
// bytes skipped here are not kept, so building the record again does not carry their values over.
int map_info_parse(const uint8_t *data, size_t size, map_info_spec *out, std::string *error) {
    byte_reader r(data, size);
    map_info_spec m;
    r.skip(9);
    m.pad_direction = r.i8();
    m.camera_height = r.i16();
    get_all(r, m.limits);
    m.limit_line_mode = r.u8();
    r.skip(3);
    get_all(r, m.plain_size);
    get_all(r, m.plain_pos);
    get_all(r, m.plain_factor);
    r.skip(8);
    for (gateway_spec &g : m.gateways) {
        get_all(r, g.end1);
        get_all(r, g.end2);
        g.dest_x = r.i16();
        g.dest_y = r.i16();
        g.dest_triangle = r.u16();
        g.dest_map = r.u16();
        g.dest_direction = r.u8();
        r.skip(3);
    }
    for (door_trigger_spec &t : m.triggers) {
        get_all(r, t.end1);
        get_all(r, t.end2);
        t.door_byte = r.u8();
        t.door_bit = r.u8();
        t.kind = r.u8();
        t.sound = r.u8();
    }
    // As in the build, the flags come first and then the records.
    for (arrow_spec &a : m.arrows)
        a.shown = r.u8();
    for (arrow_spec &a : m.arrows) {
        a.x = r.i32();
        a.y = r.i32();
        a.z = r.i32();
        a.kind = r.i32();
    }
    if (!r.ok()) {
        if (error) *error = "map information of " + std::to_string(size) + " bytes, needs 740";
        return 0;
    }
    *out = m;
    return 1;
}

// The casts to int keep the byte fields from printing as characters. Empty slots get no line, so
// whatever else such a slot held is lost, and reading the text back gives it the defaults.
std::string map_info_text(const map_info_spec &m) {
    std::ostringstream out;
    out << "pad_direction " << int(m.pad_direction) << "\ncamera_height " << m.camera_height
        << "\nlimits";
    text_all(out, m.limits);
    out << "\nlimit_line " << int(m.limit_line_mode) << "\nplain_size";
    text_all(out, m.plain_size);
    out << "\nplain_pos";
    text_all(out, m.plain_pos);
    out << "\nplain_factor";
    text_all(out, m.plain_factor);
    out << '\n';
    for (int k = 0; k < MAP_INFO_WRITER_SLOTS; k++) {
        const gateway_spec &g = m.gateways[k];
        // The destination map alone decides whether a gateway is empty; its ends are not looked
        // at.
        if (g.dest_map == 0x7FFF) continue;
        out << "gateway " << k;
        text_all(out, g.end1);
        text_all(out, g.end2);
        out << ' ' << g.dest_x << ' ' << g.dest_y << ' ' << g.dest_triangle << ' ' << g.dest_map
            << ' ' << int(g.dest_direction) << '\n';
    }
    for (int k = 0; k < MAP_INFO_WRITER_SLOTS; k++) {
        const door_trigger_spec &t = m.triggers[k];
        if (t.door_byte == 255) continue;
        out << "door " << k;
        text_all(out, t.end1);
        text_all(out, t.end2);
        out << ' ' << int(t.door_byte) << ' ' << int(t.door_bit) << ' ' << int(t.kind) << ' '
            << int(t.sound) << '\n';
    }
    for (int k = 0; k < MAP_INFO_WRITER_SLOTS; k++) {
        const arrow_spec &a = m.arrows[k];
        // Arrows have no value that marks an empty slot, so one is left out only when all its
        // fields are zero. A hidden arrow with a position still gets its line.
        if (!a.shown && !a.x && !a.y && !a.z && !a.kind) continue;
        out << "arrow " << k << ' ' << int(a.shown) << ' ' << a.x << ' ' << a.y << ' ' << a.z << ' '
            << a.kind << '\n';
    }
    return out.str();
}

// Works like camera_from_text: defaults for what is not named, the last line winning for a
// repeated key or slot, and `out` set only when the whole text was read.
int map_info_from_text(const std::string &text, map_info_spec *out, std::string *error) {
    map_info_spec m;
    int ok = each_line(
        text, error, [&](const std::string &key, std::istringstream &line, std::string *why) {
            // `slot` means something only when `done` is set, so the slot lines below store their
            // record under that test.
            int done = 0, slot = 0;
            if (key == "pad_direction") {
                done = read_values(line, &m.pad_direction, 1);
            } else if (key == "camera_height") {
                done = read_values(line, &m.camera_height, 1);
            } else if (key == "limits") {
                done = read_values(line, m.limits, 4);
            } else if (key == "limit_line") {
                done = read_values(line, &m.limit_line_mode, 1);
            } else if (key == "plain_size") {
                done = read_values(line, m.plain_size, 4);
            } else if (key == "plain_pos") {
                done = read_values(line, m.plain_pos, 4);
            } else if (key == "plain_factor") {
                done = read_values(line, m.plain_factor, 4);
            } else if (key == "gateway") {
                gateway_spec g;
                // The && chain reads the values from left to right and stops at the first bad one,
                // so its order is the order of the values on the line. A map of 32767 is accepted
                // and makes the slot an empty one.
                done = slot_of(line, &slot) && read_values(line, g.end1, 3) &&
                       read_values(line, g.end2, 3) && read_values(line, &g.dest_x, 1) &&
                       read_values(line, &g.dest_y, 1) && read_values(line, &g.dest_triangle, 1) &&
                       read_values(line, &g.dest_map, 1) && read_values(line, &g.dest_direction, 1);
                if (done) m.gateways[slot] = g;
            } else if (key == "door") {
                door_trigger_spec t;
                done = slot_of(line, &slot) && read_values(line, t.end1, 3) &&
                       read_values(line, t.end2, 3) && read_values(line, &t.door_byte, 1) &&
                       read_values(line, &t.door_bit, 1) && read_values(line, &t.kind, 1) &&
                       read_values(line, &t.sound, 1);
                if (done) m.triggers[slot] = t;
            } else if (key == "arrow") {
                arrow_spec a;
                done = slot_of(line, &slot) && read_values(line, &a.shown, 1) &&
                       read_values(line, &a.x, 1) && read_values(line, &a.y, 1) &&
                       read_values(line, &a.z, 1) && read_values(line, &a.kind, 1);
                if (done) m.arrows[slot] = a;
            } else {
                // The comma sets the reason and then returns 0.
                return *why = "unknown key " + key, 0;
            }
            if (!done) *why = "bad values for " + key;
            return done;
        });
    if (ok) *out = m;
    return ok;
}
