// The movie player on the host's multimedia stream: opening a movie with its surface,
// sample and (on a secondary 3-D display) its textures, playing, drawing each frame,
// stopping and releasing; the surface log and the movie sound objects.
#include "movie/movie.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/g_drv.h"
#include "host/host_movie.h"
#include "host/host_rand.h"
#include "host/host_result.h"
#include "host/host_sound.h"

// Plays one movie at a time through a single static player record that the functions here share.
// movie_open builds the stream, an off-screen surface that receives the decoded frames and, on the
// texture path, the textures; AMStart then sets the stream running and waits for the first frame.
// After that, each movie_update collects a finished frame, shows it by blit or as two textured
// quads, and requests the next. movie_stop halts the stream but keeps its resources, while
// movie_close also releases them. The sound objects have their own create and release pair, which
// opening and closing a movie leaves alone.
static const char SRC[] = "lib/src/movie/movie";

static const int32_t SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
// Counts the terminating zero, so the longest path movie_open accepts is 259 characters.
static const int32_t PATH_LIMIT = 260;
// Rows of the movie the two quads show (224 of the textures' 256).
static const int32_t TEXTURE_ROWS = 224;
// Bytes of a movie row that go to each texture: at 2 bytes per pixel, 512 bytes fill the 256
// texels of the first and 128 bytes the 64 texels of the second, together a 320-pixel row.
static const int32_t STS1_BYTES = 512, STS2_BYTES = 128;

// Static, so it starts zeroed and the release_all at the head of the first movie_open finds no
// surfaces to release.
static movie_player g_player;
static movie_log_sink g_sink;

// Tests only the top bit, which marks failure in an HRESULT. Nonzero success codes such as
// HOST_MS_S_NOUPDATE therefore pass, whereas a plain `if (r)` would take them for errors.
static bool failed(uint32_t r) {
    return (r & 0x80000000u) != 0;
}

// A null sink turns logging off; movie_log then returns before formatting anything.
void movie_set_log_sink(movie_log_sink sink) {
    g_sink = sink;
}

// Text beyond 319 characters is cut by vsnprintf. The sink gets a pointer to a stack buffer, so it
// must copy whatever it wants to keep after returning.
void movie_log(const char *format, ...) {
    if (!g_sink) return;
    char text[320];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_sink(text);
}

// Hands out the live record, not a snapshot: its contents change with later calls, and its surface
// pointers become null once the movie is released.
const movie_player *movie_get_player(void) {
    return &g_player;
}

void movie_startup(void) {}

void movie_cleanup(void) {}

// Overwrites the pointers without releasing what they refer to, so release_all has to run first if
// a movie may be open. The loop flag and the sound objects are left as they are.
void movie_init(void) {
    movie_player &p = g_player;
    p.stream = nullptr;
    p.surface = nullptr;
    p.has_sample = 0;
    p.has_video_stream = p.has_media_stream = p.has_filter_graph = p.has_seeking = 0;
    p.sts1 = p.sts2 = p.vts1 = p.vts2 = nullptr;
    p.st1 = p.st2 = p.vt1 = p.vt2 = nullptr;
    p.th1 = p.th2 = 0;
    p.stretch = p.playing = p.ended = p.open = p.new_frame = 0;
    p.movie = p.target = movie_rect{};
    app_record *app = app_get();
    p.device = app ? app->d3d_device : nullptr;
    // Decides for the whole life of the movie how frames are shown: set, movie_open creates the
    // textures and movie_update draws quads; clear, frames are blitted. Without an app record it
    // stays clear.
    p.texture_path = app && app->primary_device == 0;
    if (p.texture_path) movie_log("Using 3Dfx...\n");
}

// Fills in the movie's own rectangle and a centred target on the 640x480 screen. Unstretched, a
// 320x240 movie gets the target (160, 120, 480, 360).
void movie_set_rects(uint32_t width, uint32_t height, int32_t stretch, movie_player *player) {
    int32_t w = int32_t(width), h = int32_t(height);
    player->movie = movie_rect{0, 0, w, h};
    player->stretch = stretch;
    if (stretch) {
        // Doubles until one side reaches the screen, then takes back one doubling if either side
        // went past it, so the scale stays a power of two. 320x200 becomes 640x400 with top 40;
        // 400x300 reaches 800x600, falls back to 400x300 and is placed at (120, 90).
        while (w < SCREEN_WIDTH && h < SCREEN_HEIGHT) {
            w *= 2;
            h *= 2;
        }
        if (w > SCREEN_WIDTH || h > SCREEN_HEIGHT) {
            w /= 2;
            h /= 2;
        }
    }
    player->target.left = (SCREEN_WIDTH - w) / 2;
    player->target.right = player->target.left + w;
    player->target.top = (SCREEN_HEIGHT - h) / 2;
    player->target.bottom = player->target.top + h;
}

// Nulls the caller's pointer after the release, so that a repeated release_all does not release
// the same surface twice.
static void release_surface(host_surface **surface) {
    if (*surface) host_release(*surface);
    *surface = nullptr;
}

// Releases whatever the player holds (the sound objects stay).
static void release_all(void) {
    movie_player &p = g_player;
    host_surface **textures[] = {&p.st1,  &p.st2,  &p.vt1,  &p.vt2,
                                 &p.sts1, &p.sts2, &p.vts1, &p.vts2};
    for (host_surface **t : textures)
        release_surface(t);
    p.th1 = p.th2 = 0;
    p.has_filter_graph = p.has_seeking = p.has_sample = 0;
    release_surface(&p.surface);
    host_mmstream_release(p.stream);
    p.stream = nullptr;
    p.has_video_stream = p.has_media_stream = 0;
    p.open = p.playing = p.ended = p.new_frame = 0;
}

// Common failure exit of movie_open: drops whatever was created so far and returns the 0 that the
// caller passes on.
static int open_failed(void) {
    release_all();
    return 0;
}

// The height is fixed at 256 rows; only the width, the memory type and the pixel format vary.
static uint32_t create_texture(host_ddraw *dd, uint32_t width, uint32_t memory,
                               const host_ddpixelformat &format, host_surface **out) {
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
    desc.width = width;
    desc.height = 256;
    desc.pixel_format = format;
    desc.caps.caps = HOST_DDSCAPS_TEXTURE | memory;
    return host_dd_create_surface(dd, &desc, out);
}

// The texture path's surfaces, in the movie surface's pixel format so that its rows
// copy byte for byte.
static int create_textures(host_ddraw *dd, const host_ddpixelformat &format) {
    movie_player &p = g_player;
    // Texture pairs: the sts surfaces in system memory can be locked and filled by upload_frame,
    // and the vts surfaces in video memory are loaded from them and drawn.
    const uint32_t vram = HOST_DDSCAPS_VIDEOMEMORY | HOST_DDSCAPS_ALLOCONLOAD;
    struct step {
        uint32_t width, memory;
        host_surface **out;
        const char *text;
    };
    const step steps[] = {
        {256, HOST_DDSCAPS_SYSTEMMEMORY, &p.sts1, "Failed to create sts1 (0x%8.8X)\n"},
        {64, HOST_DDSCAPS_SYSTEMMEMORY, &p.sts2, "Failed to create sts2 (0x%8.8X)\n"},
        {64, vram, &p.vts2, "Failed to create vts2 (0x%8.8X)\n"},
        {256, vram, &p.vts1, "Failed to create vts1 (0x%8.8X)\n"},
    };
    for (const step &s : steps) {
        uint32_t r = create_texture(dd, s.width, s.memory, format, s.out);
        if (r) {
            movie_log(s.text, r);
            return 0;
        }
    }
    struct query {
        host_surface *surface;
        host_surface **out;
        const char *text;
    };
    const query queries[] = {
        {p.sts1, &p.st1, "Failed to create st1 (0x%8.8X)\n"},
        {p.sts2, &p.st2, "Failed to create st2 (0x%8.8X)\n"},
        {p.vts1, &p.vt1, "Failed to create vt1 (0x%8.8X)\n"},
        {p.vts2, &p.vt2, "Failed to create vt2 (0x%8.8X)\n"},
    };
    for (const query &q : queries) {
        uint32_t r = host_surface_query_texture(q.surface, q.out);
        if (r) {
            movie_log(q.text, r);
            return 0;
        }
    }
    // Handles are needed only for the video-memory textures, because those are the ones draw_quads
    // selects on the device.
    uint32_t r = host_texture_get_handle(p.vt1, p.device, &p.th1);
    if (r) {
        movie_log("Failed to get th1 (0x%8.8X)\n", r);
        return 0;
    }
    r = host_texture_get_handle(p.vt2, p.device, &p.th2);
    if (r) {
        movie_log("Failed to get th2 (0x%8.8X)\n", r);
        return 0;
    }
    return 1;
}

// Returns 1 with the movie ready but not yet running; AMStart starts it. On failure it returns 0
// with everything released. Trouble with the audio is only logged, while an error in the video
// stream, file, format, surface or sample ends the open.
int movie_open(const char *path, int32_t loop) {
    movie_player &p = g_player;
    // A movie still open would be lost by the clearing below: close it first.
    release_all();
    movie_init();
    p.loop = loop;
    app_record *app = app_get();
    host_ddraw *dd = app ? app->ddraw : nullptr;

    uint32_t r = host_mmstream_create(&p.stream);
    if (r) {
        movie_log("Failed to create AMMultiMediaStream object (0x%8.8X)\n", r);
        return open_failed();
    }
    r = host_mmstream_initialize(p.stream);
    if (r) {
        movie_log("Failed to initialize amstream object (0x%8.8X)\n", r);
        return open_failed();
    }
    r = host_mmstream_add_video(p.stream, dd);
    if (r) {
        movie_log("Failed to add video stream (0x%8.8X)\n", r);
        return open_failed();
    }
    p.has_video_stream = 1;
    r = host_mmstream_add_audio(p.stream);
    if (r) movie_log("Failed to add audio stream, so no sound (0x%8.8X)\n", r);

    // Checked before the path is used. The limit also keeps the message below within its buffer:
    // 259 characters of path plus 40 of fixed text fit in the 324 bytes of line.
    if (!path || strlen(path) >= size_t(PATH_LIMIT)) {
        movie_log("Failed to convert movie filename (0x%8.8X)\n", HOST_E_INVALIDARG);
        return open_failed();
    }
    r = host_mmstream_open_file(p.stream, path);
    if (r) {
        movie_log("Failed to open movie file (0x%8.8X)\n", r);
        // Play goes on without it; the person is told which file it was, once.
        char line[PATH_LIMIT + 64];
        snprintf(line, sizeof line, "Failed to open movie file %s (0x%8.8X)\n", path, r);
        debug_refusal(path, line);
        return open_failed();
    }
    // The sound track is set up with the file; without it the movie plays silently.
    r = host_mmstream_audio_result(p.stream);
    if (r) movie_log("Failed to add audio stream, so no sound (0x%8.8X)\n", r);
    p.has_media_stream = 1;
    host_surface_desc desc{};
    r = host_mmstream_get_format(p.stream, &desc);
    if (r) {
        movie_log("Failed to get movie surface format (0x%8.8X)\n", r);
        return open_failed();
    }
    movie_log("Movie dimensions: %ux%u\n", desc.width, desc.height);

    host_ddcaps caps{};
    caps.size = 364;
    // Stays 0 when the capability query fails, and the movie is then shown at its own size.
    int32_t stretch = 0;
    if (dx_check(host_dd_get_caps(dd, &caps, nullptr), SRC, __LINE__))
        stretch = (caps.caps & HOST_DDCAPS_BLTSTRETCH) != 0;
    movie_set_rects(desc.width, desc.height, stretch, &p);
    movie_log("Movie rect: (%d, %d, %d, %d)\n", p.movie.left, p.movie.top, p.movie.right,
              p.movie.bottom);
    movie_log("Target rect: (%d, %d, %d, %d)\n", p.target.left, p.target.top, p.target.right,
              p.target.bottom);

    // The descriptor still holds the size and pixel format reported by the stream, so the surface
    // matches the decoded frames. Only the structure size and the memory type are set anew.
    desc.size = 108;
    desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN |
                     (p.stretch ? HOST_DDSCAPS_VIDEOMEMORY : HOST_DDSCAPS_SYSTEMMEMORY);
    r = host_dd_create_surface(dd, &desc, &p.surface);
    // Only a lack of video memory leads to a second try, this time in system memory; other errors
    // end the open.
    if (r == HOST_DDERR_OUTOFVIDEOMEMORY) {
        movie_log("Out of video memory for movie, trying system\n");
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        r = host_dd_create_surface(dd, &desc, &p.surface);
    }
    if (r) {
        movie_log("Failed to create movie surface (0x%8.8X)\n", r);
        return open_failed();
    }
    movie_log_surface("Movie", p.surface);
    // Ties the stream's sample to the movie surface, so the surface has to exist first. Frames
    // arrive there and are read from there by movie_update.
    r = host_mmstream_create_sample(p.stream, p.surface);
    if (r) {
        movie_log("Failed to create movie sample (0x%8.8X)\n", r);
        return open_failed();
    }
    p.has_sample = 1;
    // The textures take the pixel format of the movie surface, because copy_rows moves raw bytes
    // and converts nothing.
    if (p.texture_path && !create_textures(dd, desc.pixel_format)) return open_failed();

    // The stream is its own filter graph and seeks in frames.
    p.has_filter_graph = 1;
    p.has_seeking = 1;
    p.open = 1;
    return 1;
}

// Returns 1 without doing anything if the movie already plays, and also if there is no sample, so
// a 1 does not prove that a movie is running.
int AMStart(void) {
    movie_player &p = g_player;
    if (p.playing || !p.has_sample) return 1;
    uint32_t r = host_mmstream_set_state(p.stream, 1);
    if (r) {
        movie_log("Failed to start movie (0x%8.8X)\n", r);
        return 0;
    }
    // Set as soon as the stream runs, before the first frame is known to arrive, so that
    // movie_stop still halts the stream if a step below fails.
    p.playing = 1;
    r = host_mmstream_update(p.stream);
    if (r) {
        movie_log("AMStart: Failed to update movie sample (0x%8.8X)\n", r);
        return 0;
    }
    // Waits for the first frame, so the movie surface normally has a picture before the first
    // movie_update. Nonzero success codes are accepted here.
    r = host_mmstream_complete(p.stream, 2000);
    if (failed(r)) {
        movie_log("AMStart: Failed to update first sample (0x%8.8X)\n", r);
        return 0;
    }
    return 1;
}

// Copies one texture's columns of the movie rows: `bytes` bytes from byte `from` of
// each row, as far as the movie's rows reach, the rest of the texture cleared.
static void copy_rows(const host_surface_desc &movie, int32_t movie_row_bytes, int32_t from,
                      int32_t bytes, const host_surface_desc &texture) {
    const uint8_t *src = static_cast<const uint8_t *>(movie.surface);
    uint8_t *dst = static_cast<uint8_t *>(texture.surface);
    int32_t texture_row_bytes =
        int32_t(texture.width) * int32_t(texture.pixel_format.rgb_bit_count / 8);
    // Rows may be padded up to the pitch, so only the visible bytes are copied and cleared, and
    // never more than one pitch.
    if (texture_row_bytes > texture.pitch) texture_row_bytes = texture.pitch;
    // With 16-bit pixels a 320-wide movie has 640 bytes per row: 512 go to the first texture and
    // 640 - 512 = 128 to the second. A 200-wide movie has 400: the first texture gets 400 and 112
    // cleared bytes, and for the second 400 - 512 is negative, so n becomes 0 and the whole row is
    // cleared.
    int32_t n = movie_row_bytes - from;
    if (n > bytes) n = bytes;
    if (n > texture_row_bytes) n = texture_row_bytes;
    if (n < 0) n = 0;
    // Movie rows beyond 224 are dropped; a shorter movie leaves cleared rows below it.
    int32_t rows = int32_t(movie.height) < TEXTURE_ROWS ? int32_t(movie.height) : TEXTURE_ROWS;
    for (int32_t y = 0; y < int32_t(texture.height); y++) {
        uint8_t *row = dst + size_t(y) * size_t(texture.pitch);
        int32_t copied = y < rows ? n : 0;
        if (copied)
            memcpy(row, src + size_t(y) * size_t(movie.pitch) + size_t(from), size_t(copied));
        memset(row + copied, 0, size_t(texture_row_bytes - copied));
    }
}

// Moves the current frame from the movie surface through the system-memory textures into the
// video-memory ones. The movie surface stays locked while both parts are copied, so the early
// returns inside the loop must unlock it.
static int upload_frame(void) {
    movie_player &p = g_player;
    host_surface_desc movie{};
    movie.size = 108;
    uint32_t r;
    // Only a busy surface is tried again, as the stream may still hold it; another error gives up
    // the frame.
    while ((r = host_surface_lock(p.surface, nullptr, &movie, HOST_DDLOCK_WAIT)) ==
           HOST_DDERR_SURFACEBUSY)
        movie_log("amsurf is busy\n");
    if (r) {
        movie_log("Failed to lock amsurf (0x%8.8X)\n", r);
        return 0;
    }
    int32_t row_bytes = int32_t(movie.width) * int32_t(movie.pixel_format.rgb_bit_count / 8);
    if (row_bytes > movie.pitch) row_bytes = movie.pitch;
    struct part {
        host_surface *surface;
        int32_t from, bytes;
        const char *lock_text, *unlock_text;
    };
    const part parts[] = {
        {p.sts1, 0, STS1_BYTES, "Failed to lock sts1 (0x%8.8X)\n",
         "Failed to unlock sts1 (0x%8.8X)\n"},
        {p.sts2, STS1_BYTES, STS2_BYTES, "Failed to lock sts2 (0x%8.8X)\n",
         "Failed to unlock sts2 (0x%8.8X)\n"},
    };
    for (const part &t : parts) {
        host_surface_desc texture{};
        texture.size = 108;
        r = host_surface_lock(t.surface, nullptr, &texture, HOST_DDLOCK_WAIT);
        if (r) {
            movie_log(t.lock_text, r);
            host_surface_unlock(p.surface, movie.surface);
            return 0;
        }
        copy_rows(movie, row_bytes, t.from, t.bytes, texture);
        r = host_surface_unlock(t.surface, texture.surface);
        if (r) {
            movie_log(t.unlock_text, r);
            host_surface_unlock(p.surface, movie.surface);
            return 0;
        }
    }
    r = host_surface_unlock(p.surface, movie.surface);
    if (r) {
        movie_log("Failed to unlock amsurf (0x%8.8X)\n", r);
        return 0;
    }
    // Loading comes after the unlocks, since a surface must not be locked while it is the source
    // of a texture load.
    r = host_texture_load(p.vt1, p.st1);
    if (r) {
        movie_log("Failed to load vt1 (0x%8.8X)\n", r);
        return 0;
    }
    r = host_texture_load(p.vt2, p.st2);
    if (r) {
        movie_log("Failed to load vt2 (0x%8.8X)\n", r);
        return 0;
    }
    return 1;
}

// Fills four corners in triangle-fan order, clockwise from the top left. The vertices are already
// transformed, so x and y are screen pixels: 224 rows shown at double height give 448, from 16 to
// 464, and 224 / 256 gives the 0.875 that keeps the unused texture rows out.
static void quad(float left, float right, host_d3d_tlvertex *v) {
    const float top = 16.0f, bottom = 464.0f, v_bottom = 0.875f;
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {0.0f, 0.0f, v_bottom, v_bottom};
    for (int i = 0; i < 4; i++)
        v[i] = host_d3d_tlvertex{xs[i],       ys[i],       0.99999899f, 1.0f,
                                 0xFFFFFFFFu, 0xFF000000u, us[i],       vs[i]};
}

// Two known codes get a line of their own, followed by the general line with the number; a zero
// result logs nothing.
static void report_draw(uint32_t r) {
    if (r == HOST_D3DERR_INVALIDRAMPTEXTURE) movie_log("AMBlt: Invalid ramp texture.\n");
    if (r == HOST_E_INVALIDARG) movie_log("AMBlt: Invalid params.\n");
    if (r) movie_log("AMBlt: DrawPrimitive failed (0x%8.8X)\n", r);
}

// Draws both quads even if the first one fails, and reports errors only to the log, so
// movie_update does not learn of them.
static void draw_quads(void) {
    movie_player &p = g_player;
    app_record *app = app_get();
    gfx_set_render_state(21, 0, app);
    const uint32_t flags = HOST_D3DDP_DONOTCLIP | HOST_D3DDP_DONOTUPDATEEXTENTS;
    host_d3d_tlvertex v[4];
    // The quads meet at x = 512 and double the textures' widths: 256 texels cover 512 pixels and
    // 64 cover the remaining 128.
    quad(0.0f, 512.0f, v);
    host_device_set_render_state(p.device, HOST_D3DRS_TEXTUREHANDLE, p.th1);
    uint32_t r = host_device_draw_primitive(p.device, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_TLVERTEX,
                                            v, 4, flags);
    report_draw(r);
    dx_check(r, SRC, __LINE__);
    quad(512.0f, 640.0f, v);
    host_device_set_render_state(p.device, HOST_D3DRS_TEXTUREHANDLE, p.th2);
    r = host_device_draw_primitive(p.device, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_TLVERTEX, v, 4,
                                   flags);
    report_draw(r);
    gfx_set_render_state(21, 1, app);
}

// Call once per displayed frame. The surface is the destination for the blit path only; the
// texture path draws through the player's device and ignores it. Returns 0 if nothing is playing
// or if a step that it checks fails.
int movie_update(host_surface *surface) {
    movie_player &p = g_player;
    p.ended = 0;
    if (!p.playing || !p.has_sample) {
        movie_log("Movie is not playing\n");
        return 0;
    }
    p.new_frame = 0;
    uint32_t r = host_mmstream_complete(p.stream, 10);
    // End of stream and no update are success codes with their own meaning, so they are sorted out
    // before the general failure test. Neither counts as a new frame; the picture already held is
    // shown again.
    if (r == HOST_MS_S_ENDOFSTREAM) {
        if (p.loop)
            host_mmstream_seek(p.stream, 0);
        else
            p.ended = 1;
    } else if (r == HOST_MS_S_NOUPDATE) {
        movie_log("Waiting for frame to update...\n");
    } else if (failed(r)) {
        movie_log("Error waiting for sample update (0x%8.8X)\n", r);
        return 0;
    } else {
        p.new_frame = 1;
    }

    if (!p.texture_path) {
        // No target (no display yet): the frame is taken but not shown.
        if (surface && p.stretch) {
            host_surface_blt(surface, nullptr, p.surface, nullptr, HOST_DDBLT_WAIT, nullptr);
        } else if (surface) {
            // Unstretched, the destination is as large as the movie, so the blit copies pixels one
            // to one at the centred position.
            host_rect dest = {p.target.left, p.target.top, p.target.left + p.movie.right,
                              p.target.top + p.movie.bottom};
            host_rect src = {0, 0, p.movie.right, p.movie.bottom};
            host_surface_blt(surface, &dest, p.surface, &src, HOST_DDBLT_WAIT, nullptr);
        }
    } else {
        // Textures are refilled only for a new frame, but the quads are drawn on every pass that
        // gets this far, so the picture also appears while the stream is waiting.
        if (p.new_frame && !upload_frame()) return 0;
        draw_quads();
    }

    // Asked for only after the frame has been shown or copied, because the stream writes the next
    // one into the same movie surface. Without a new frame the earlier request is still pending.
    if (p.new_frame) {
        r = host_mmstream_update(p.stream);
        if (r) {
            movie_log("AMBlt: Failed to update movie sample (0x%8.8X): %d\n", r, 0);
            return 0;
        }
    }
    return 1;
}

// Lets a pending frame finish for a limited time before halting, and ignores the result of that
// wait. If the stream refuses to stop, playing stays set and 0 is returned; with nothing playing
// it returns 1.
int movie_stop(void) {
    movie_player &p = g_player;
    if (p.playing) {
        host_mmstream_complete(p.stream, 100);
        uint32_t r = host_mmstream_set_state(p.stream, 0);
        if (r) {
            movie_log("Failed to stop movie (0x%8.8X)\n", r);
            return 0;
        }
        p.playing = 0;
        p.ended = 0;
    }
    return 1;
}

// The stop must come before the release because it needs the stream. Its result is not checked:
// release_all clears the state either way.
void movie_close(void) {
    g_player.open = 0;
    movie_stop();
    release_all();
}

// Having no surface, or one that is not lost, counts as success. DirectDraw's restore gives back
// the memory but not the pixels, so the picture returns with the next decoded frame.
int movie_restore(void) {
    movie_player &p = g_player;
    if (p.surface && host_surface_is_lost(p.surface) == HOST_DDERR_SURFACELOST) {
        uint32_t r = host_surface_restore(p.surface);
        if (r) {
            movie_log("Failed to restore movie surface (0x%8.8X)\n", r);
            return 0;
        }
    }
    return 1;
}

int32_t movie_get_frame(void) {
    movie_player &p = g_player;
    if (!p.playing || !p.has_sample || !p.has_seeking) return 0;
    int64_t frame = 0;
    if (host_mmstream_position(p.stream, &frame)) {
        // One failed query switches position reading off, and later calls return 0 until a movie
        // is opened again. Callers cannot tell that 0 from the first frame or from a stopped
        // movie.
        p.has_seeking = 0;
        p.has_filter_graph = 0;
        return 0;
    }
    return int32_t(frame);
}

// Also true before any movie was started. A movie that has run to its end does not count as
// stopped until movie_stop or a release clears playing.
int movie_is_stopped(void) {
    return !g_player.playing;
}

// Tells what the latest movie_update saw, as each update clears the flag first. A looping movie
// rewinds instead and does not set it.
int movie_has_ended(void) {
    return g_player.ended;
}

int movie_is_open(void) {
    return g_player.open;
}

void movie_log_surface(const char *label, host_surface *surface) {
    host_surface_desc d{};
    d.size = 108;
    // The pointer is cut to its low 32 bits, enough to recognise a surface in the log but not a
    // full address on a 64-bit build.
    movie_log("Surface (%s: 0x%8.8X) format: \n", label ? label : "",
              uint32_t(reinterpret_cast<uintptr_t>(surface)));
    if (!surface || host_surface_get_desc(surface, &d)) {
        movie_log("Failed to get surface description\n");
        return;
    }
    const char *memory = (d.caps.caps & HOST_DDSCAPS_VIDEOMEMORY)    ? "video"
                         : (d.caps.caps & HOST_DDSCAPS_SYSTEMMEMORY) ? "system"
                                                                     : "unknown";
    movie_log("  memory: %s\n", memory);
    movie_log("  flags: 0x%8.8X\n", d.flags);
    movie_log("  width: %u height: %u pitch: %d\n", d.width, d.height, d.pitch);
    movie_log("  back buffers: %u\n", d.back_buffer_count);
    movie_log("  bits: %u red: 0x%8.8X green: 0x%8.8X blue: 0x%8.8X\n",
              d.pixel_format.rgb_bit_count, d.pixel_format.r_mask, d.pixel_format.g_mask,
              d.pixel_format.b_mask);
    movie_log("  caps: 0x%8.8X\n", d.caps.caps);
}

// Creates the device object, a looping primary buffer and a looping 1024-byte buffer of random
// bytes. Existing objects are released first, and each failure releases those already made, so the
// result is the full set or none.
int movie_sound_create(void) {
    movie_player &p = g_player;
    movie_release_sound();
    uint32_t r = host_ds_create(nullptr, &p.sound);
    if (r) {
        movie_log("Failed to create DirectSound object (0x%8.8X)\n", r);
        return 0;
    }
    r = host_ds_set_cooperative_level(p.sound, app_get_window(), HOST_DSSCL_PRIORITY);
    if (r) {
        movie_log("Failed to set cooperative level for sound (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    // DirectSound requires a primary buffer to be described with no size and no format, so both
    // stay zero here and are filled in only for the second buffer.
    host_ds_buffer_desc desc{};
    desc.size = sizeof desc;
    desc.flags = HOST_DSBCAPS_PRIMARYBUFFER;
    r = host_ds_create_buffer(p.sound, &desc, &p.sound_primary);
    if (r) {
        movie_log("Failed to create primary sound buffer (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    r = host_ds_buffer_play(p.sound_primary, HOST_DSBPLAY_LOOPING);
    if (r) {
        movie_log("Failed to play primary sound buffer (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    // Stereo 16-bit samples take 2 * 2 = 4 bytes per frame, hence 44100 * 4 bytes per second; the
    // 1024-byte buffer holds 256 frames.
    host_wave_format format = {HOST_WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    desc.flags = HOST_DSBCAPS_CTRLVOLUME | HOST_DSBCAPS_CTRLPAN | HOST_DSBCAPS_CTRLFREQUENCY;
    desc.buffer_bytes = 1024;
    desc.format = &format;
    r = host_ds_create_buffer(p.sound, &desc, &p.sound_random);
    if (r) {
        movie_log("Failed to create random sound buffer (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    r = host_ds_buffer_lock(p.sound_random, 0, 1024, &part1, &bytes1, &part2, &bytes2, 0);
    if (r) {
        movie_log("Failed to lock random sound buffer (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    // A lock of the whole buffer from offset 0 does not wrap, so the first part covers it all and
    // the second needs no filling.
    for (uint32_t i = 0; i < bytes1; i++)
        static_cast<uint8_t *>(part1)[i] = uint8_t(host_rand());
    r = host_ds_buffer_unlock(p.sound_random, part1, bytes1, part2, bytes2);
    if (r) {
        movie_log("Failed to unlock random sound buffer (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    r = host_ds_buffer_play(p.sound_random, HOST_DSBPLAY_LOOPING);
    if (r) {
        movie_log("Failed to play random sound (0x%8.8X)\n", r);
        movie_release_sound();
        return 0;
    }
    return 1;
}

// Releases the buffers before the device object that made them, and skips those never created. The
// pointers are nulled, so a repeated call finds nothing left to release.
void movie_release_sound(void) {
    movie_player &p = g_player;
    if (p.sound_random) host_ds_buffer_release(p.sound_random);
    if (p.sound_primary) host_ds_buffer_release(p.sound_primary);
    if (p.sound) host_ds_release(p.sound);
    p.sound_random = p.sound_primary = nullptr;
    p.sound = nullptr;
}
