// The character code table and the readable form of field message texts: named codes to
// bytes and back, any bytes back to themselves, refusals, and the hmdata command.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "char_code.h"
#include "message_text.h"
#include "support/hmdata_fixture.h"
#include "text_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

// Like pack for the menu script, this reports a failure with its text and carries on, so callers
// compare whatever was encoded.
bytes encode(const std::string &text) {
    bytes out;
    std::string error;
    EXPECT_TRUE(message_text_encode(text, &out, &error)) << text << ": " << error;
    return out;
}

TEST(char_code, printable_ascii_is_its_value_less_32_and_nothing_else_has_a_code) {
    EXPECT_EQ(char_code_of(' '), 0x00);
    EXPECT_EQ(char_code_of('0'), 0x10);
    EXPECT_EQ(char_code_of('A'), 0x21);
    EXPECT_EQ(char_code_of('a'), 0x41);
    EXPECT_EQ(char_code_of('~'), 0x5E);
    // Control characters, delete and characters beyond ASCII all give -1.
    for (uint32_t c : {0x00u, 0x0Au, 0x1Fu, 0x7Fu, 0xE9u, 0x20ACu})
        EXPECT_EQ(char_code_of(c), -1) << c;
    // The table is walked from the code side too: codes below CHAR_CODE_COUNT must lead back to
    // themselves, and the remaining byte values must have no character.
    for (int code = 0; code < 256; code++) {
        const int ch = char_code_char(uint8_t(code));
        if (code < CHAR_CODE_COUNT)
            EXPECT_EQ(char_code_of(uint32_t(ch)), code);
        else
            EXPECT_EQ(ch, -1) << code;
    }
    // The kernel texts' writer reads the same table.
    bytes out;
    std::string error;
    ASSERT_TRUE(text_encode("Az{{", &out, &error)) << error;
    // The doubled brace is the escape for one '{', 0x5B. This writer adds the end byte 0xFF
    // itself, which message_text_encode does not.
    EXPECT_EQ(out, (bytes{0x21, 0x5A, 0x5B, 0xFF}));
}

// Numbered codes add their number to a base byte: {name 8} is 0xEA + 8 = 0xF2, and {colour 7} is
// 0xFE, then 0xD2 + 7 = 0xD9. Wait and var carry two-byte numbers, low byte first, so 300 is 2C
// 01. In the cut codes too few operand bytes are left, so the prefix and its byte stay in hex and
// what follows reads as characters: 0x3C is a backslash.
TEST(message_text, named_codes_give_their_bytes_and_decode_back) {
    const struct {
        const char *text;
        bytes codes;
    } cases[] = {
        {"Hi!", {0x28, 0x49, 0x01}},
        {"{{}", {0x5B, 0x5D}},
        {"a{nl}b{page}", {0x41, 0xE7, 0x42, 0xE8}},
        {"{name 0}{name 8}{party 0}{party 2}", {0xEA, 0xF2, 0xF3, 0xF5}},
        {"{button 0}{button 3}", {0xF6, 0xF9}},
        {"{colour 0}{colour 7}{flash}{rainbow}{fixed}",
         {0xFE, 0xD2, 0xFE, 0xD9, 0xFE, 0xDA, 0xFE, 0xDB, 0xFE, 0xE9}},
        {"{pause}{scrollpage}{num}{hex}{numpad}",
         {0xFE, 0xDC, 0xFE, 0xE0, 0xFE, 0xDE, 0xFE, 0xDF, 0xFE, 0xE1}},
        {"{wait 60}{wait 65535}", {0xFE, 0xDD, 0x3C, 0x00, 0xFE, 0xDD, 0xFF, 0xFF}},
        {"{var 300 15}", {0xFE, 0xE2, 0x2C, 0x01, 0x0F, 0x00}},
        // Bytes of no named code, and the glyph after a page prefix.
        {"{xE0}{xE9}{x7F}{xFF}", {0xE0, 0xE9, 0x7F, 0xFF}},
        {"{xFA}{x41}{xFE}{x10}{xFE}{xE8}", {0xFA, 0x41, 0xFE, 0x10, 0xFE, 0xE8}},
        // Cut codes: the prefix and its byte, then glyphs.
        {"{xFE}", {0xFE}},
        {"a{xFE}{xDD}\\", {0x41, 0xFE, 0xDD, 0x3C}},
        {"{xFE}{xE2}! \"", {0xFE, 0xE2, 0x01, 0x00, 0x02}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encode(c.text), c.codes) << c.text;
        EXPECT_EQ(message_text_decode(c.codes.data(), c.codes.size()), c.text);
    }
    // Other spellings of the same bytes decode to the named form.
    const bytes colour = encode("{xFE}{xD4}{x21}");
    EXPECT_EQ(message_text_decode(colour.data(), colour.size()), "{colour 2}A");
}

TEST(message_text, any_bytes_come_back_through_their_text) {
    // A fixed seed keeps the rounds the same on each run. Lengths go from 0 to 39, so empty input
    // is met as well.
    std::mt19937 random(11);
    for (int round = 0; round < 500; round++) {
        bytes in(random() % 40);
        for (uint8_t &b : in)
            // Mostly control bytes, so that codes meet cut codes and prefixes.
            b = uint8_t(random() % 3 ? 0xD0 + random() % 48 : random() % 256);
        const std::string text = message_text_decode(in.data(), in.size());
        EXPECT_EQ(encode(text), in) << text;
    }
}

// A raw newline is refused because line breaks are written {nl}. The accented letter is two bytes
// in UTF-8 and the error names the first, 0xC3, so input is taken byte by byte. Numbers are
// checked against each code's own range.
TEST(message_text, refuses_what_has_no_code) {
    const struct {
        const char *text, *error;
    } cases[] = {
        {"a\nb", "character 0x0A has no code"},
        {"caf\xC3\xA9", "character 0xC3 has no code"},
        {"{nl", "'{' without '}'"},
        {"{}", "{}: empty escape"},
        {"{newline}", "{newline}: unknown escape"},
        {"{nl 1}", "{nl 1}: takes no number"},
        {"{name 9}", "{name 9}: expected a number 0-8"},
        {"{party}", "{party}: expected a number 0-2"},
        {"{colour -1}", "{colour -1}: expected a number 0-7"},
        {"{wait 65536}", "{wait 65536}: expected {wait FRAMES}"},
        {"{var 1}", "{var 1}: expected {var OFFSET LENGTH}"},
        {"{xG0}", "{xG0}: expected two hex digits"},
    };
    for (const auto &c : cases) {
        bytes out;
        std::string error;
        EXPECT_FALSE(message_text_encode(c.text, &out, &error)) << c.text;
        // Only the start of the message is compared, so it may go on with more detail.
        EXPECT_EQ(error.substr(0, strlen(c.error)), c.error) << c.text;
    }
}

// Both command words go to the fixture, so the run lines below start at the verb.
class hmdata_message : public hmdata_fixture {
  protected:
    hmdata_message() : hmdata_fixture("text message ") {}
};

TEST_F(hmdata_message, packs_and_dumps_a_message_text) {
    // The closing newline belongs to the text file and not to the message: the encoder would
    // refuse it, yet pack takes the file, and the dump ends with a newline again.
    const std::string source = "Hello, {name 0}!{nl}{colour 2}{num}{colour 7} left.{page}\n";
    put("m.txt", source);
    std::string output;
    ASSERT_EQ(run("pack m.txt m.bin", &output), 0) << output;
    const std::string packed = get("m.bin");
    // This must stop the test, as back() on an empty string is undefined.
    ASSERT_FALSE(packed.empty());
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    EXPECT_EQ(uint8_t(packed.back()), 0xFF);
    // "Hello, " fills bytes 0 to 6, so {name 0} stands at 7.
    EXPECT_EQ(uint8_t(packed[7]), 0xEA);
    ASSERT_EQ(run("dump m.bin", &output), 0);
    EXPECT_EQ(output, source);

    put("bad.txt", "{name 12}\n");
    EXPECT_EQ(run("pack bad.txt bad.bin", &output), 1);
    EXPECT_NE(output.find("bad.txt: {name 12}: expected a number 0-8"), std::string::npos)
        << output;
    // With no 0xFF at the end the dump still succeeds, but its output says so.
    put("open.bin", "\x28\x49");
    ASSERT_EQ(run("dump open.bin", &output), 0);
    EXPECT_NE(output.find("has no end byte"), std::string::npos) << output;
    // An unknown verb gives status 2, unlike the 1 for a bad text.
    EXPECT_EQ(run("frob m.txt", &output), 2);
}

} // namespace
