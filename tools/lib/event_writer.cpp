// Event section writer.
#include "event_writer.h"

#include "bytes/bytes.h"

namespace {

// Turns parsed entities, texts and data blocks into the bytes of one event section, and packs and
// recognises music blocks. The builder checks the limits first, then computes every offset in a
// sizing pass, and only then writes. The running position of the sizing pass must match the write
// order exactly, because nothing is patched afterwards.
constexpr size_t MUSIC_BLOCK_SIZE = 5;
constexpr size_t MUSIC_BYTE = 4;
constexpr size_t OFFSET_LIMIT = 0x10000; // script starts and the text offsets are u16

// Returns 0 so that a caller can report and leave in one statement; error must not be null.
int fail(std::string *error, const std::string &why) {
    *error = why;
    return 0;
}

} // namespace

// One entity and no blocks give 32 + 8 + 0 + 64 = 104.
size_t event_code_start(size_t entity_count, size_t block_count) {
    return EVENT_WRITER_HEADER_SIZE + entity_count * EVENT_WRITER_NAME_SIZE + block_count * 4 +
           entity_count * EVENT_WRITER_SCRIPTS * 2;
}

int event_section_build(const event_writer_input &in, std::vector<uint8_t> *out,
                        std::string *error) {
    const size_t n = in.entities.size();
    if (n > EVENT_WRITER_MAX_ENTITIES)
        return fail(error, std::to_string(n) + " entities, more than 48");
    if (in.model_count > EVENT_WRITER_MAX_MODELS)
        return fail(error, std::to_string(in.model_count) + " models, more than 16");
    if (in.texts.size() > EVENT_WRITER_MAX_TEXTS)
        return fail(error, std::to_string(in.texts.size()) + " texts, more than 256");
    if (in.blocks.size() > 0xFFFF)
        return fail(error, std::to_string(in.blocks.size()) + " data blocks, more than 65535");
    for (const event_writer_entity &e : in.entities)
        if (e.name.size() > EVENT_WRITER_NAME_SIZE)
            return fail(error, "entity name \"" + e.name + "\" is longer than 8 bytes");
    for (size_t t = 0; t < in.texts.size(); t++)
        for (uint8_t c : in.texts[t])
            if (c == EVENT_TEXT_END)
                return fail(error, "text " + std::to_string(t) + " holds the end byte 0xFF");

    // Script starts: entity by entity, script by script, from the end of the tables.
    size_t at = event_code_start(n, in.blocks.size());
    // One flat table: script s of entity e sits at e * 32 + s.
    std::vector<uint16_t> starts(n * EVENT_WRITER_SCRIPTS);
    for (size_t e = 0; e < n; e++)
        for (int s = 0; s < EVENT_WRITER_SCRIPTS; s++) {
            // The cast loses nothing in a section that gets built: each script adds at least one
            // byte, so a start above 0xFFFF fails the check below.
            starts[e * EVENT_WRITER_SCRIPTS + s] = uint16_t(at);
            size_t size = in.entities[e].scripts[s].size();
            // An empty script counts as one byte because the write pass emits a single 00 for it.
            at += size ? size : 1;
            // The program counter is 16-bit: no code past the first 64 KiB.
            if (at > OFFSET_LIMIT)
                return fail(error, "script " + std::to_string(s) + " of entity " +
                                       std::to_string(e) + " ends past 64 KiB");
        }

    // The text part: an unread word (the text count), the offsets, the texts.
    size_t text_part = 0;
    std::vector<uint16_t> text_offsets;
    if (!in.texts.empty()) {
        text_part = at;
        // The code may end at exactly 0x10000, but a text part starting there would not fit its
        // 16-bit header field.
        if (text_part >= OFFSET_LIMIT)
            return fail(error, "the text part starts past the first 64 KiB");
        // Text offsets count from the start of the text part, past the count word and the offset
        // table. Two texts of 3 and 5 bytes get offsets 6 and 10, and the part is 16 bytes long.
        size_t offset = 2 + 2 * in.texts.size();
        for (const std::vector<uint8_t> &t : in.texts) {
            if (offset >= OFFSET_LIMIT) return fail(error, "the texts reach past 64 KiB");
            text_offsets.push_back(uint16_t(offset));
            offset += t.size() + 1;
        }
        // From here the position is that of the first data block.
        at += offset;
    }

    std::vector<uint8_t> section;
    byte_writer w(&section);
    w.u8(EVENT_WRITER_DATA_VERSION);
    w.u8(EVENT_WRITER_PROGRAM_VERSION);
    w.u8(uint8_t(n));
    w.u8(in.model_count);
    w.u16(uint16_t(text_part));
    w.u16(uint16_t(in.blocks.size()));
    w.i16(in.map_scale);
    // The fields above take 10 bytes; the rest of the header is skipped.
    w.skip(EVENT_WRITER_HEADER_SIZE - 10);
    for (const event_writer_entity &e : in.entities) {
        w.bytes(e.name.data(), e.name.size());
        w.skip(EVENT_WRITER_NAME_SIZE - e.name.size());
    }
    for (const std::vector<uint8_t> &b : in.blocks) {
        // Block offsets count from the start of the section and are 32-bit, so blocks may lie past
        // 64 KiB.
        w.u32(uint32_t(at));
        at += b.size();
    }
    for (uint16_t s : starts)
        w.u16(s);
    for (const event_writer_entity &e : in.entities)
        for (const std::vector<uint8_t> &code : e.scripts) {
            if (code.empty())
                w.u8(0);
            else
                w.bytes(code.data(), code.size());
        }
    if (!in.texts.empty()) {
        w.u16(uint16_t(in.texts.size()));
        for (uint16_t o : text_offsets)
            w.u16(o);
        for (const std::vector<uint8_t> &t : in.texts) {
            w.bytes(t.data(), t.size());
            w.u8(EVENT_TEXT_END);
        }
    }
    for (const std::vector<uint8_t> &b : in.blocks)
        w.bytes(b.data(), b.size());
    // The caller's vector is assigned only after this check, so a failed build leaves it as it
    // was.
    if (!w.ok()) return fail(error, "the section could not be written");
    *out = std::move(section);
    return 1;
}

// Music 5 gives 00 00 00 00 06.
std::vector<uint8_t> event_music_block(uint8_t music) {
    std::vector<uint8_t> block(MUSIC_BLOCK_SIZE, 0);
    block[MUSIC_BYTE] = uint8_t(music + 1);
    return block;
}

// The size test comes first, so no byte is read from a block of another length. A last byte of 0
// stands for no music, and a nonzero byte before it also gives -1.
int event_music_of_block(const uint8_t *block, size_t size) {
    if (size != MUSIC_BLOCK_SIZE || block[MUSIC_BYTE] == 0) return -1;
    for (size_t i = 0; i < MUSIC_BYTE; i++)
        if (block[i]) return -1;
    return block[MUSIC_BYTE] - 1;
}
