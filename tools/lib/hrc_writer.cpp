// Skeleton text writer.
#include "hrc_writer.h"

#include <cstdio>

std::string hrc_write_text(const std::string &skeleton_name,
                           const std::vector<hrc_writer_bone> &bones) {
    std::string out = ":HEADER_BLOCK 2\n:SKELETON " + skeleton_name + "\n:BONES " +
                      std::to_string(bones.size()) + "\n";
    for (const hrc_writer_bone &b : bones) {
        char length[32];
        // Nine significant digits are enough to read the same float back.
        snprintf(length, sizeof length, "%.9g", double(b.length));
        // Each entry opens with a blank line; a bone without models still writes its count, 0, and
        // no names.
        out += "\n" + b.name + "\n" + b.parent + "\n" + length + "\n" +
               std::to_string(b.models.size());
        for (const std::string &m : b.models)
            out += " " + m;
        out += "\n";
    }
    return out;
}
