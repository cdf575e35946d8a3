// Sound result texts and the DirectSound, multimedia and SoundFont checkers.
#include "sound/snd_err.h"

#include <gtest/gtest.h>

#include <string>

#include "dbg/dbg.h"
#include "host/host_window.h"
#include "support/capture.h"

namespace {

// Code 0 gives result 1 and prints nothing. A failure gives result 0 and prints two lines, a
// heading and then the text with the caller's file and line.
TEST(snd_err, direct_sound_checker) {
    std::string text;
    text = capture_debug([] { EXPECT_EQ(snd_ds_check(0, "lib/src/sound/dx_snd", 12), 1); });
    EXPECT_EQ(text, "");

    // A success code above 0 still counts as a failure.
    text = capture_debug([] { EXPECT_EQ(snd_ds_check(1, "lib/src/sound/dx_snd", 40), 0); });
    EXPECT_EQ(text, "DIRECT SOUND ERROR\n"
                    "   ERROR: Unrecognized error value. in FILE lib/src/sound/dx_snd LINE 40 \n");

    // The result is ignored here because this case is about the text: a known code gets its own
    // sentence in place of the fallback that code 1 gets above.
    text = capture_debug([] { snd_ds_check(0x88780096u, "f", 7); });
    EXPECT_EQ(text, "DIRECT SOUND ERROR\n"
                    "   ERROR: The buffer memory has been lost and must be restored. in FILE f "
                    "LINE 7 \n");
}

// A failure while an effect is read or played names it: in the debug lines where a
// debugger takes them, else once on standard error.
TEST(snd_err, direct_sound_failure_names_the_data) {
    // Builds a callable that fails once while a data_file_reading object is alive. The checker
    // takes the name from that object and not from an argument, so the object must still be in
    // scope when snd_ds_check runs.
    auto check = [](const char *name) {
        return [name] {
            data_file_reading reading(name);
            snd_ds_check(0x80070057u, "f", 9);
        };
    };
    EXPECT_EQ(capture_debug(check("sound/audio.dat effect 3")),
              "DIRECT SOUND ERROR WITH sound/audio.dat effect 3\n"
              "   ERROR: An invalid parameter was passed to the returning function. in FILE f "
              "LINE 9 \n");
    // Without a debugger the failure is told in one line that begins with the data's name and
    // leaves out file and line.
    host_set_debugger_attached(0);
    const std::string notice = "sound/audio.dat effect 4: DIRECT SOUND ERROR: An invalid "
                               "parameter was passed to the returning function.\n";
    EXPECT_EQ(capture_debug(check("sound/audio.dat effect 4")), notice);
    // The same name with the same failure a second time prints nothing, so an effect that keeps
    // failing does not repeat its message.
    EXPECT_EQ(capture_debug(check("sound/audio.dat effect 4")), "");
    host_set_debugger_attached(1); // as every test program runs
}

// The text lookup has no notion of success: 0 is just a code without a text here, although
// snd_ds_check takes 0 as success before it needs a text.
TEST(snd_err, direct_sound_texts) {
    EXPECT_STREQ(snd_ds_error_text(0x80070057u),
                 "An invalid parameter was passed to the returning function.");
    EXPECT_STREQ(snd_ds_error_text(0x887800A0u), "Another application has a higher priority "
                                                 "level, preventing this call from succeeding");
    EXPECT_STREQ(snd_ds_error_text(0x887800AAu),
                 "The IDirectSound::Initialize method has not been called or has not been called "
                 "successfully before other methods were called.");
    EXPECT_STREQ(snd_ds_error_text(0x8007000Eu),
                 "The DirectSound subsystem could not allocate sufficient memory to complete the "
                 "caller's request.");
    EXPECT_STREQ(snd_ds_error_text(0), "Unrecognized error value.");
}

// Works like the DirectSound checker, but heading, text, file and line share one line of output.
TEST(snd_err, multimedia_checker) {
    host_set_debugger_attached(1); // the lines are debugger-bound
    std::string text;
    text = capture_debug([] { EXPECT_EQ(snd_mm_check(0, "lib/src/sound/midi", 3), 1); });
    EXPECT_EQ(text, "");
    text = capture_debug([] { EXPECT_EQ(snd_mm_check(11, "lib/src/sound/midi", 88), 0); });
    EXPECT_EQ(text, "MULTIMEDIA ERROR: At least one parameter is invalid. in FILE "
                    "lib/src/sound/midi LINE 88 \n");
    text = capture_debug([] { snd_mm_check(1000, "a", 1); });
    EXPECT_EQ(text, "MULTIMEDIA ERROR: Unrecognized error value. in FILE a LINE 1 \n");

    // Unlike the DirectSound lookup, 0 has a text of its own. The codes come in separate ranges:
    // 20 is still known and 21 falls in a gap, while 68 belongs to the MIDI errors that start at
    // 64 and 514 to the ACM errors that start at 512.
    EXPECT_STREQ(snd_mm_error_text(0), "No error.");
    EXPECT_STREQ(snd_mm_error_text(20), "driver does not call DriverCallback");
    EXPECT_STREQ(snd_mm_error_text(21), "Unrecognized error value.");
    EXPECT_STREQ(snd_mm_error_text(68),
                 "No MIDI port was found. This error occurs only when the mapper is opened.");
    EXPECT_STREQ(snd_mm_error_text(514), "The stream header specified in pash is currently not "
                                         "prepared by the acmStreamPrepareHeader function.");
}

// Codes go by hundreds. A code without its own text gets the fallback of its group with the number
// appended, so 117 reads "Unknown Invalid Error (117)" and 405 reads "Unknown (405)". The number
// is printed unsigned, which turns -5 into 4294967291, that is 2^32 - 5.
TEST(snd_err, soundfont_texts) {
    struct {
        int32_t code;
        const char *text;
    } cases[] = {
        {0, "Success"},
        {99, "Success"},
        {100, "Unknown Invalid Error"},
        {104, "Unknown"},
        {107, "File not found"},
        {116, "Synthesizer does not support static memory"},
        {117, "Unknown Invalid Error (117)"},
        {200, "Unknown Contention Error"},
        {205, "Insufficient sound memory"},
        {206, "Unknown Contention Error (206)"},
        {300, "Unknown Misc Error (300)"},
        {403, "No SoundFont Compatible Device with the given index."},
        {404, "This version of the SFMan API is not supported."},
        {405, "Unknown (405)"},
        {900, "Unknown Misc Error (900)"},
        {-5, "Unknown Misc Error (4294967291)"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(snd_sf_error_text(c.code), c.text) << c.code;

    // The appended texts share one buffer.
    const char *first = snd_sf_error_text(117);
    // This call overwrites what first points to, so a caller must use or copy an appended text
    // before asking for the next one.
    snd_sf_error_text(300);
    EXPECT_STREQ(first, "Unknown Misc Error (300)");

    // Success covers -99 to 99, as if the code were divided by 100 with the fraction cut off and
    // compared with 0. The text lookup differs for negative codes: -5 has an error text above.
    EXPECT_EQ(snd_sf_succeeded(0), 1);
    EXPECT_EQ(snd_sf_succeeded(99), 1);
    EXPECT_EQ(snd_sf_succeeded(-99), 1);
    EXPECT_EQ(snd_sf_succeeded(100), 0);
    EXPECT_EQ(snd_sf_succeeded(-100), 0);
}

} // namespace
