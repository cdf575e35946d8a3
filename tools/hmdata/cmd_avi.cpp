// hmdata avi: an uncompressed test movie of coloured frames, with or without sound.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "avi_writer.h"

// Checks the size, length and rate given on the command line, has a coloured movie built in
// memory, and writes it.
static int run_avi(int argc, char **argv);

HMDATA_COMMAND(avi_command, "avi", "avi colours OUT WIDTH HEIGHT FRAMES [FPS] [silent]\n", run_avi);

static int run_avi(int argc, char **argv) {
    if (argc < 6 || argc > 8 || strcmp(argv[1], "colours"))
        return hmdata_usage(&avi_command, nullptr);
    long width = strtol(argv[3], nullptr, 10), height = strtol(argv[4], nullptr, 10);
    long frames = strtol(argv[5], nullptr, 10), fps = argc > 6 ? strtol(argv[6], nullptr, 10) : 15;
    // "silent" counts only in the place after FPS, so the rate must be given to reach it.
    int sound = !(argc > 7 && !strcmp(argv[7], "silent"));
    // Tested while still long, before the narrowing to 32 bits. A word that is no number reads as
    // 0 and is refused here too.
    if (width < 1 || width > 4096 || height < 1 || height > 4096 || frames < 1 || frames > 100000 ||
        fps < 1 || fps > 240)
        return hmdata_usage(&avi_command, "bad size, frame count or rate");
    avi_movie movie =
        avi_colour_movie(int32_t(width), int32_t(height), int32_t(frames), uint32_t(fps), sound);
    if (!avi_write_file(argv[2], movie)) {
        fprintf(stderr, "hmdata avi: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
