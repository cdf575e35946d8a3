// hmdata event: a field's event section assembled from its text form or disassembled to it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "event_asm.h"
#include "event_writer.h"
#include "tool_file.h"

static int run_event(int argc, char **argv);

HMDATA_COMMAND(event_command, "event", "event asm IN.txt OUT.bin\nevent disasm IN.bin [OUT.txt]\n",
               run_event);

static int run_event(int argc, char **argv) {
    int assemble = argc == 4 && !strcmp(argv[1], "asm");
    int disassemble = (argc == 3 || argc == 4) && !strcmp(argv[1], "disasm");
    if (!assemble && !disassemble) return hmdata_usage(&event_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata event: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string error;
    if (assemble) {
        std::vector<uint8_t> section;
        if (!event_assemble(std::string(in.begin(), in.end()), &section, &error)) {
            fprintf(stderr, "hmdata event: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        if (!tool_write_file(argv[3], section.data(), section.size())) {
            fprintf(stderr, "hmdata event: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    // Another kind of section would read as a map without entities; the version bytes
    // that start every event section tell them apart.
    if (in.size() >= size_t(EVENT_WRITER_HEADER_SIZE) &&
        (in[0] != EVENT_WRITER_DATA_VERSION || in[1] != EVENT_WRITER_PROGRAM_VERSION)) {
        fprintf(stderr,
                "hmdata event: %s is not an event section: it starts %u %u where one starts "
                "%u %u\n",
                argv[2], unsigned(in[0]), unsigned(in[1]), unsigned(EVENT_WRITER_DATA_VERSION),
                unsigned(EVENT_WRITER_PROGRAM_VERSION));
        return 1;
    }
    std::string text;
    if (!event_disassemble(in.data(), in.size(), &text, &error)) {
        fprintf(stderr, "hmdata event: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    // Say so when the text would not give the same bytes back.
    std::vector<uint8_t> again;
    if (!event_assemble(text, &again, &error) || again != in)
        fprintf(stderr,
                "hmdata event: note: %s is not laid out as the assembler lays it out; "
                "its text assembles to other bytes\n",
                argv[2]);
    if (argc == 3) {
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!tool_write_file(argv[3], reinterpret_cast<const uint8_t *>(text.data()), text.size())) {
        fprintf(stderr, "hmdata event: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
