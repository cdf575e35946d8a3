// Packed battle animations made of any bytes: the first byte gives the rotation entries
// (and, with its top bit, reads the rest as an animation pack file instead of one stream).
#include <cstddef>
#include <cstdint>

#include "battle/models/amp.h"
#include "file/file.h"
#include "fuzz_support.h"
#include "polygon/anm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int32_t rotations = data[0] & 0x3F;
    if (data[0] & 0x80) {
        const std::filesystem::path &root = fuzz_root("fuzz_amp_root");
        if (!fuzz_put(root / "IN.A00",
                      std::string_view(reinterpret_cast<const char *>(data + 1), size - 1)))
            return 0;
        file_mode mode;
        file_mode_init(FILE_MODE_READ, &mode);
        anim *anims[8] = {};
        load_anim_pack(data[0] & 0x40, 0, 8, anims, &mode, "/IN.DAT");
        for (anim *a : anims)
            anim_free(a);
        return 0;
    }
    int32_t frames = 0;
    anim_free(decode_amp_anim(&frames, 1, rotations, uint32_t(size - 1), data + 1));
    return 0;
}
