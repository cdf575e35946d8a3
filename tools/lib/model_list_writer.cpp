// Model list writer.
#include "model_list_writer.h"

std::string model_list_write_text(const std::vector<model_list_writer_entry> &entries) {
    // Words are parted by single blanks without quoting, so an empty word or one holding a blank
    // would shift the columns.
    std::string out;
    for (const model_list_writer_entry &e : entries)
        out += e.skeleton + " " + e.model_folder + " " + e.anim_folder + " " + e.extension + " " +
               std::to_string(e.fps) + "\n";
    return out;
}
