// hmdata anm: binary animation files: built from animation text, dumped as text, and
// skeleton text checked by reading it as the engine does.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "anim_writer.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "tool_file.h"

// Converts animation text to the binary form, prints a binary animation as text, or prints the
// bones of a skeleton. Conversion and the skeleton check go through readers that take paths from
// tool_engine_path, while the dump reads its file into memory by the path as typed. Convert mode
// is switched on before the conversion starts.
static int run_anm(int argc, char **argv);

HMDATA_COMMAND(anm_command, "anm", "anm convert TEXT OUT.A\nanm dump FILE.A\nanm hrc FILE\n",
               run_anm);

static int run_anm(int argc, char **argv) {
    // The three flags exclude one another, as each wants a different action word.
    int convert = argc == 4 && !strcmp(argv[1], "convert");
    int dump = argc == 3 && !strcmp(argv[1], "dump");
    int hrc = argc == 3 && !strcmp(argv[1], "hrc");
    if (!convert && !dump && !hrc) return hmdata_usage(&anm_command, nullptr);
    if (convert) {
        std::string in = tool_engine_path(argv[2]);
        std::string out = tool_engine_path(argv[3]);
        rsd_set_convert_mode(1);
        if (!anim_convert_text(in.c_str(), out.c_str())) {
            fprintf(stderr, "hmdata anm: cannot convert %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (hrc) {
        std::string in = tool_engine_path(argv[2]);
        // The skeleton is released by this command. The bone names are printed straight from it,
        // so skeleton_free comes after the loop.
        skeleton *s = hrc_read_file(nullptr, in.c_str());
        if (!s) {
            fprintf(stderr, "hmdata anm: %s is not a skeleton file\n", argv[2]);
            return 1;
        }
        for (int32_t i = 0; i < s->bone_count; i++)
            printf("bone %d %s parent %d length %g models %d\n", i, s->bones[i].name,
                   s->bones[i].parent, double(s->bones[i].length), s->bones[i].model_count);
        skeleton_free(s);
        return 0;
    }
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata anm: cannot read %s\n", argv[2]);
        return 1;
    }
    anim_writer_binary a;
    if (!anim_read_binary(in.data(), in.size(), &a)) {
        fprintf(stderr, "hmdata anm: %s is not an animation file\n", argv[2]);
        return 1;
    }
    std::string text = anim_dump_binary(a);
    // Written by length, with nothing added, so the output is exactly the dumped text.
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
