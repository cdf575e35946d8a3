// hmdata modellist: a field's model list (section 2, or the loose form with -loose)
// packed from its text and dumped back to it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "field_model_list_writer.h"
#include "tool_file.h"

// Turns a model list's text into section bytes and section bytes back into text, with
// field_model_list_input as the form between the two. Pack parses the text and writes the bytes;
// dump reads the bytes, builds them again in memory to compare sizes, and then prints or saves the
// text. The loose flag travels from the command line into each binary read and write, so both
// halves of a dump use the same layout.
static int run_model_list(int argc, char **argv);

HMDATA_COMMAND(model_list_command, "modellist",
               "modellist pack [-loose] TEXT OUT   (lines \"list RESERVED VALUE\",\n"
               "    \"model NAME VALUE SKELETON SCALE\", then three \"light R G B X Y Z\",\n"
               "    \"ambient R G B\" and \"anim NAME SPEED_FACTOR\" lines for it)\n"
               "modellist dump [-loose] SECTION [TEXT]   (to standard output without TEXT)\n",
               run_model_list);

namespace {

// Returns 1, the failing exit status, so a caller can report and leave in one statement. The colon
// is dropped when detail is empty.
int fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata modellist: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

int pack(int argc, char **argv, int loose) {
    if (argc != 3) return hmdata_usage(&model_list_command, "pack takes a text and an output");
    std::vector<uint8_t> bytes;
    if (!tool_read_file(argv[1], &bytes)) return fail("cannot read", argv[1]);
    field_model_list_input in;
    std::string error;
    if (!field_model_list_parse_text(std::string(bytes.begin(), bytes.end()), &in, &error))
        return fail(argv[1], error);
    std::vector<uint8_t> out;
    if (!field_model_list_write(in, loose, &out, &error)) return fail("cannot pack", error);
    if (!tool_write_file(argv[2], out.data(), out.size())) return fail("cannot write", argv[2]);
    return 0;
}

int dump(int argc, char **argv, int loose) {
    if (argc != 2 && argc != 3) return hmdata_usage(&model_list_command, "dump takes a section");
    std::vector<uint8_t> bytes;
    if (!tool_read_file(argv[1], &bytes)) return fail("cannot read", argv[1]);
    field_model_list_input in;
    std::string error;
    if (!field_model_list_read(bytes.data(), bytes.size(), loose, &in, &error))
        return fail(argv[1], error);
    // The parsed list is packed again just for its size: a nonzero status from the comparison with
    // the file's size ends the dump before any text is written.
    std::vector<uint8_t> again;
    if (!field_model_list_write(in, loose, &again, &error)) return fail(argv[1], error);
    if (int status = hmdata_refuse_size(&model_list_command, argv[1], "model list section",
                                        bytes.size(), again.size()))
        return status;
    const std::string text = field_model_list_text(in);
    if (argc == 2) {
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (!tool_write_file(argv[2], reinterpret_cast<const uint8_t *>(text.data()), text.size()))
        return fail("cannot write", argv[2]);
    return 0;
}

} // namespace

static int run_model_list(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&model_list_command, "no operation");
    const char *op = argv[1];
    int loose = argc > 2 && !strcmp(argv[2], "-loose");
    // Skips the words already read, so the operation finds its first path in argv[1]. For
    // "modellist pack -loose a b", argc is 5 and loose is 1, which passes on 3 arguments from argv
    // + 2; without the flag, 4 becomes 3 from argv + 1.
    if (!strcmp(op, "pack")) return pack(argc - 1 - loose, argv + 1 + loose, loose);
    if (!strcmp(op, "dump")) return dump(argc - 1 - loose, argv + 1 + loose, loose);
    return hmdata_usage(&model_list_command, "unknown operation");
}
