// Save files: slots (the CRC word and a 4336-byte game state) and the 65,109-byte file of
// fifteen slots behind its magic, position byte and used-slot mask; the reader that the
// dump uses, and the text form that hmdata save pack reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t SAVE_WRITER_STATE_SIZE = 4336;
constexpr size_t SAVE_WRITER_SLOT_SIZE = 4 + SAVE_WRITER_STATE_SIZE;
constexpr size_t SAVE_WRITER_SLOTS = 15;
constexpr size_t SAVE_WRITER_FILE_SIZE = 9 + SAVE_WRITER_SLOTS * SAVE_WRITER_SLOT_SIZE;
constexpr uint32_t SAVE_WRITER_MAGIC = 0x06277371;

// CRC-16/GENIBUS.
uint16_t save_writer_crc(const uint8_t *bytes, size_t count);
// A slot of a game state, its check word computed.
std::vector<uint8_t> save_slot_make(const std::vector<uint8_t> &state);

struct save_file_spec {
    uint8_t position = 0;
    // Fifteen slots; an empty one is unused (its bytes are zeros).
    std::vector<std::vector<uint8_t>> slots = std::vector<std::vector<uint8_t>>(SAVE_WRITER_SLOTS);
    // Slots whose record is altered after the check word was computed.
    uint16_t damaged = 0;
};
std::vector<uint8_t> save_file_make(const save_file_spec &spec);

// The text form, one line each:
//   position N           the slot list's position byte
//   slot N FILE          slot N from a 4336-byte state or a 4340-byte slot file
//   damage N             slot N is stored with one record byte changed
// FILE is taken relative to `folder`. 1 on success, else 0 with the error.
int save_file_from_text(const std::string &text, const std::string &folder,
                        std::vector<uint8_t> *out, std::string *error);
// The readable dump: the slots, their previews and the CRC of each used slot. 0 with the
// error for a file without the magic; one of another size is read as the game reads it.
int save_file_dump(const std::vector<uint8_t> &file, std::string *out, std::string *error);
