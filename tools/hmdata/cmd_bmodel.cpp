// hmdata bmodel: binary battle model sets and stage sets, packed from a set text into the
// battle archive's four-letter names (an .lgp) or into a folder under their own names;
// descriptors dumped; archive names shown; box parts made. hmdata lmd: the raw shadow and
// marker parts of the battle data folder, made and dumped.
//
// Set text, one item a line ('#' starts a comment; files are host paths):
//   name ENEMY012.DAT | kind 0|1|2 | header FILE | bone PARENT LENGTH [PART]
//   stagepart PART | texture FILE | weapon PART | anims FILE.A00 [WEAPON_ANIMS]
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "battle/models/battle_model.h"
#include "battle/models/lmd.h"
#include "battle_model_writer.h"
#include "bytes/bytes.h"
#include "mem/mem.h"
#include "lmd_text.h"
#include "lmd_writer.h"
#include "polygon/polygon.h"
#include "tool_file.h"

// Packs battle model sets from a line-based text and prints their descriptors, and does the same
// for raw LMD parts under a second command. A set is gathered line by line into one
// battle_model_set, turned into a list of named files, and only then written as an archive or as
// loose files. The LMD actions that make a part all end in put, which writes the bytes and gives
// the exit code. The helpers return 0 or 1, which the two run functions pass on.
static int run_bmodel(int argc, char **argv);
static int run_lmd(int argc, char **argv);

HMDATA_COMMAND(bmodel_command, "bmodel",
               "bmodel pack SET.TXT OUT.lgp|OUT-FOLDER\nbmodel dump FILE.D\nbmodel name NAME...\n"
               "bmodel box X0 Y0 Z0 X1 Y1 Z1 R G B OUT.P\n",
               run_bmodel);
HMDATA_COMMAND(
    lmd_command, "lmd",
    "lmd shadow RADIUS OUT\nlmd marker SIZE R G B OUT\nlmd pack TEXT OUT\nlmd dump FILE\n",
    run_lmd);

namespace {

// Two commands share these helpers, so the caller names the one to show in the message.
int fail(const char *command, const std::string &text) {
    fprintf(stderr, "hmdata %s: %s\n", command, text.c_str());
    return 1;
}

// Pack entries read back from an A00 file, kept as they are.
bool read_pack(const std::vector<uint8_t> &data, std::vector<amp_pack_entry> *out) {
    byte_reader r(data.data(), data.size());
    const uint32_t count = r.u32();
    // If the count itself could not be read, ok is false, the loop does not start and the result
    // is failure. A readable count of 0 is a valid, empty pack.
    for (uint32_t i = 0; r.ok() && i < count; i++) {
        amp_pack_entry e;
        e.rotation_entries = r.i32();
        e.frames = r.i32();
        const uint32_t bytes = r.u32();
        // Checked before the copy, which would otherwise run past the end of the data.
        if (!r.ok() || bytes > r.left()) return false;
        // The bytes are copied, because the caller's buffer lasts only for one line of the set
        // text.
        e.data.assign(r.data + r.pos, r.data + r.pos + bytes);
        r.skip(bytes);
        // Entries are appended, so several "anims" lines add up in the order they stand.
        out->push_back(e);
    }
    return r.ok();
}

int bmodel_pack(const char *spec_path, const std::string &out) {
    std::vector<uint8_t> text;
    if (!tool_read_file(spec_path, &text))
        return fail("bmodel", std::string(spec_path) + ": cannot read");
    std::istringstream in(std::string(text.begin(), text.end()));
    battle_model_set set;
    std::string name, line;
    // Gives a plain bool, so that loading can be the last condition in the chain below.
    auto load = [](const std::string &path, std::vector<uint8_t> *bytes) {
        return tool_read_file(path.c_str(), bytes) != 0;
    };
    for (int number = 1; std::getline(in, line); number++) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word, file;
        if (!(words >> word)) continue;
        const std::string where = std::string(spec_path) + ":" + std::to_string(number) + ": ";
        std::vector<uint8_t> bytes;
        if (word == "name") {
            words >> name;
        } else if (word == "kind") {
            words >> set.kind;
            // Kind 1 is the one without a skeleton; 0 and 2 have it.
            set.has_skeleton = set.kind != 1;
        } else if (word == "header" && words >> file && load(file, &bytes)) {
            set.header = bytes;
        } else if (word == "bone") {
            battle_set_bone b;
            if (!(words >> b.parent >> b.length))
                return fail("bmodel", where + "bone PARENT LENGTH [PART]");
            // The part is optional: with no file named the bone is kept with no part data, but a
            // named file that cannot be read is an error.
            if (words >> file && !load(file, &b.part))
                return fail("bmodel", where + file + ": cannot read");
            set.bones.push_back(b);
        } else if (word == "stagepart" && words >> file && load(file, &bytes)) {
            set.stage_parts.push_back(bytes);
        } else if (word == "texture" && words >> file && load(file, &bytes)) {
            set.textures.push_back(bytes);
        } else if (word == "weapon" && words >> file && load(file, &bytes)) {
            set.weapons.push_back(bytes);
        } else if (word == "anims" && words >> file && load(file, &bytes)) {
            if (!read_pack(bytes, &set.anims))
                return fail("bmodel", where + file + ": not an animation pack");
            // The number may be left out. The stream is then at its end and the count keeps the
            // value it had.
            words >> set.weapon_anim_count;
        } else {
            // Besides unknown words, lines whose file name is absent or whose file cannot be read
            // end up here, because the conditions above include the reading and no later word
            // matches.
            return fail("bmodel", where + "cannot use this line");
        }
    }
    // Tested after the loop, since the "name" line may stand anywhere in the text.
    if (name.empty()) return fail("bmodel", std::string(spec_path) + ": no \"name\" line");
    // The length test keeps the subtraction from wrapping, and makes a bare ".lgp" count as a
    // folder.
    const bool archive = out.size() > 4 && out.substr(out.size() - 4) == ".lgp";
    std::vector<lgp_writer_file> files;
    std::string error;
    // The archive flag goes in too, because the names given to the files depend on it.
    if (!battle_model_set_files(set, name, archive, &files, &error)) return fail("bmodel", error);
    if (archive) {
        if (!lgp_write_file(out.c_str(), files, &error)) return fail("bmodel", error);
        return 0;
    }
    std::error_code code;
    // The form with an error code does not throw on a file system error, and the code is not
    // looked at: a folder that could not be made shows up as a failed write below.
    std::filesystem::create_directories(out, code);
    for (const lgp_writer_file &f : files) {
        const std::string path = out + "/" + f.path;
        if (!tool_write_file(path.c_str(), f.data.data(), f.data.size()))
            return fail("bmodel", path + ": cannot write");
    }
    return 0;
}

int bmodel_dump(const char *path) {
    std::vector<uint8_t> data;
    if (!tool_read_file(path, &data)) return fail("bmodel", std::string(path) + ": cannot read");
    anim_set set;
    if (!anim_set_parse(data.data(), int32_t(data.size()), path, &set))
        return fail("bmodel", std::string(path) + ": not a model descriptor");
    printf("kind %d\nheader %d\nskeleton %d\nbones %d\nparts %d\ntextures %d\nanimations %d\n"
           "weapon animation section %d\nweapons %d\nweapon animations %d\n",
           set.kind, set.has_header, set.has_skeleton, set.bone_count, set.part_count,
           set.texture_count, set.anim_count, set.weapon_anim_section, set.weapon_count,
           set.weapon_anim_count);
    for (int32_t i = 0; i < set.bone_count; i++)
        printf("bone %d parent %d length %g parts %d\n", i, set.entries[i].parent,
               double(set.entries[i].length), set.entries[i].part_count);
    // The parser leaves the entries for its caller to free, which has to wait until the bone lines
    // are printed.
    mem_free(set.entries, "tools/hmdata/cmd_bmodel", __LINE__);
    return 0;
}

int bmodel_box(char **argv, const char *out) {
    battle_box b{};
    // argv starts at the first number here. Each turn takes one axis and one colour channel: turn
    // 0 reads X0 from argv[0], X1 from argv[3] and R from argv[6].
    for (int i = 0; i < 3; i++) {
        b.lo[i] = strtof(argv[i], nullptr);
        b.hi[i] = strtof(argv[3 + i], nullptr);
        b.colour[i] = uint8_t(atoi(argv[6 + i]));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!battle_box_part({b}, &bytes, &error)) return fail("bmodel", error);
    if (!tool_write_file(out, bytes.data(), bytes.size()))
        return fail("bmodel", std::string(out) + ": cannot write");
    return 0;
}

// Returns the exit code, so the LMD actions can end with this call.
int put(const char *command, const char *path, const std::vector<uint8_t> &bytes) {
    if (tool_write_file(path, bytes.data(), bytes.size())) return 0;
    return fail(command, std::string(path) + ": cannot write");
}

int lmd_dump(const char *path) {
    std::vector<uint8_t> data;
    if (!tool_read_file(path, &data)) return fail("lmd", std::string(path) + ": cannot read");
    byte_reader r(data.data(), data.size());
    const uint32_t vertex_bytes = r.u32();
    // The vertex block's length comes first, in bytes, and must fit in the file before its
    // vertices are walked.
    if (!r.ok() || vertex_bytes > r.left())
        return fail("lmd", std::string(path) + ": not an LMD part");
    printf("vertices %u\n", vertex_bytes / 8);
    // A vertex takes 8 bytes, so a length of 24 gives three.
    for (uint32_t v = 0; v < vertex_bytes / 8; v++) {
        const int16_t x = r.i16(), y = r.i16(), z = r.i16();
        // The fourth 16-bit value is read only to reach the next vertex.
        r.i16();
        printf("vertex %u %d %d %d\n", v, x, y, z);
    }
    // This count and the texture page are 16 bits each, while the counts of the three later groups
    // are 32 bits.
    const uint32_t textured_triangles = r.u16();
    const uint32_t tpage = r.u16();
    // The records are passed over to reach the next count: 16 bytes for a textured triangle, 20 in
    // the other groups. Two textured triangles thus put the next count 32 bytes further on.
    // Widening before the product keeps a large count from wrapping at 32 bits where size_t is
    // wider.
    r.skip(size_t(textured_triangles) * 16);
    const uint32_t textured_quads = r.u32();
    r.skip(size_t(textured_quads) * 20);
    const uint32_t triangles = r.u32();
    r.skip(size_t(triangles) * 20);
    const uint32_t quads = r.u32();
    printf(
        "texture page 0x%04X\ntextured triangles %u\ntextured quads %u\ntriangles %u\nquads %u\n",
        tpage, textured_triangles, textured_quads, triangles, quads);
    // Building the polygons from the whole file shows whether the part can be used; null means it
    // cannot. The result is freed here after its count is printed.
    polygon_data *p = lmd_to_polygon_raw(data.data(), int32_t(data.size()), path);
    if (!p) return fail("lmd", std::string(path) + ": the part does not build");
    printf("polygons built %d\n", p->polygon_count);
    polygon_free(p);
    return 0;
}

int lmd_pack(const char *text_path, const char *out) {
    std::vector<uint8_t> text;
    if (!tool_read_file(text_path, &text))
        return fail("lmd", std::string(text_path) + ": cannot read");
    lmd_part part;
    std::string error;
    // A parse error is put behind the text's path, and no output is opened.
    if (!lmd_part_from_text(std::string(text.begin(), text.end()), &part, &error))
        return fail("lmd", std::string(text_path) + ": " + error);
    return put("lmd", out, lmd_part_bytes(part));
}

} // namespace

static int run_bmodel(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "pack")) return bmodel_pack(argv[2], argv[3]);
    if (argc == 3 && !strcmp(argv[1], "dump")) return bmodel_dump(argv[2]);
    if (argc >= 3 && !strcmp(argv[1], "name")) {
        for (int i = 2; i < argc; i++) {
            // Starts empty, so a name for which the callback writes nothing is printed as "-".
            char out[8] = "";
            battle_name_callback(argv[i], out);
            printf("%s %s\n", argv[i], out[0] ? out : "-");
        }
        return 0;
    }
    // Twelve arguments are argv[0], "box", nine numbers and the output at argv[11]; argv + 2 makes
    // the first number index 0 for bmodel_box.
    if (argc == 12 && !strcmp(argv[1], "box")) return bmodel_box(argv + 2, argv[11]);
    return hmdata_usage(&bmodel_command, nullptr);
}

static int run_lmd(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "shadow"))
        return put("lmd", argv[3], lmd_part_bytes(lmd_shadow_disc(int16_t(atoi(argv[2])))));
    // The colour values are narrowed to a byte each, so they belong in 0 to 255, and the size to
    // 16 bits. A word that is no number counts as 0.
    if (argc == 7 && !strcmp(argv[1], "marker"))
        return put("lmd", argv[6],
                   lmd_part_bytes(lmd_marker(
                       int16_t(atoi(argv[2])),
                       {uint8_t(atoi(argv[3])), uint8_t(atoi(argv[4])), uint8_t(atoi(argv[5]))})));
    if (argc == 3 && !strcmp(argv[1], "dump")) return lmd_dump(argv[2]);
    if (argc == 4 && !strcmp(argv[1], "pack")) return lmd_pack(argv[2], argv[3]);
    return hmdata_usage(&lmd_command, nullptr);
}
