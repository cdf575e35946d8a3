// The readable form of the scripted menu input stream: every code to its bytes and back,
// any bytes back to themselves, the popup text's end rule, refusals, and the hmdata command.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "menu_script_writer.h"
#include "support/hmdata_fixture.h"

namespace {

using bytes = std::vector<uint8_t>;

// A failed pack is reported with its source but does not stop the test: gtest's ASSERT macros need
// a function that returns void, so EXPECT is used and whatever was packed is returned.
bytes pack(const std::string &source) {
    bytes out;
    std::string error;
    EXPECT_TRUE(menu_script_pack(source, &out, &error)) << source << ": " << error;
    return out;
}

std::string dump(const bytes &b) {
    return menu_script_dump(b.data(), b.size());
}

// Operands are two bytes, low byte first: 300 is 0x012C and gives 2C 01. Text characters are
// stored less 32, so 'H' (0x48) becomes 0x28, and 0xFF closes the text. A byte that starts no
// code, such as 0x0E, is kept as .byte. The lines are in the dump's own spelling, so one table
// serves both directions.
TEST(menu_script, each_code_gives_its_bytes_and_dumps_back) {
    const struct {
        const char *line;
        bytes codes;
    } cases[] = {
        {"wait 0", {0x00, 0x00, 0x00}},
        {"wait 300", {0x00, 0x2C, 0x01}},
        {"wait 65535", {0x00, 0xFF, 0xFF}},
        {"nop", {0x01}},
        {"up", {0x02}},
        {"down", {0x03}},
        {"left", {0x04}},
        {"right", {0x05}},
        {"button 0x0010", {0x06}},
        {"cancel", {0x07}},
        {"button 0x0080", {0x08}},
        {"confirm", {0x09}},
        {"button 0x0008", {0x0A}},
        {"button 0x0002", {0x0B}},
        {"button 0x0004", {0x0C}},
        {"button 0x0001", {0x0D}},
        {"text \"Hi\"", {0x10, 0x28, 0x49, 0xFF}},
        {"text \"\"", {0x10, 0xFF}},
        {"text \"a \\\"b\\\" \\\\\"", {0x10, 0x41, 0x00, 0x02, 0x42, 0x02, 0x00, 0x3C, 0xFF}},
        {"end", {0x11}},
        {"position 40, 384", {0x12, 0x28, 0x00, 0x80, 0x01}},
        {".byte 0x0E", {0x0E}},
        {".byte 0x13", {0x13}},
        {".byte 0xFF", {0xFF}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pack(c.line), c.codes) << c.line;
        EXPECT_EQ(dump(c.codes), std::string(c.line) + "\n") << c.line;
    }
    // A button named by its mask is the same code as its name.
    EXPECT_EQ(pack("button 0x1000\nbutton 0x20\nbutton 64"), (bytes{0x02, 0x09, 0x07}));
}

// Packing is looser than dumping: the comma in position may be left out, and indents, carriage
// returns and comments are dropped. A '#' inside quotes is text and must survive.
TEST(menu_script, a_script_with_comments_and_blank_lines_packs_in_order) {
    const bytes b = pack("# a tour\n\nposition 10 20   # corner\n  wait 5\r\ndown\n"
                         "text \"Hi # not a comment\"\nend\n");
    // The last 0x10 opens the text; its characters and end byte are added below.
    bytes want = {0x12, 10, 0, 20, 0, 0x00, 5, 0, 0x03, 0x10};
    for (char c : std::string("Hi # not a comment"))
        want.push_back(uint8_t(c - 32));
    want.insert(want.end(), {0xFF, 0x11});
    EXPECT_EQ(b, want);
    EXPECT_EQ(dump(b), "position 10, 20\nwait 5\ndown\ntext \"Hi # not a comment\"\nend\n");
}

// The popup skips its text to the first end byte that is no operand of 0xFA-0xFE: such an
// operand does not end the text, and a text with no end keeps its bytes together.
TEST(menu_script, popup_texts_end_where_the_popup_stops_skipping) {
    // The first 0xFF is the operand of 0xFA, so the text runs on through 0x22 to the second 0xFF,
    // and 0x11 is then read as a code of its own.
    bytes with_operand = {0x10, 0x21, 0xFA, 0xFF, 0x22, 0xFF, 0x11};
    EXPECT_EQ(dump(with_operand), "text \"A{xFA}{xFF}B\"\nend\n");
    EXPECT_EQ(pack(dump(with_operand)), with_operand);

    // 255 text bytes between the code and its end byte are the most that still dump as a text
    // line.
    bytes longest = {0x10};
    longest.insert(longest.end(), 255, 0x21);
    longest.push_back(0xFF);
    EXPECT_EQ(pack(dump(longest)), longest);
    EXPECT_EQ(dump(longest).rfind("text \"", 0), 0u);

    bytes too_long = longest;
    // One more byte goes in just after the code, making 256. The dump must fall back to .byte,
    // since pack would refuse a text line of that length.
    too_long.insert(too_long.begin() + 1, 0x21);
    std::string text = dump(too_long);
    EXPECT_EQ(text.rfind(".byte 0x10", 0), 0u) << text;
    EXPECT_EQ(pack(text), too_long);

    // No end byte follows, so the rest stays in one .byte line and 0x21 and 0x22 are not read as
    // codes.
    bytes unended = {0x10, 0x21, 0x22};
    EXPECT_EQ(dump(unended), ".byte 0x10, 0x21, 0x22\n");
}

// When a code's operands are cut short, only the code byte becomes .byte and reading resumes at
// the next byte. In the second stream position needs four bytes and has three, so 1 reads as nop;
// then 0 is a wait with one byte left, and 2 reads as up.
TEST(menu_script, truncated_codes_and_any_bytes_dump_back_to_themselves) {
    EXPECT_EQ(dump({0x00, 0x05}), ".byte 0x00\nright\n");
    EXPECT_EQ(dump({0x12, 1, 0, 2}), ".byte 0x12\nnop\n.byte 0x00\nup\n");
    // The fixed seed gives the same streams on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        bytes b(random() % 64);
        // Three bytes in four are drawn from 0 to 19, the range that holds the codes, so that
        // whole and cut codes turn up often; the rest may be any value.
        for (uint8_t &x : b)
            x = uint8_t(random() % 4 ? random() % 20 : random());
        EXPECT_EQ(pack(dump(b)), b) << dump(b);
    }
}

TEST(menu_script, bad_lines_are_refused_with_their_line_number) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"jump", "line 1: unknown code jump"},
        {"nop\nwait", "line 2: wait takes 1 operand"},
        {"wait 65536", "line 1: wait takes a frame count 0-65535"},
        {"wait -1", "line 1: wait takes a frame count 0-65535"},
        {"position 1", "line 1: position takes 2 operands"},
        {"up 3", "line 1: up takes 0 operands"},
        {"button 0x0100", "line 1: button takes one of the twelve button masks, not 0x0100"},
        {".byte 256", "line 1: .byte takes bytes 0-255, not 256"},
        {".byte", "line 1: .byte takes one or more bytes"},
        {"text Hi", "line 1: text takes a quoted text"},
        {"text \"Hi", "line 1: text has no closing quote"},
        {"text \"Hi\" there", "line 1: text has more after its closing quote"},
        {"text \"A{xFF}B\"", "line 1: text holds an end byte before its end"},
        {"text \"{x80\"", nullptr},
    };
    for (const auto &c : cases) {
        bytes out;
        std::string error;
        EXPECT_FALSE(menu_script_pack(c.source, &out, &error)) << c.source;
        // A null message means that only the refusal is checked, not its wording.
        if (c.message) {
            EXPECT_EQ(error, c.message) << c.source;
        }
    }
    // One character over the 255 that a text may hold, the same limit that the dump keeps.
    bytes out;
    std::string error;
    EXPECT_FALSE(menu_script_pack("text \"" + std::string(256, 'A') + "\"", &out, &error));
    EXPECT_EQ(error, "line 1: text is longer than 255 bytes");
}

// The command's name is handed to the fixture here, so the run lines below begin at pack or dump.
class hmdata_menuscript : public hmdata_fixture {
  protected:
    hmdata_menuscript() : hmdata_fixture("menuscript ") {}
};

TEST_F(hmdata_menuscript, packs_and_dumps_a_stream) {
    put("tour.txt", "position 40, 384\ndown\ntext \"Hi\"\nend\n");
    ASSERT_EQ(run("pack tour.txt tour.bin"), 0);
    // The length, 11, is needed because the stream holds a zero as its third byte, where a C
    // string would end.
    EXPECT_EQ(get("tour.bin"), std::string("\x12\x28\x00\x80\x01\x03\x10\x28\x49\xFF\x11", 11));
    std::string out;
    ASSERT_EQ(run("dump tour.bin", &out), 0);
    EXPECT_EQ(out, "position 40, 384\ndown\ntext \"Hi\"\nend\n");

    put("bad.txt", "down\nsideways\n");
    // Exit status 1 stands for bad input or a file that can't be read, and 2, below, for a command
    // line with an argument missing.
    EXPECT_EQ(run("pack bad.txt bad.bin 2>&1", &out), 1);
    EXPECT_NE(out.find("bad.txt: line 2: unknown code sideways"), std::string::npos) << out;
    EXPECT_EQ(run("dump missing.bin 2>&1", &out), 1);
    EXPECT_EQ(run("pack tour.txt 2>&1", &out), 2);
}

} // namespace
