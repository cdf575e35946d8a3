// Sound and multimedia result texts and their checkers.
#include "sound/snd_err.h"

#include <cstdio>

#include "dbg/dbg.h"
#include "host/host_window.h"

namespace {

// Turns result codes of DirectSound, the Windows multimedia calls and the SoundFont manager into
// English texts, and reports failed results. DirectSound and multimedia codes are found by
// searching a table of codes and texts; SoundFont codes come in groups of a hundred, so the
// remainder indexes an array. The two checkers take 0 as success; for other values they write the
// text with the caller's file and line and return 0. Texts are constants, except for SoundFont
// codes without an entry, which are formatted into one shared buffer.
struct result_text {
    uint32_t result;
    const char *text;
};

// There is no entry for 0, so snd_ds_error_text(0) gives the unrecognized text; snd_ds_check
// returns before it would look 0 up.
const result_text ds_texts[] = {
    {0x80004001u, "The function called is not supported at this time."},
    {0x80004002u, "The requested COM interface is not available."},
    {0x80004005u, "An undetermined error occurred inside the DirectSound subsystem."},
    {0x80040110u, "The object does not support aggregation."},
    {0x8007000Eu, "The DirectSound subsystem could not allocate sufficient memory to complete "
                  "the caller's request."},
    {0x80070057u, "An invalid parameter was passed to the returning function."},
    {0x8878000Au, "The request failed because resources, such as a priority level, were "
                  "already in use by another caller."},
    {0x8878001Eu, "The control (volume, pan, and so forth) requested by the caller is not "
                  "available."},
    {0x88780032u, "This function is not valid for the current state of this object."},
    {0x88780046u, "The caller does not have the priority level required for the function to "
                  "succeed."},
    {0x88780064u, "The specified wave format is not supported."},
    {0x88780078u, "No sound driver is available for use."},
    {0x88780082u, "The object is already initialized."},
    {0x88780096u, "The buffer memory has been lost and must be restored."},
    {0x887800A0u, "Another application has a higher priority level, preventing this call "
                  "from succeeding"},
    {0x887800AAu, "The IDirectSound::Initialize method has not been called or has not been "
                  "called successfully before other methods were called."},
};

// Unlike the DirectSound table this one lists 0. It has gaps, such as 21 to 64, so a result cannot
// serve as an index.
const result_text mm_texts[] = {
    {0, "No error."},
    {1, "unspecified error"},
    {2, "The specified device identifier is out of range."},
    {3, "driver failed enable"},
    {4, "The specified resource is already allocated."},
    {5, "The specified handle is invalid."},
    {6, "no device driver present"},
    {7, "The system is unable to allocate resources."},
    {8, "The function is not supported."},
    {9, "error value out of range"},
    {10, "At least one flag is invalid."},
    {11, "At least one parameter is invalid."},
    {12, "handle being used simultaneously on another thread (eg callback)"},
    {13, "specified alias not found"},
    {14, "bad registry database"},
    {15, "registry key not found"},
    {16, "registry read error"},
    {17, "registry write error"},
    {18, "registry delete error"},
    {19, "registry value not found"},
    {20, "driver does not call DriverCallback"},
    {65, "The buffer pointed to by lpMidiOutHdr is still in the queue."},
    {68, "No MIDI port was found. This error occurs only when the mapper is opened."},
    {512, "The requested operation cannot be performed."},
    {513, "The conversion stream cannot be closed because an asynchronous conversion is "
          "still in progress."},
    {514, "The stream header specified in pash is currently not prepared by the "
          "acmStreamPrepareHeader function."},
};

const char UNRECOGNIZED[] = "Unrecognized error value.";

// SoundFont manager texts by the code's remainder modulo 100, one table per group.
const char sf_invalid_texts[][60] = {
    "Unknown Invalid Error",
    "Unknown",
    "Invalid User ID",
    "Unknown",
    "Unknown",
    "Invalid Synthesizer Emulation Index",
    "Invalid Bank Index",
    "File not found",
    "Bad file format",
    "Invalid preset index",
    "Invalid message",
    "Access denied",
    "Invalid version",
    "Invalid SoundFont device",
    "Feature not supported by SoundFont device",
    "Wrong sound ROM",
    "Synthesizer does not support static memory",
};
// Entry 0 is also the text for codes of the group past the last entry. The limit 205 in
// snd_sf_error_text must follow the array's length: a new entry is not reached until it is raised.
const char sf_contention_texts[][60] = {
    "Unknown Contention Error", "Manager DLL is busy",        "MIDI Output Driver is busy",
    "Insufficient resources",   "Insufficient system memory", "Insufficient sound memory",
};
const char sf_misc_texts[][60] = {
    "Unknown",
    "Error loading the SoundFont Master Manager",
    "Error receiving the SF Master Manager entry point",
    "No SoundFont Compatible Device with the given index.",
    "This version of the SFMan API is not supported.",
};

// A table row holds at most 59 characters and the largest code adds 13, as in " (4294967295)", so
// 73 bytes with the terminator are enough.
char sf_buffer[128];

// Returns the first match, so the tables need no sorting, but a repeated code would hide its later
// entry. A miss gives a text and not null, which lets the checkers pass the result straight to %s.
const char *lookup(const result_text *table, int count, uint32_t result) {
    for (int i = 0; i < count; i++)
        if (table[i].result == result) return table[i].text;
    return UNRECOGNIZED;
}

const char *sf_with_code(const char *text, uint32_t code) {
    snprintf(sf_buffer, sizeof sf_buffer, "%s (%u)", text, code);
    return sf_buffer;
}

} // namespace

const char *snd_ds_error_text(uint32_t result) {
    return lookup(ds_texts, int(sizeof ds_texts / sizeof ds_texts[0]), result);
}

const char *snd_mm_error_text(uint32_t result) {
    return lookup(mm_texts, int(sizeof mm_texts / sizeof mm_texts[0]), result);
}

int snd_ds_check(uint32_t result, const char *file, int line) {
    if (result == 0) return 1;
    // The data being read or played when the device refused it names the fault.
    const char *data = debug_data_file_read();
    char text[512];
    // Without a data file name both inserts are empty; with the name x the line reads DIRECT SOUND
    // ERROR WITH x. A long name is cut to fit the buffer.
    snprintf(text, sizeof text, "DIRECT SOUND ERROR%s%s\n", data ? " WITH " : "", data ? data : "");
    host_debugger_output(text);
    snprintf(text, sizeof text, "   ERROR: %s in FILE %s LINE %d \n", snd_ds_error_text(result),
             file ? file : "", line);
    host_debugger_output(text);
    snprintf(text, sizeof text, "DIRECT SOUND ERROR: %s\n", snd_ds_error_text(result));
    debug_refusal(nullptr, text);
    return 0;
}

int snd_mm_check(uint32_t result, const char *file, int line) {
    if (result == 0) return 1;
    char text[512];
    // A null file prints as nothing, since null for %s is undefined.
    snprintf(text, sizeof text, "MULTIMEDIA ERROR: %s in FILE %s LINE %d \n",
             snd_mm_error_text(result), file ? file : "", line);
    debug_print(text);
    return 0;
}

const char *snd_sf_error_text(int32_t code) {
    // The code is taken unsigned, so negative codes fall outside every group.
    uint32_t c = uint32_t(code);
    // Division drops the last two digits: 107 gives group 100 and index 7, "File not found". -1
    // becomes 4294967295, in group 4294967200, and reaches the default case.
    uint32_t group = c / 100 * 100;
    uint32_t index = c % 100;
    switch (group) {
    case 0:
        return "Success";
    case 100:
        // The array has 17 entries, so 116 reads the last one, index 16, while 117 gives "Unknown
        // Invalid Error (117)".
        return c <= 116 ? sf_invalid_texts[index] : sf_with_code(sf_invalid_texts[0], c);
    case 200:
        return c <= 205 ? sf_contention_texts[index] : sf_with_code(sf_contention_texts[0], c);
    case 400:
        return c <= 404 ? sf_misc_texts[index] : sf_with_code(sf_misc_texts[0], c);
    default:
        return sf_with_code("Unknown Misc Error", c);
    }
}

int snd_sf_succeeded(int32_t code) {
    // Signed division truncates toward zero: 99 and -99 both give 0, while 100 gives 1 and -100
    // gives -1.
    return code / 100 == 0;
}
