// hmdata camera, hmdata mapinfo: a field file's camera section and map information
// between their bytes and their text forms.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map_info_writer.h"
#include "tool_file.h"

// Converts two kinds of field section between bytes and text, with one shared routine behind both
// commands. Each command supplies its own spec type and four functions: text to spec, spec to
// bytes, bytes to spec and spec to text. Pack chains the first two, while dump uses the other two
// and builds the bytes once more to compare sizes. Supporting another section kind this way takes
// a registration and a thin wrapper like the two at the end.
static int run_camera(int argc, char **argv);
static int run_map_info(int argc, char **argv);

HMDATA_COMMAND(camera_command, "camera",
               "camera pack TEXT OUT   (lines: rotation r0 ... r8, translation x y z, offset x y, "
               "distance d)\n"
               "camera dump SECTION [TEXT]   (to standard output without TEXT)\n",
               run_camera);

HMDATA_COMMAND(map_info_command, "mapinfo",
               "mapinfo pack TEXT OUT   (lines as mapinfo dump prints them; # comments)\n"
               "mapinfo dump SECTION [TEXT]   (lines: pad_direction d, camera_height h, "
               "limits l t r b, limit_line m, plain_size / plain_pos / plain_factor with four "
               "values, gateway k x1 y1 z1 x2 y2 z2 dest_x dest_y triangle map direction, "
               "door k x1 y1 z1 x2 y2 z2 byte bit kind sound, arrow k shown x y z kind)\n",
               run_map_info);

namespace {

// Leaves out the colon when there is no detail, and returns 1 for the caller to pass on as its
// exit status.
int fail(const char *command, const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata %s: %s%s%s\n", command, what, detail.empty() ? "" : ": ",
            detail.c_str());
    return 1;
}

// A null path selects standard output, which is how dump behaves without its optional TEXT
// argument.
int write_out(const char *command, const char *path, const std::string &text) {
    if (!path) {
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (!tool_write_file(path, reinterpret_cast<const uint8_t *>(text.data()), text.size()))
        return fail(command, "cannot write", path);
    return 0;
}

// pack TEXT OUT and dump SECTION [TEXT] of one section kind.
template <class Spec>
int run_section(const hmdata_command *command, const char *kind, int argc, char **argv,
                int (*from_text)(const std::string &, Spec *, std::string *),
                std::vector<uint8_t> (*build)(const Spec &),
                int (*parse)(const uint8_t *, size_t, Spec *, std::string *),
                std::string (*to_text)(const Spec &)) {
    // Messages take the name from the registered command, so the shared code reports as "camera"
    // or "mapinfo" as the case may be.
    const char *name = command->name;
    if (argc < 2) return hmdata_usage(command, nullptr);
    const char *verb = argv[1];
    std::vector<uint8_t> input;
    std::string error;
    Spec spec;
    if (!strcmp(verb, "pack")) {
        if (argc != 4) return hmdata_usage(command, "pack takes a text and an output");
        if (!tool_read_file(argv[2], &input)) return fail(name, "cannot read", argv[2]);
        // The spec is filled from the whole text before anything is built, so a text that is
        // turned down leaves OUT untouched.
        if (!from_text(std::string(input.begin(), input.end()), &spec, &error))
            return fail(name, argv[2], error);
        std::vector<uint8_t> bytes = build(spec);
        if (!tool_write_file(argv[3], bytes.data(), bytes.size()))
            return fail(name, "cannot write", argv[3]);
        return 0;
    }
    if (!strcmp(verb, "dump")) {
        if (argc != 3 && argc != 4) return hmdata_usage(command, "dump takes a section");
        if (!tool_read_file(argv[2], &input)) return fail(name, "cannot read", argv[2]);
        if (!parse(input.data(), input.size(), &spec, &error)) return fail(name, argv[2], error);
        // The parsed spec is built into bytes again, and that size is passed along with the size
        // of the input. A nonzero status ends the dump before any text is written.
        if (int status =
                hmdata_refuse_size(command, argv[2], kind, input.size(), build(spec).size()))
            return status;
        return write_out(name, argc == 4 ? argv[3] : nullptr, to_text(spec));
    }
    return hmdata_usage(command, "unknown verb");
}

} // namespace

static int run_camera(int argc, char **argv) {
    // The functions go in the order text to spec, build, parse, spec to text. Their signatures all
    // differ, so swapping two of them does not compile.
    return run_section<camera_spec>(&camera_command, "camera section", argc, argv, camera_from_text,
                                    camera_build, camera_parse, camera_text);
}

static int run_map_info(int argc, char **argv) {
    return run_section<map_info_spec>(&map_info_command, "map information section", argc, argv,
                                      map_info_from_text, map_info_build, map_info_parse,
                                      map_info_text);
}
