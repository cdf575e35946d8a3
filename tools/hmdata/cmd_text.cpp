// hmdata text: one text section, packed from its readable source (one text per line) or
// dumped to it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "text_writer.h"
#include "tool_file.h"

static int run_text(int argc, char **argv);

HMDATA_COMMAND(text_command, "text", "text pack SRC OUT\ntext dump FILE\n", run_text);

static int run_text(int argc, char **argv) {
    int pack = argc == 4 && !strcmp(argv[1], "pack");
    int dump = argc == 3 && !strcmp(argv[1], "dump");
    if (!pack && !dump) return hmdata_usage(&text_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata text: cannot read %s\n", argv[2]);
        return 1;
    }
    if (dump) {
        std::string source;
        if (!text_section_to_source(in.data(), in.size(), &source)) {
            fprintf(stderr, "hmdata text: %s is not a text section laid out text by text\n",
                    argv[2]);
            return 1;
        }
        fwrite(source.data(), 1, source.size(), stdout);
        return 0;
    }
    std::vector<uint8_t> section;
    std::string error;
    if (!text_section_from_source(std::string(in.begin(), in.end()), &section, &error)) {
        fprintf(stderr, "hmdata text: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[3], section.data(), section.size())) {
        fprintf(stderr, "hmdata text: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
