// Model and texture files made of any bytes: the first byte picks the reader (polygon
// file, TIM with its conversion, binary animation, skeleton text); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "file/file.h"
#include "fuzz_support.h"
#include "graphics/dx_tex.h"
#include "host/host_file.h"
#include "polygon/anm.h"
#include "polygon/polygon.h"
#include "polygon/tim.h"

// The data root, reused by every run.
static const char *model_path() {
    static std::string host;
    if (host.empty()) {
        host = (fuzz_root("fuzz_models_root") / "in.bin").string();
    }
    return host.c_str();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    FILE *f = std::fopen(model_path(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    const char *path = "/in.bin";
    switch (data[0] & 3) {
    case 0:
        polygon_free(polygon_read(&mode, 1, path));
        break;
    case 1:
        if (tim_image *tim = tim_read(&mode, path)) {
            tex_data_free(tim_to_tex_data_whole(tim, path));
            tim_free(tim);
        }
        break;
    case 2:
        anim_free(anim_read(&mode, path));
        break;
    default:
        skeleton_free(hrc_read(&mode, nullptr, path));
        break;
    }
    return 0;
}
