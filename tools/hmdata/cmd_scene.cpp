// hmdata scene: the battle scene archive demo.bin packed from its text form and dumped
// back into it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene_writer.h"
#include "tool_file.h"

// Converts the battle scene archive between text and packed bytes, with a vector of byte blocks,
// one for each scene, as the form between them. Pack parses the text into that vector and then
// packs it; dump unpacks the archive into it, reports any warnings and then writes the text.
// Errors and warnings go to standard error, so they do not mix with a dump on standard output.
static int run_scene(int argc, char **argv);

HMDATA_COMMAND(scene_command, "scene",
               "scene pack TEXT OUT   (lines as scene dump prints them, each scene begun by "
               "\"scene\"; # comments)\n"
               "scene dump FILE [TEXT]   (to standard output without TEXT; bytes no field shows "
               "follow as \"bytes AT hex\" lines)\n",
               run_scene);

static int scene_fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata scene: %s: %s\n", what, detail.c_str());
    return 1;
}

static int run_scene(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&scene_command, nullptr);
    std::vector<uint8_t> input;
    std::vector<std::vector<uint8_t>> scenes;
    std::string error;
    if (!strcmp(argv[1], "pack")) {
        if (argc != 4) return hmdata_usage(&scene_command, "pack takes a text and an output");
        if (!tool_read_file(argv[2], &input)) return scene_fail("cannot read", argv[2]);
        std::vector<uint8_t> archive;
        // Packing runs after a successful parse, since || stops at the first failure. Both calls
        // fill the same error string, so one message serves either.
        if (!scene_archive_from_text(std::string(input.begin(), input.end()), &scenes, &error) ||
            !scene_archive_pack(scenes, &archive, &error))
            return scene_fail(argv[2], error);
        if (!tool_write_file(argv[3], archive.data(), archive.size()))
            return scene_fail("cannot write", argv[3]);
        return 0;
    }
    if (!strcmp(argv[1], "dump")) {
        if (argc != 3 && argc != 4) return hmdata_usage(&scene_command, "dump takes a file");
        if (!tool_read_file(argv[2], &input)) return scene_fail("cannot read", argv[2]);
        std::string warnings;
        if (!scene_archive_unpack(input.data(), input.size(), &scenes, &error, &warnings))
            return scene_fail(argv[2], error);
        // Warnings do not stop the dump. They arrive as one string, and the loop expects a newline
        // after each: with "a\nb\n" it starts lines at 0 and 2 and ends when at reaches 4. Each
        // line gets its own prefix with the file name.
        for (size_t at = 0, end; at < warnings.size(); at = end + 1) {
            end = warnings.find('\n', at);
            fprintf(stderr, "hmdata scene: %s: warning: %s\n", argv[2],
                    warnings.substr(at, end - at).c_str());
        }
        const std::string text = scene_archive_text(scenes);
        if (argc == 3) {
            fputs(text.c_str(), stdout);
            return 0;
        }
        if (!tool_write_file(argv[3], reinterpret_cast<const uint8_t *>(text.data()), text.size()))
            return scene_fail("cannot write", argv[3]);
        return 0;
    }
    return hmdata_usage(&scene_command, "unknown verb");
}
