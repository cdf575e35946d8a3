// Debug output routing, log files and the DirectX result texts.
#include "graphics/dx_dbg.h"

#include <cstdarg>

#include "graphics/directx.h"
#include "host/host_file.h"
#include "host/host_window.h"
#include "mem/mem.h"

// Sends debug text to a log file, the debugger or both, and turns DirectX result codes into
// readable messages. debug_printf formats and hands over to debug_print, which picks the target
// from the switches in the app_record, and log_file_write does the actual output. A log record is
// created first, used through app->log, and closed last. It works in one of two modes: the stream
// stays open between writes, or the file is opened and closed again for each one. dx_check stands
// apart from the log: it reports a failed call in a message box, using dx_error_text for the
// wording.
static const char SRC[] = "lib/src/graphics/dx_dbg";

// Does nothing without an app record or text. The log switch wins over the debugger switch, and
// log_file_write may still copy logged text to the debugger, so the else keeps the text from going
// there twice.
void debug_print(const char *text) {
    app_record *app = app_get();
    if (!app || !text) return;
    // If logging is on but app->log is null, log_file_write receives null and sends the text to
    // the debugger instead.
    if (app->log_output)
        log_file_write(text, app->log);
    else if (app->debug_output)
        log_file_write(text, nullptr);
}

void debug_printf(const char *format, ...) {
    app_record *app = app_get();
    // With both switches off the function leaves before formatting, so disabled debug calls cost
    // little.
    if (!app || (!app->log_output && !app->debug_output)) return;
    // vsnprintf cuts longer output to 1023 characters plus the terminator. A large dump has to be
    // split over several calls.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed on as plain data, so a percent sign in it is not interpreted
    // again.
    debug_print(text);
}

// Returns 1 for code 0 and otherwise shows a message box and returns 0, so it can be used directly
// as a condition. Every nonzero code counts as a failure here, including S_FALSE, which is 1.
int dx_check(uint32_t code, const char *file, int line) {
    if (code == 0) return 1;
    char text[512];
    // %X prints the code in hex without a 0x prefix, for example "ERROR: 887601C2 Access to this
    // surface ...". A null file name becomes an empty string, and a long path is cut off at the
    // end of the buffer.
    snprintf(text, sizeof text, "ERROR: %X %s in FILE %s LINE %d \n", code, dx_error_text(code),
             file ? file : "", line);
    app_message_box(app_get(), text, "DD ERROR", 0);
    return 0;
}

// Returns a new log record, or null if there is no memory, no path, or the file cannot be opened.
// The caller owns the record and gives it back through log_file_close.
log_file *log_file_create(int reopen, const char *path) {
    auto *log = static_cast<log_file *>(mem_calloc(1, sizeof(log_file), SRC, __LINE__));
    if (!log) return nullptr;
    log->on = 1;
    log->to_debugger = 1;
    log->reopen = reopen;
    // Only the pointer is kept. In reopen mode each write uses it again, so the string must live
    // as long as the log.
    log->path = path;
    // "w+" empties an existing file in both modes, so a log starts fresh. In reopen mode this
    // first open also proves that the path can be written.
    log->stream = path ? host_fopen(path, "w+") : nullptr;
    if (!log->stream) {
        mem_free(log, SRC, __LINE__);
        return nullptr;
    }
    // In reopen mode no stream is held between writes. Clearing the pointer keeps the closed
    // stream from being used again.
    if (reopen) {
        fclose(log->stream);
        log->stream = nullptr;
    }
    return log;
}

log_file *log_file_create_reopen(const char *path) {
    return log_file_create(1, path);
}

// Writes the text as it stands. No line break is added, so messages carry their own.
void log_file_write(const char *text, log_file *log) {
    if (!text) return;
    // A null log means debugger only, and this path does not look at the app's switches. The
    // caller has already made that decision.
    if (!log) {
        host_debugger_output(text);
        return;
    }
    // The on switch governs the file alone. The debugger copy further down does not depend on it.
    if (log->on) {
        // "a+" appends to what log_file_create emptied. If the file cannot be opened this time,
        // its text is dropped without an error and the debugger copy still goes out.
        FILE *stream = log->reopen ? host_fopen(log->path, "a+") : log->stream;
        if (stream) {
            fputs(text, stream);
            // Either branch pushes the text out of the stdio buffer before returning, so lines
            // already written survive a later crash of the program.
            if (log->reopen)
                fclose(stream);
            else
                fflush(stream);
        }
    }
    app_record *app = app_get();
    // The copy needs both the log's own switch and the app's debug_output, so turning off either
    // one silences it.
    if (log->to_debugger && app && app->debug_output) host_debugger_output(text);
}

// Returns 0 only for a null log. The record is freed but app->log is not cleared, so a caller that
// closes the current log must also replace that pointer before the next debug_print.
int log_file_close(log_file *log) {
    if (!log) return 0;
    if (!log->reopen && log->stream) fclose(log->stream);
    mem_free(log, SRC, __LINE__);
    return 1;
}

// Texts of the system and DirectDraw codes where this program has its own wording; the
// other DirectDraw codes report their constant names, the Direct3D codes always do.
const char *dx_error_text(uint32_t code) {
    // Switching on an unsigned value lets the 0x8... constants match without a sign conversion.
    // Each branch returns a string literal, so the result is never null, needs no freeing and
    // stays valid.
    switch (code) {
    // dx_check returns before asking for the text of code 0, so this entry serves direct callers
    // only.
    case 0x00000000:
        return "No error.";
    // This and the next few 0x8000 and 0x8007 values are general COM result codes, which
    // DirectDraw reuses under names of its own.
    case 0x80004001:
        return "Action not supported.";
    case 0x80004005:
        return "Generic failure.";
    // The general COM out-of-memory code and DirectDraw's own one share a text.
    case 0x8007000E:
    case 0x8876017C:
        return "DirectDraw does not have enough memory to perform the operation.";
    case 0x80070057:
        return "One or more of the parameters passed to the function are incorrect.";
    // DirectDraw codes are 0x88760000 plus a decimal number from its headers. 0x88760005 is number
    // 5, and 0x887601C2 further down is 450 (0x1C2).
    case 0x88760005:
        return "DDERR_ALREADYINITIALIZED";
    case 0x8876000A:
        return "DDERR_CANNOTATTACHSURFACE";
    case 0x88760014:
        return "DDERR_CANNOTDETACHSURFACE";
    case 0x88760028:
        return "DDERR_CURRENTLYNOTAVAIL";
    case 0x88760037:
        return "DDERR_EXCEPTION";
    case 0x8876005A:
        return "DDERR_HEIGHTALIGN";
    case 0x8876005F:
        return "DDERR_INCOMPATIBLEPRIMARY";
    case 0x88760064:
        return "DDERR_INVALIDCAPS";
    case 0x8876006E:
        return "DDERR_INVALIDCLIPLIST";
    case 0x88760078:
        return "DDERR_INVALIDMODE";
    case 0x88760082:
        return "DDERR_INVALIDOBJECT";
    case 0x88760091:
        return "DDERR_INVALIDPIXELFORMAT";
    case 0x88760096:
        return "DDERR_INVALIDRECT";
    case 0x887600A0:
        return "DDERR_LOCKEDSURFACES";
    case 0x887600AA:
        return "DDERR_NO3D";
    case 0x887600B4:
        return "Operation could not be carried out because there is no alpha accleration "
               "hardware present or available.";
    case 0x887600CD:
        return "DDERR_NOCLIPLIST";
    case 0x887600D2:
        return "DDERR_NOCOLORCONVHW";
    case 0x887600D4:
        return "DDERR_NOCOOPERATIVELEVELSET";
    case 0x887600D7:
        return "DDERR_NOCOLORKEY";
    case 0x887600DC:
        return "DDERR_NOCOLORKEYHW";
    case 0x887600E1:
        return "DDERR_NOEXCLUSIVEMODE";
    case 0x887600E6:
        return "DDERR_NOFLIPHW";
    case 0x887600F0:
        return "DDERR_NOGDI";
    case 0x887600FA:
        return "DDERR_NOMIRRORHW";
    case 0x887600FF:
        return "DDERR_NOTFOUND";
    case 0x88760104:
        return "DDERR_NOOVERLAYHW";
    case 0x88760118:
        return "DDERR_NORASTEROPHW";
    case 0x88760122:
        return "DDERR_NOROTATIONHW";
    case 0x88760136:
        return "DDERR_NOSTRETCHHW";
    case 0x8876013C:
        return "DDERR_NOT4BITCOLOR";
    case 0x8876013D:
        return "DDERR_NOT4BITCOLORINDEX";
    case 0x88760140:
        return "DDERR_NOT8BITCOLOR";
    case 0x8876014A:
        return "DDERR_NOTEXTUREHW";
    case 0x8876014F:
        return "DDERR_NOVSYNCHW";
    case 0x88760154:
        return "DDERR_NOZBUFFERHW";
    case 0x8876015E:
        return "DDERR_NOZOVERLAYHW";
    case 0x88760168:
        return "DDERR_OUTOFCAPS";
    case 0x8876017E:
        return "DDERR_OVERLAYCANTCLIP";
    case 0x88760180:
        return "Can only have ony color key active at one time for overlays.";
    case 0x88760183:
        return "DDERR_PALETTEBUSY";
    case 0x88760190:
        return "DDERR_COLORKEYNOTSET";
    case 0x8876019A:
        return "DDERR_SURFACEALREADYATTACHED";
    case 0x887601A4:
        return "DDERR_SURFACEALREADYDEPENDENT";
    case 0x887601AE:
        return "DDERR_SURFACEBUSY";
    case 0x887601B8:
        return "DDERR_SURFACEISOBSCURED";
    // This is the lost-surface code. In DirectDraw the surface has to be restored before it can be
    // used again.
    case 0x887601C2:
        return "Access to this surface is being refused because the surface memory is gone.";
    case 0x887601CC:
        return "DDERR_SURFACENOTATTACHED";
    case 0x887601D6:
        return "DDERR_TOOBIGHEIGHT";
    case 0x887601E0:
        return "DDERR_TOOBIGSIZE";
    case 0x887601EA:
        return "DDERR_TOOBIGWIDTH";
    case 0x887601FE:
        return "DDERR_UNSUPPORTEDFORMAT";
    case 0x88760208:
        return "DDERR_UNSUPPORTEDMASK";
    case 0x88760219:
        return "DDERR_VERTICALBLANKINPROGRESS";
    // Reports a blit still in progress, which is a passing state and not a broken surface. A
    // caller that polls should test for it before dx_check, which would show a message box.
    case 0x8876021C:
        return "Informs DirectDraw that the previous Blt which is transfering information to or "
               "from this Surface is incomplete.";
    case 0x88760230:
        return "DDERR_XALIGN";
    case 0x88760231:
        return "DDERR_INVALIDDIRECTDRAWGUID";
    case 0x88760232:
        return "DDERR_DIRECTDRAWALREADYCREATED";
    case 0x88760233:
        return "DDERR_NODIRECTDRAWHW";
    case 0x88760234:
        return "DDERR_PRIMARYSURFACEALREADYEXISTS";
    case 0x88760235:
        return "DDERR_NOEMULATION";
    case 0x88760236:
        return "DDERR_REGIONTOOSMALL";
    case 0x88760237:
        return "DDERR_CLIPPERISUSINGHWND";
    case 0x88760238:
        return "DDERR_NOCLIPPERATTACHED";
    case 0x88760239:
        return "DDERR_NOHWND";
    case 0x8876023A:
        return "DDERR_HWNDSUBCLASSED";
    case 0x8876023B:
        return "DDERR_HWNDALREADYSET";
    case 0x8876023C:
        return "DDERR_NOPALETTEATTACHED";
    case 0x8876023D:
        return "DDERR_NOPALETTEHW";
    case 0x8876023E:
        return "DDERR_BLTFASTCANTCLIP";
    case 0x8876023F:
        return "DDERR_NOBLTHW";
    case 0x88760240:
        return "DDERR_NODDROPSHW";
    case 0x88760241:
        return "DDERR_OVERLAYNOTVISIBLE";
    case 0x88760242:
        return "DDERR_NOOVERLAYDEST";
    case 0x88760243:
        return "DDERR_INVALIDPOSITION";
    case 0x88760244:
        return "DDERR_NOTAOVERLAYSURFACE";
    case 0x88760245:
        return "DDERR_EXCLUSIVEMODEALREADYSET";
    case 0x88760246:
        return "DDERR_NOTFLIPPABLE";
    case 0x88760247:
        return "DDERR_CANTDUPLICATE";
    case 0x88760248:
        return "DDERR_NOTLOCKED";
    case 0x88760249:
        return "DDERR_CANTCREATEDC";
    case 0x8876024A:
        return "DDERR_NODC";
    case 0x8876024B:
        return "DDERR_WRONGMODE";
    case 0x8876024C:
        return "DDERR_IMPLICITLYCREATED";
    case 0x8876024D:
        return "DDERR_NOTPALETTIZED";
    // The Direct3D codes begin here, at number 700 (0x2BC), under the same 0x8876 prefix.
    case 0x887602BC:
        return "D3DERR_BADMAJORVERSION";
    case 0x887602BD:
        return "D3DERR_BADMINORVERSION";
    case 0x887602C6:
        return "D3DERR_EXECUTE_CREATE_FAILED";
    case 0x887602C7:
        return "D3DERR_EXECUTE_DESTROY_FAILED";
    case 0x887602C8:
        return "D3DERR_EXECUTE_LOCK_FAILED";
    case 0x887602C9:
        return "D3DERR_EXECUTE_UNLOCK_FAILED";
    case 0x887602CA:
        return "D3DERR_EXECUTE_LOCKED";
    case 0x887602CB:
        return "D3DERR_EXECUTE_NOT_LOCKED";
    case 0x887602CC:
        return "D3DERR_EXECUTE_FAILED";
    case 0x887602CD:
        return "D3DERR_EXECUTE_CLIPPED_FAILED";
    case 0x887602D0:
        return "D3DERR_TEXTURE_NO_SUPPORT";
    case 0x887602D1:
        return "D3DERR_TEXTURE_CREATE_FAILED";
    case 0x887602D2:
        return "D3DERR_TEXTURE_DESTROY_FAILED";
    case 0x887602D3:
        return "D3DERR_TEXTURE_LOCK_FAILED";
    case 0x887602D4:
        return "D3DERR_TEXTURE_UNLOCK_FAILED";
    case 0x887602D5:
        return "D3DERR_TEXTURE_LOAD_FAILED";
    case 0x887602D7:
        return "D3DERR_TEXTURE_LOCKED";
    case 0x887602D8:
        return "D3DERR_TEXTURE_NOT_LOCKED";
    case 0x887602DA:
        return "D3DERR_MATRIX_CREATE_FAILED";
    case 0x887602DB:
        return "D3DERR_MATRIX_DESTROY_FAILED";
    case 0x887602DC:
        return "D3DERR_MATRIX_SETDATA_FAILED";
    case 0x887602DE:
        return "D3DERR_SETVIEWPORTDATA_FAILED";
    case 0x887602E4:
        return "D3DERR_MATERIAL_CREATE_FAILED";
    case 0x887602E5:
        return "D3DERR_MATERIAL_DESTROY_FAILED";
    case 0x887602E6:
        return "D3DERR_MATERIAL_SETDATA_FAILED";
    case 0x887602EE:
        return "D3DERR_LIGHT_SET_FAILED";
    // Any code not listed ends here, nonzero success codes included. The hex value that dx_check
    // prints is then the only clue to the cause.
    default:
        return "Unrecognized error value.";
    }
}
