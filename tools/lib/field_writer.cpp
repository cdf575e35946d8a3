// Field files and map lists.
#include "field_writer.h"

#include "bytes/bytes.h"

namespace {

// The first word, the count and nine offsets: 2 + 4 + 36 = 42 bytes. The first section's length
// word therefore lies at 42.
constexpr uint32_t HEADER_SIZE = 2 + 4 + 4 * FIELD_WRITER_SECTIONS;

} // namespace

// `error` must point to a string, as it is written without a null check. The table is written in
// one pass over the sections and their bytes in a second, both in the same order, so the offsets
// match.
int field_file_build(const std::vector<std::vector<uint8_t>> &sections, std::vector<uint8_t> *out,
                     std::string *error, uint16_t first_word) {
    if (sections.size() != size_t(FIELD_WRITER_SECTIONS)) {
        *error = "a field file holds 9 sections, not " + std::to_string(sections.size());
        return 0;
    }
    out->clear();
    byte_writer w(out);
    w.u16(first_word);
    w.i32(FIELD_WRITER_SECTIONS);
    uint64_t at = HEADER_SIZE;
    for (const auto &section : sections) {
        // The sum is kept in 64 bits so that it cannot wrap before this test. The bound is
        // INT32_MAX because field_file_split reads offsets as signed. Sections of 10 and 5 bytes
        // get the offsets 42 and 42 + 4 + 10 = 56.
        if (at + 4 + section.size() > uint64_t(INT32_MAX)) {
            *error = "the sections do not fit in 2 GiB";
            return 0;
        }
        w.u32(uint32_t(at));
        at += 4 + section.size();
    }
    for (const auto &section : sections) {
        w.u32(uint32_t(section.size()));
        w.bytes(section.data(), section.size());
    }
    return w.ok();
}

int field_file_split(const uint8_t *data, size_t size, std::vector<field_file_section> *out,
                     std::string *error) {
    byte_reader in(data, size);
    // The first word is passed over and not reported to the caller.
    in.skip(2);
    int32_t count = in.i32();
    if (!in.ok()) {
        *error = "no section table";
        return 0;
    }
    if (count != FIELD_WRITER_SECTIONS) {
        *error = std::to_string(count) + " sections, not 9";
        return 0;
    }
    out->clear();
    for (int k = 0; k < FIELD_WRITER_SECTIONS; k++) {
        int32_t offset = in.i32();
        if (!in.ok()) {
            *error = "no section table";
            return 0;
        }
        // The length word must fit whole inside the file, which also keeps `room` below from going
        // under zero. An offset of exactly size - 4 passes and gives empty data.
        if (offset < 0 || uint64_t(offset) + 4 > size) {
            *error = "section " + std::to_string(k) + " at " + std::to_string(offset) +
                     " lies outside the file";
            return 0;
        }
        field_file_section section;
        section.offset = uint32_t(offset);
        section.length = in.u32_at(section.offset);
        size_t room = size - section.offset - 4;
        // `length` keeps the stated value even when the data is cut: a length word of 100 with 40
        // bytes left gives length 100 and 40 bytes of data.
        size_t n = section.length < room ? section.length : room;
        const uint8_t *start = data + section.offset + 4;
        section.data.assign(start, start + n);
        out->push_back(std::move(section));
    }
    return 1;
}

int maplist_build(const std::vector<std::string> &names, std::vector<uint8_t> *out,
                  std::string *error) {
    if (names.size() > 0xFFFF) {
        *error = "more than 65535 names";
        return 0;
    }
    out->clear();
    byte_writer w(out);
    w.u16(uint16_t(names.size()));
    for (const std::string &name : names) {
        if (name.size() > size_t(FIELD_WRITER_NAME_SIZE)) {
            *error = "the name " + name + " is longer than 32 bytes";
            return 0;
        }
        // The zeroed array supplies the padding, since string::copy adds no terminator. A name of
        // 32 bytes fills the field without a zero.
        uint8_t field[FIELD_WRITER_NAME_SIZE] = {};
        name.copy(reinterpret_cast<char *>(field), name.size());
        w.bytes(field, sizeof field);
    }
    return w.ok();
}

int maplist_read(const uint8_t *data, size_t size, std::vector<std::string> *out,
                 std::string *error) {
    byte_reader in(data, size);
    uint16_t count = in.u16();
    if (!in.ok()) {
        *error = "no count word";
        return 0;
    }
    out->clear();
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *name = in.span(FIELD_WRITER_NAME_SIZE);
        if (!name) {
            *error = "the count says " + std::to_string(count) + " names, the member holds " +
                     std::to_string(i);
            return 0;
        }
        size_t n = 0;
        // The bound is tested before the byte, so a name that fills its field does not read into
        // the next one.
        while (n < size_t(FIELD_WRITER_NAME_SIZE) && name[n])
            n++;
        out->emplace_back(reinterpret_cast<const char *>(name), n);
    }
    return 1;
}

std::string maplist_dir_text(const std::vector<std::string> &names, bool crlf) {
    std::string text;
    for (const std::string &name : names)
        text += name + (crlf ? "\r\n" : "\n");
    return text;
}

// "a\nb" and "a\nb\n" both give two names, because nothing is left after the last line end. An
// empty line in between gives an empty name.
std::vector<std::string> maplist_text_names(const std::string &text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        names.push_back(line);
        at = end + 1;
    }
    return names;
}
