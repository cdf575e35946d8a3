// hmdata wmscript, wmterrain and wmtable: the world map's script files, terrain files
// and small tables.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bytes/bytes.h"
#include "char_code.h"
#include "hmdata.h"
#include "tool_file.h"
#include "wm_script_asm.h"
#include "wm_writer.h"

// Converts the world map's scripts, terrain and tables between editable text or images and their
// binary forms, with one handler for each subcommand. The handlers are declared first because the
// registrations below need their addresses, while each handler names its own registered command to
// print the usage. A handler chooses its action from the argument count and the first word; the
// packing forms build the whole result in memory before writing it, and the dump forms print to
// standard output. A file that cannot be read or written gives status 1, and arguments that fit no
// form give the usage and its status 2.
static int run_wmscript(int argc, char **argv);
static int run_wmterrain(int argc, char **argv);
static int run_wmtable(int argc, char **argv);

// Registration runs while static data is initialized, so the command is already listed when main
// searches by name.
HMDATA_COMMAND(wmscript_command, "wmscript", "wmscript asm TEXT OUT\nwmscript disasm FILE\n",
               run_wmscript);
HMDATA_COMMAND(wmterrain_command, "wmterrain",
               "wmterrain pack HEIGHTS.pgm MAP BOT   (288x224 8-bit heights; 0 is sea)\n"
               "wmterrain dump FILE\n",
               run_wmterrain);
HMDATA_COMMAND(wmtable_command, "wmtable",
               "wmtable pack ta|mes|field|enc TEXT OUT\nwmtable atn OUT\n"
               "wmtable dump ta|mes|field FILE\n",
               run_wmtable);

namespace {

bool read_text(const char *path, std::string *out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream s;
    // For an empty file this insertion sets the failure flag of `s`, which is not consulted: the
    // text is empty and the read still succeeds.
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// The result is an exit status, 0 for success, so the handlers return it directly.
int write_out(const char *command, const char *path, const std::vector<uint8_t> &data) {
    if (tool_write_file(path, data.data(), data.size())) return 0;
    fprintf(stderr, "hmdata %s: cannot write %s\n", command, path);
    return 1;
}

// An 8-bit binary PGM; empty when it is not one.
std::vector<uint8_t> read_pgm(const char *path, int *w, int *h) {
    // Binary mode keeps pixel bytes unchanged where text streams translate line ends.
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> *w >> *h >> max;
    // Takes exactly the one byte that ends the header. Skipping all whitespace here would also eat
    // leading pixels whose values happen to be whitespace codes, such as 10 or 32.
    in.get();
    // A header that fails to parse also ends here, since the caller starts both sizes at 0 and
    // `max` starts at 0.
    if (magic != "P5" || *w <= 0 || *h <= 0 || max != 255) return {};
    std::vector<uint8_t> px(size_t(*w) * size_t(*h));
    in.read(reinterpret_cast<char *>(px.data()), std::streamsize(px.size()));
    // A file with fewer than w * h pixel bytes fails the read and gives the same empty result as a
    // wrong header.
    return in ? px : std::vector<uint8_t>();
}

} // namespace

static int run_wmscript(int argc, char **argv) {
    // argv[0] holds the subcommand's name, so "asm TEXT OUT" makes four arguments.
    if (argc == 4 && !strcmp(argv[1], "asm")) {
        std::string text, error;
        std::vector<uint8_t> out;
        if (!read_text(argv[2], &text)) {
            fprintf(stderr, "hmdata wmscript: cannot read %s\n", argv[2]);
            return 1;
        }
        // The output file is opened only after the whole text has assembled, so a bad script
        // leaves an earlier output as it was.
        if (!wm_script_assemble(text, &out, &error)) {
            fprintf(stderr, "hmdata wmscript: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return write_out("wmscript", argv[3], out);
    }
    if (argc == 3 && !strcmp(argv[1], "disasm")) {
        std::vector<uint8_t> file;
        if (!tool_read_file(argv[2], &file)) {
            fprintf(stderr, "hmdata wmscript: cannot read %s\n", argv[2]);
            return 1;
        }
        fputs(wm_script_disassemble(file).c_str(), stdout);
        return 0;
    }
    return hmdata_usage(&wmscript_command, nullptr);
}

static int run_wmterrain(int argc, char **argv) {
    if (argc == 5 && !strcmp(argv[1], "pack")) {
        int w = 0, h = 0;
        const std::vector<uint8_t> px = read_pgm(argv[2], &w, &h);
        if (px.empty()) {
            fprintf(stderr, "hmdata wmterrain: %s is no 8-bit PGM\n", argv[2]);
            return 1;
        }
        // One pixel a 1,024-unit cell; heights 16 units a step; 0 is sea, the rest land,
        // sand below 8 and rock above 128.
        auto ground = [&](int32_t x, int32_t z) -> wm_ground_point {
            // The remainder repeats the image beyond its edges: at a width of 288, x = 5000 reads
            // column 4, and x = 294912 (cell 288) reads column 0 again.
            const int px_x = (x / 1024) % w, px_z = (z / 1024) % h;
            const uint8_t v = px[size_t(px_z) * size_t(w) + size_t(px_x)];
            // Sea is settled first, so the sand test below sees only 1 to 7. For example, 7 gives
            // height 112 with 1 and 2, 128 gives 2048 with 0 and 0, and 200 gives 3200 with 0 and
            // 1.
            if (v == 0) return {0, 3, 3};
            return {int16_t(v * 16), uint8_t(v < 8 ? 1 : 0), uint16_t(v < 8 ? 2 : v > 128 ? 1 : 0)};
        };
        const std::vector<uint8_t> map = wm_map_build(ground);
        if (map.empty()) {
            fprintf(stderr, "hmdata wmterrain: the terrain does not fit its sections\n");
            return 1;
        }
        // The second file is built from the finished map, and is not written when writing the
        // first fails; either failure makes the status 1.
        return write_out("wmterrain", argv[3], map) ||
               write_out("wmterrain", argv[4], wm_bot_build(map));
    }
    if (argc == 3 && !strcmp(argv[1], "dump")) {
        std::vector<uint8_t> file;
        if (!tool_read_file(argv[2], &file)) {
            fprintf(stderr, "hmdata wmterrain: cannot read %s\n", argv[2]);
            return 1;
        }
        fputs(wm_map_dump(file).c_str(), stdout);
        return 0;
    }
    return hmdata_usage(&wmterrain_command, nullptr);
}

static int run_wmtable(int argc, char **argv) {
    if (argc == 3 && !strcmp(argv[1], "atn")) return write_out("wmtable", argv[2], wm_atn_build());
    if (argc == 5 && !strcmp(argv[1], "pack")) {
        std::string text;
        if (!read_text(argv[3], &text)) {
            fprintf(stderr, "hmdata wmtable: cannot read %s\n", argv[3]);
            return 1;
        }
        std::istringstream lines(text);
        std::string line;
        const std::string kind = argv[2];
        std::vector<wm_ta_record> ta;
        std::vector<std::vector<uint8_t>> texts;
        // Two sides for each of 64 destinations. Entries that no line sets keep their initial
        // value and still go to the table builder.
        std::vector<wm_field_entry_spec> entries(128);
        std::vector<std::pair<int, uint16_t>> rates;
        while (std::getline(lines, line)) {
            // Each line is one text, so blank lines and lines starting with '#' count too and must
            // not reach the skip below; dropping one would shift the number of every later text. A
            // character without a code becomes code 0.
            if (kind == "mes") {
                std::vector<uint8_t> codes;
                for (unsigned char c : line)
                    codes.push_back(uint8_t(char_code_of(c) < 0 ? 0 : char_code_of(c)));
                texts.push_back(codes);
                continue;
            }
            if (line.empty() || line[0] == '#') continue;
            std::istringstream w(line);
            if (kind == "ta") {
                // Read as int because extracting into a uint8_t would take one character, not a
                // number. A line without two numbers adds no record.
                int frames = 0, ticks = 0;
                if (w >> frames >> ticks) ta.push_back({uint8_t(frames), uint8_t(ticks)});
            } else if (kind == "field") {
                int dest, side, x, y, tri, map, dir;
                // A line that is incomplete or out of range is passed over without a message.
                // Destination 3, side 1 goes to entry (3 - 1) * 2 + 1 = 5, and a later line for
                // the same pair replaces it.
                if ((w >> dest >> side >> x >> y >> tri >> map >> dir) && dest >= 1 && dest <= 64 &&
                    side >= 0 && side <= 1)
                    entries[size_t((dest - 1) * 2 + side)] = {int16_t(x), int16_t(y), uint16_t(tri),
                                                              uint16_t(map), uint8_t(dir)};
            } else if (kind == "enc") {
                int record = 0;
                unsigned rate = 0;
                // The record is decimal and the rate hexadecimal: "12 1f" gives record 12 and rate
                // 31.
                if (w >> record >> std::hex >> rate) rates.push_back({record, uint16_t(rate)});
            }
        }
        // An unknown kind matches none of these and falls through to the usage at the end.
        if (kind == "ta") return write_out("wmtable", argv[4], wm_ta_build(ta));
        if (kind == "mes") return write_out("wmtable", argv[4], wm_mes_build(texts));
        if (kind == "field") return write_out("wmtable", argv[4], wm_field_table_build(entries));
        if (kind == "enc") return write_out("wmtable", argv[4], wm_encounter_build(rates));
    }
    if (argc == 4 && !strcmp(argv[1], "dump")) {
        std::vector<uint8_t> file;
        if (!tool_read_file(argv[3], &file)) {
            fprintf(stderr, "hmdata wmtable: cannot read %s\n", argv[3]);
            return 1;
        }
        byte_reader in(file.data(), file.size());
        const std::string kind = argv[2];
        if (kind == "ta") {
            const uint32_t count = in.u32();
            for (uint32_t i = 0; i < count && in.ok(); i++) {
                // A record is 8 bytes, of which only the last two are listed.
                in.skip(6);
                const int frames = in.u8(), ticks = in.u8();
                if (in.ok()) printf("%d %d\n", frames, ticks);
            }
        } else if (kind == "field") {
            // Each entry takes 12 bytes: four 16-bit values, the direction byte and 3 skipped
            // bytes. A shorter file ends the list early.
            for (int i = 0; i < 128 && in.has(12); i++) {
                const int x = int16_t(in.u16()), y = int16_t(in.u16()), tri = in.u16(),
                          map = in.u16(), dir = in.u8();
                in.skip(3);
                // Entries with map 0 are left out. The numbering undoes the packing: entry 5
                // prints as destination 3, side 1.
                if (map) printf("%d %d %d %d %d %d %d\n", i / 2 + 1, i % 2, x, y, tri, map, dir);
            }
        } else if (kind == "mes") {
            const int count = int16_t(in.u16());
            for (int i = 0; i < count && in.ok(); i++) {
                const uint16_t at = le16(file.data() + 2 + 2 * i);
                std::string line;
                // The offset counts from the start of the file, and a text runs to its 0xFF mark
                // or to the file's end.
                for (size_t k = at; k < file.size() && file[k] != 0xFF; k++) {
                    const int c = char_code_char(file[k]);
                    line += c > 0 && c < 128 ? char(c) : '?';
                }
                printf("%s\n", line.c_str());
            }
        } else {
            return hmdata_usage(&wmtable_command, "unknown table");
        }
        return 0;
    }
    return hmdata_usage(&wmtable_command, nullptr);
}
