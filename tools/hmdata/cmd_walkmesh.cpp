// hmdata walkmesh and hmdata encounter: walkmesh sections from triangle lists, and
// encounter sections from their text; both dump back to the text form.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool_file.h"
#include "walkmesh_writer.h"

// Builds walkmesh and encounter sections from text and dumps them back. A walkmesh passes through
// a triangle list, parsed from text or generated as a grid, and an encounter section passes
// through an array of two sets. Before a dump prints anything, the file's size is compared with
// the size its parsed content accounts for. The small read and write helpers serve both commands,
// which is why fail takes the command's name.
static int run_walkmesh(int argc, char **argv);
static int run_encounter(int argc, char **argv);

HMDATA_COMMAND(walkmesh_command, "walkmesh",
               "walkmesh pack TEXT OUT   (lines \"tri X,Y,Z X,Y,Z X,Y,Z\", \"#\" comments;\n"
               "    neighbours from shared edges, walls where no triangle shares one)\n"
               "walkmesh grid W H SIZE OUT   (a flat grid of W x H squares)\n"
               "walkmesh dump SECTION [TEXT]   (to standard output without TEXT)\n",
               run_walkmesh);

HMDATA_COMMAND(encounter_command, "encounter",
               "encounter pack TEXT OUT   (lines \"set 0|1\", then \"on 0|1\", \"divisor N\",\n"
               "    \"normal 1-5 ID RATE\", \"default ID RATE\", \"special 1-4 ID RATE\",\n"
               "    \"word 0-11 VALUE\"; rates in 64ths)\n"
               "encounter dump SECTION [TEXT]\n",
               run_encounter);

namespace {

int fail(const char *command, const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata %s: %s%s%s\n", command, what, detail.empty() ? "" : ": ",
            detail.c_str());
    return 1;
}

// Returns 1 on success and 0 on failure, the reverse of the functions below, which return an exit
// status where 0 means success.
int read_text(const char *path, std::string *text) {
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, &bytes)) return 0;
    text->assign(bytes.begin(), bytes.end());
    return 1;
}

// A null path means standard output, which is how the dumps treat a missing TEXT argument.
int write_text(const char *command, const char *path, const std::string &text) {
    if (!path) {
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (!tool_write_file(path, reinterpret_cast<const uint8_t *>(text.data()), text.size()))
        return fail(command, "cannot write", path);
    return 0;
}

int write_bytes(const char *command, const char *path, const std::vector<uint8_t> &bytes) {
    if (!tool_write_file(path, bytes.data(), bytes.size()))
        return fail(command, "cannot write", path);
    return 0;
}

// argv[0] is the word "pack" here, because run_walkmesh drops the command name, so argc 3 stands
// for a text and an output.
int walkmesh_pack(int argc, char **argv) {
    if (argc != 3) return hmdata_usage(&walkmesh_command, "pack takes a text and an output");
    std::string text, error;
    if (!read_text(argv[1], &text)) return fail("walkmesh", "cannot read", argv[1]);
    std::vector<walkmesh_tri> tris;
    std::vector<uint8_t> section;
    if (!walkmesh_parse_text(text, &tris, &error)) return fail("walkmesh", argv[1], error);
    if (!walkmesh_build(tris, &section, &error)) return fail("walkmesh", "cannot pack", error);
    return write_bytes("walkmesh", argv[2], section);
}

int walkmesh_grid_command(int argc, char **argv) {
    if (argc != 5) return hmdata_usage(&walkmesh_command, "grid takes W H SIZE OUT");
    int w = atoi(argv[1]), h = atoi(argv[2]), size = atoi(argv[3]);
    // A square makes two triangles, and their number must fit a signed 16-bit value: 127 x 129
    // squares make 32766 and pass, while 128 x 128 make 32768 and are refused. The same limit
    // holds for the grid's extent, so 64 squares of size 512 reach 32768 and are refused. The
    // products are taken in 64 bits because large arguments would overflow int before the
    // comparison.
    if (w < 1 || h < 1 || size < 1 || int64_t(w) * h * 2 > 32767 || int64_t(w) * size > 32767 ||
        int64_t(h) * size > 32767)
        return hmdata_usage(&walkmesh_command, "grid needs positive sizes within 16 bits");
    std::vector<uint8_t> section;
    std::string error;
    if (!walkmesh_build(walkmesh_grid(w, h, size), &section, &error))
        return fail("walkmesh", "cannot pack", error);
    return write_bytes("walkmesh", argv[4], section);
}

int walkmesh_dump(int argc, char **argv) {
    if (argc != 2 && argc != 3) return hmdata_usage(&walkmesh_command, "dump takes a section");
    std::vector<uint8_t> section;
    if (!tool_read_file(argv[1], &section)) return fail("walkmesh", "cannot read", argv[1]);
    std::vector<walkmesh_tri> tris;
    std::vector<walkmesh_links> links;
    std::string error;
    if (!walkmesh_read(section.data(), section.size(), &tris, &links, &error))
        return fail("walkmesh", argv[1], error);
    // The count word, then per triangle three 8-byte corners and three neighbour words.
    const size_t whole = 4 + tris.size() * (3 * 8 + 3 * 2);
    // A nonzero status ends the dump before anything is printed, so a file whose size does not
    // match the count does not produce partial text.
    if (int status = hmdata_refuse_size(&walkmesh_command, argv[1], "walkmesh section",
                                        section.size(), whole))
        return status;
    // The links are dumped along with the corners, although packing takes only corners and works
    // out the neighbours from shared edges.
    return write_text("walkmesh", argc == 3 ? argv[2] : nullptr, walkmesh_text(tris, links));
}

} // namespace

static int run_walkmesh(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&walkmesh_command, "no operation");
    const char *op = argv[1];
    // Moves past the command name, so each operation sees its own word in argv[0] and its first
    // argument in argv[1].
    if (!strcmp(op, "pack")) return walkmesh_pack(argc - 1, argv + 1);
    if (!strcmp(op, "grid")) return walkmesh_grid_command(argc - 1, argv + 1);
    if (!strcmp(op, "dump")) return walkmesh_dump(argc - 1, argv + 1);
    return hmdata_usage(&walkmesh_command, "unknown operation");
}

static int run_encounter(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&encounter_command, "no operation");
    const char *op = argv[1];
    // Both verbs fill this pair, pack from the text and dump from the section, and each then calls
    // encounter_build on the two sets in order.
    encounter_set_words sets[2];
    std::string text, error;
    if (!strcmp(op, "pack")) {
        if (argc != 4) return hmdata_usage(&encounter_command, "pack takes a text and an output");
        if (!read_text(argv[2], &text)) return fail("encounter", "cannot read", argv[2]);
        if (!encounter_parse_text(text, sets, &error)) return fail("encounter", argv[2], error);
        return write_bytes("encounter", argv[3], encounter_build(sets[0], sets[1]));
    }
    if (!strcmp(op, "dump")) {
        if (argc != 3 && argc != 4) return hmdata_usage(&encounter_command, "dump takes a section");
        std::vector<uint8_t> section;
        if (!tool_read_file(argv[2], &section)) return fail("encounter", "cannot read", argv[2]);
        if (!encounter_read(section.data(), section.size(), sets, &error))
            return fail("encounter", argv[2], error);
        // The expected size comes from building the section again out of the sets just read. The
        // rebuilt bytes are not compared with the file, just their number.
        if (int status =
                hmdata_refuse_size(&encounter_command, argv[2], "encounter section", section.size(),
                                   encounter_build(sets[0], sets[1]).size()))
            return status;
        return write_text("encounter", argc == 4 ? argv[3] : nullptr, encounter_text(sets));
    }
    return hmdata_usage(&encounter_command, "unknown operation");
}
