// hmdata rawmodel: raw battle model files (a section table and its sections), packed from
// a list text and dumped; hmdata battlemodel convert: a raw party, enemy, frog or stage file run
// through the game's converters, which write its binary set beside it.
//
// List text, one item a line ('#' starts a comment; files are host paths):
//   section FILE            a section with the file's bytes
//   mdl                     a model section from the lines up to "end":
//     bone PARENT LENGTH [LMD-FILE]    a bone (parent -1 for a root), with its part
//     root LMD-FILE                    the single part of a model without bones
//   end
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "battle/models/battle_model.h"
#include "battle/models/convert.h"
#include "battle/models/stage_model.h"
#include "graphics/dx_rend.h"
#include "polygon/anm.h"
#include "battle_model_writer.h"
#include "bytes/bytes.h"
#include "host/host_file.h"
#include "lmd_writer.h"
#include "raw_model_writer.h"
#include "tool_app.h"
#include "tool_file.h"

// Packs and lists raw model files, and runs raw files through the game's own converters. For
// rawmodel, pack reads a list text line by line into a vector of sections and joins them at the
// end, while dump parses the section table and can decode one model section's bones. For
// battlemodel, the kind word picks the loader and its options, and the loaded result is summarised
// and freed. Failures are reported through fail, whose 1 becomes the exit status.
static int run_rawmodel(int argc, char **argv);
static int run_battlemodel(int argc, char **argv);

HMDATA_COMMAND(rawmodel_command, "rawmodel",
               "rawmodel pack LIST.TXT OUT.DAT\nrawmodel dump FILE.DAT [MODEL-SECTION]\n",
               run_rawmodel);
HMDATA_COMMAND(battlemodel_command, "battlemodel",
               "battlemodel convert enemy|party|transform|frog|stage RAW.DAT\n", run_battlemodel);

namespace {

int fail(const char *command, const std::string &text) {
    fprintf(stderr, "hmdata %s: %s\n", command, text.c_str());
    return 1;
}

// Works as a reader with two states. Outside a block it accepts "section" and "mdl"; after "mdl"
// it accepts "bone", "root" and "end". Nothing is written until the whole list has been read, so a
// bad line leaves the output file untouched.
int rawmodel_pack(const char *list_path, const char *out) {
    std::vector<uint8_t> text;
    if (!tool_read_file(list_path, &text))
        return fail("rawmodel", std::string(list_path) + ": cannot read");
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<raw_bytes> sections;
    bool in_mdl = false;
    raw_mdl mdl;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        // Without a '#', find gives npos and substr keeps the whole line. The cut comes before the
        // words are split, so a file name in the list cannot contain '#'.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word, file;
        // Blank and comment lines are skipped here, but the loop header still counts them, which
        // keeps the line numbers in messages equal to those in the file.
        if (!(words >> word)) continue;
        const std::string where = std::string(list_path) + ":" + std::to_string(number) + ": ";
        // The file name is read as part of the condition, so a "section" without one falls through
        // to the last branch and is reported as unusable. Names end at white space.
        if (!in_mdl && word == "section" && words >> file) {
            std::vector<uint8_t> bytes;
            if (!tool_read_file(file.c_str(), &bytes))
                return fail("rawmodel", where + file + ": cannot read");
            sections.push_back(bytes);
        } else if (!in_mdl && word == "mdl") {
            in_mdl = true;
            // Starts from an empty model, so bones and a root from an earlier block do not leak
            // into this one.
            mdl = raw_mdl{};
        } else if (in_mdl && word == "bone") {
            raw_mdl_bone b;
            if (!(words >> b.parent >> b.length))
                return fail("rawmodel", where + "bone PARENT LENGTH [PART]");
            // The part is optional: when no name follows, the read is skipped and the bone is kept
            // without part bytes. A name that cannot be read is an error.
            if (words >> file && !tool_read_file(file.c_str(), &b.part))
                return fail("rawmodel", where + file + ": cannot read");
            mdl.bones.push_back(b);
        } else if (in_mdl && word == "root" && words >> file) {
            if (!tool_read_file(file.c_str(), &mdl.root))
                return fail("rawmodel", where + file + ": cannot read");
        } else if (in_mdl && word == "end") {
            in_mdl = false;
            // Model sections join the same vector as plain ones, so a section's index is its
            // position in the list, counted from 0 by "section" lines and "mdl" blocks together.
            sections.push_back(mdl_section_bytes(mdl));
        } else {
            return fail("rawmodel", where + "cannot use this line");
        }
    }
    // A block enters the sections at its "end" line, so without this check an unclosed one would
    // vanish from the output.
    if (in_mdl) return fail("rawmodel", std::string(list_path) + ": \"mdl\" without \"end\"");
    const raw_bytes bytes = raw_sections_bytes(sections);
    if (!tool_write_file(out, bytes.data(), bytes.size()))
        return fail("rawmodel", std::string(out) + ": cannot write");
    return 0;
}

int rawmodel_dump(const char *path, int model_section) {
    std::vector<uint8_t> data;
    if (!tool_read_file(path, &data)) return fail("rawmodel", std::string(path) + ": cannot read");
    raw_file file;
    if (!raw_file_parse(data.data(), int32_t(data.size()), 0, 0, path, &file))
        return fail("rawmodel", std::string(path) + ": not a raw model file");
    printf("sections %d\n", raw_section_count(file));
    for (int32_t i = 0; i < raw_section_count(file); i++)
        printf("section %d at %u size %d\n", i, file.offsets[size_t(i)],
               raw_file_section(i, file).size);
    if (model_section < 0) return 0;
    const raw_section s = raw_file_section(model_section, file);
    // A section without data gets length zero, which lets the reader's own failure state carry the
    // case to the check below.
    byte_reader r(s.data, s.data ? size_t(s.size) : 0);
    const uint32_t n = r.u32();
    r.skip(4);
    const uint32_t root = r.u32();
    // The bone count comes from the file, so it is checked against the bytes left before the loop
    // trusts it. The product is taken in 64 bits because a large count could wrap in 32 and pass.
    if (!r.ok() || uint64_t(n) * MDL_BONE_SIZE > r.left())
        return fail("rawmodel",
                    "section " + std::to_string(model_section) + ": not a model section");
    printf("model section %d: bones %u root part %u\n", model_section, n, root);
    for (uint32_t i = 0; i < n; i++) {
        // Parents are stored one higher than they are shown: a stored 0 prints as -1, a root, and
        // a stored 3 prints as bone 2. The two declarators are evaluated from left to right, so
        // parent takes the first 16-bit word and length the second.
        const int parent = r.i16() - 1, length = r.i16();
        const uint32_t part = r.u32();
        printf("bone %u parent %d length %d part %u\n", i, parent, length, part);
    }
    return 0;
}

int battlemodel_convert(const char *kind, const char *raw_path) {
    battle_load_opts opts;
    render_setup setup;
    battle_convert_setup(&opts, &setup);
    const std::string name = tool_engine_path(raw_path);
    // Not named again: the object is held for its lifetime, which spans the load, the printing and
    // the release of the model.
    tool_app app;
    battle_model *m = nullptr;
    if (!strcmp(kind, "enemy")) {
        m = load_enemy_model(&opts, &setup, name.c_str());
    } else if (!strcmp(kind, "party") || !strcmp(kind, "transform") || !strcmp(kind, "frog")) {
        // The three kinds share one loader and differ in two options: transform sets no_weapons,
        // frog sets no_texture, and party sets neither.
        opts.no_weapons = !strcmp(kind, "transform");
        opts.no_texture = !strcmp(kind, "frog");
        m = load_player_model(&opts, &setup, name.c_str());
    } else if (!strcmp(kind, "stage")) {
        // The stage number only names the depth table's entry.
        const char *digits = strpbrk(raw_path, "0123456789");
        stage_model *stage =
            load_stage_model_raw(digits ? atoi(digits) : 0, &opts, &setup, name.c_str());
        if (!stage) return fail("battlemodel", std::string(raw_path) + ": not converted");
        printf("parts %d\ntextures %d\n", stage_part_count(stage), opts.texture_count);
        // A stage has its own type and release call, so this branch finishes by itself and does
        // not reach the shared code below, which handles m.
        stage_free(stage);
        return 0;
    } else {
        return hmdata_usage(&battlemodel_command,
                            "the kind is enemy, party, transform, frog or stage");
    }
    if (!m) return fail("battlemodel", std::string(raw_path) + ": not converted");
    // A model may come back without a skeleton, which counts as 0 bones. The texture count is read
    // from opts, which the loader received by address.
    printf("bones %d\nanimations %d\nweapons %d\ntextures %d\n", m->skel ? m->skel->bone_count : 0,
           m->anim_count, m->weapon_count, opts.texture_count);
    battle_model_free(m);
    return 0;
}

} // namespace

static int run_rawmodel(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "pack")) return rawmodel_pack(argv[2], argv[3]);
    // Without a section number, -1 tells the dump to stop after the section table.
    if ((argc == 3 || argc == 4) && !strcmp(argv[1], "dump"))
        return rawmodel_dump(argv[2], argc == 4 ? atoi(argv[3]) : -1);
    return hmdata_usage(&rawmodel_command, nullptr);
}

static int run_battlemodel(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "convert")) return battlemodel_convert(argv[2], argv[3]);
    return hmdata_usage(&battlemodel_command, nullptr);
}
