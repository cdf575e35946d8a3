// hmdata text: one text section, packed from its readable source (one text per line) or
// dumped to it; and one field message text, packed from its readable form (message_text.h)
// or dumped to it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "message_text.h"
#include "text_writer.h"
#include "tool_file.h"

// Handles two kinds of text: a section holding many texts, and a single field message. The word
// "message" is tested first and sends the rest to run_message; otherwise the verb applies to a
// section. In both cases the input is read whole, the conversion works in memory, and packed bytes
// are written after it succeeds. Dumps go to standard output and notes to standard error.
static int run_text(int argc, char **argv);

HMDATA_COMMAND(text_command, "text",
               "text pack SRC OUT\ntext dump FILE\ntext message pack SRC OUT\n"
               "text message dump FILE\n",
               run_text);

// A message text: the whole source file (its last line end dropped) to bytes ended by 0xFF,
// and back.
static int run_message(int pack, const char *in_path, const char *out_path) {
    std::vector<uint8_t> in;
    if (!tool_read_file(in_path, &in)) {
        fprintf(stderr, "hmdata text: cannot read %s\n", in_path);
        return 1;
    }
    if (!pack) {
        // Finds the first 0xFF, which ends the message. For the bytes 41 42 FF 00, end is 2 and
        // one byte follows it. A missing end byte or trailing bytes bring a note, but the dump
        // still goes on.
        size_t end = 0;
        while (end < in.size() && in[end] != 0xFF)
            end++;
        if (end == in.size())
            fprintf(stderr, "hmdata text: note: %s has no end byte 0xFF\n", in_path);
        else if (end + 1 < in.size())
            fprintf(stderr, "hmdata text: note: %s has %zu bytes after its end byte\n", in_path,
                    in.size() - end - 1);
        // The end byte is left out of the decoded range. The added newline is the one that packing
        // removes again.
        std::string text = message_text_decode(in.data(), end) + "\n";
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::string source(in.begin(), in.end());
    // The newline goes before the carriage return, since a Windows line end has them in the
    // opposite order: "abc\r\n" becomes "abc". One line end is removed at most, so "abc\n\n" keeps
    // a newline as part of the message.
    if (!source.empty() && source.back() == '\n') source.pop_back();
    if (!source.empty() && source.back() == '\r') source.pop_back();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!message_text_encode(source, &bytes, &error)) {
        fprintf(stderr, "hmdata text: %s: %s\n", in_path, error.c_str());
        return 1;
    }
    // The end byte is added here, after encoding, so the source does not have to spell it out.
    bytes.push_back(0xFF);
    if (!tool_write_file(out_path, bytes.data(), bytes.size())) {
        fprintf(stderr, "hmdata text: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

static int run_text(int argc, char **argv) {
    if (argc >= 2 && !strcmp(argv[1], "message")) {
        // The counts are one higher than for a section because "message" takes argv[1] and moves
        // the verb to argv[2].
        int pack = argc == 5 && !strcmp(argv[2], "pack");
        int dump = argc == 4 && !strcmp(argv[2], "dump");
        if (!pack && !dump) return hmdata_usage(&text_command, nullptr);
        // A dump has no output path, and run_message returns from its dump branch before it would
        // use the null pointer.
        return run_message(pack, argv[3], pack ? argv[4] : nullptr);
    }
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
        // A section can be refused here even though the file was read: the source form has one
        // text per line, so it needs the texts laid out one after another.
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
