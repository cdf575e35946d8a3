// The OpenGL layer of the host display: one 3.3 core context in the SDL window, render
// targets as framebuffers whose rows run top-down (target y is screen y), textures as
// raw pixel values decoded in the shader (palettes, colour keys and formats exactly),
// and the device's draw with its render states.
#include <epoxy/gl.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/host_display_internal.h"
#include "host/host_internal.h"
#include "host/host_window.h"

namespace {

std::thread::id g_thread;

// Uniforms keep their values in the program, so each program remembers what it was last
// sent, by location, and a draw sends only what differs.
constexpr int CACHED_LOCATIONS = 64;
struct gl_program {
    GLuint program;
    GLint kind, mvp, target, vp_map, vp_z, unlit_color;
    GLint flat, perspective, tex, texels, tex_size, colors_height, masks, shifts, maxima, linear,
        address_u, address_v, pow2, key, key_range, tex_blend, tex_alpha, specular, fog, fog_color,
        alpha_func, alpha_ref, slotted;
    uint64_t sent;
    uint32_t values[CACHED_LOCATIONS][16];
};

// What a pixel does depends on a few modes; each combination gets its own program with
// the modes as constants, so the driver compiles out every branch a draw does not take
// (on a software OpenGL the one general program costs several times the specialised).
// The address modes are 1 wrap, 2 mirror and 3 clamp (any other value wraps); `pow2` says
// both sides of the texture are powers of two, so wrapping is a mask. `affine` says every
// vertex of a transformed draw has a w of 1, where interpolating for perspective gives what
// interpolating on the screen does, and the driver is spared a division a pixel. `slotted`
// says the colour texture holds more than one slot, whose rows the pixel then addresses.
struct gl_variant {
    int kind, flat, perspective, tex, linear, key, tex_blend, tex_alpha, specular, fog, alpha_func,
        address_u, address_v, pow2, affine, slotted;
};

uint32_t variant_key(const gl_variant &v) {
    auto field = [](int value, int bits) { return uint32_t(value) & ((1u << bits) - 1); };
    return field(v.kind, 2) | field(v.flat, 1) << 2 | field(v.perspective, 1) << 3 |
           field(v.tex, 2) << 4 | field(v.linear, 1) << 6 | field(v.key, 1) << 7 |
           field(v.tex_blend, 4) << 8 | field(v.tex_alpha, 1) << 12 | field(v.specular, 1) << 13 |
           field(v.fog, 1) << 14 | field(v.alpha_func, 4) << 15 | field(v.address_u, 2) << 19 |
           field(v.address_v, 2) << 21 | field(v.pow2, 1) << 23 | field(v.affine, 1) << 24 |
           field(v.slotted, 1) << 25;
}

// Values outside the few each mode takes go to the general program.
bool variant_fits(const gl_variant &v) {
    return v.kind >= 0 && v.kind < 4 && v.tex >= 0 && v.tex < 4 && v.tex_blend >= 0 &&
           v.tex_blend < 16 && v.alpha_func >= 0 && v.alpha_func < 16;
}

std::unordered_map<uint32_t, gl_program> g_programs;
gl_program g_general; // every mode a uniform
gl_program *g_prog_ptr = &g_general;
#define g_prog (*g_prog_ptr)
int g_specialise = 1;
GLuint g_vao, g_vbo, g_ebo;
// Nearest-texel samplers for the colour textures, by address mode (wrap, mirror, clamp)
// in u and in v (v's only where the colour texture holds one slot: the shader addresses
// the rows of more).
GLuint g_samplers[3][3];

// The OpenGL state as last sent, so that a draw sends only what changed since the one
// before: each draw used to send some 44 calls of state and uniforms whatever changed.
// UNKNOWN is state that something else may have changed; the setters send it again. Reset
// with each context; deleting names forgets the bindings that may have held them (OpenGL
// unbinds a deleted name, and may hand the name out again).
constexpr uint32_t UNKNOWN = 0xFFFFFFFFu;
enum { CAP_SCISSOR, CAP_DEPTH, CAP_DEPTH_CLAMP, CAP_CULL, CAP_BLEND, CAP_DITHER, CAP_COUNT };
struct gl_shadow {
    uint32_t program, fbo, vao, array_buffer, active, textures[3], sampler2;
    uint32_t caps[CAP_COUNT];
    uint32_t viewport[4], scissor[4];
    uint32_t depth_func, depth_mask, cull_face, blend_src, blend_dst, polygon, alpha_mask;
    uint32_t slot; // the bits of attribute 5's constant value
};
gl_shadow g_sh;

void sh_reset(void) {
    memset(&g_sh, 0xFF, sizeof g_sh);
}

void sh_forget_bindings(void) {
    g_sh.fbo = g_sh.active = g_sh.sampler2 = UNKNOWN;
    for (uint32_t &t : g_sh.textures)
        t = UNKNOWN;
}

void sh_cap(int which, bool on) {
    static const GLenum CAPS[CAP_COUNT] = {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_DEPTH_CLAMP,
                                           GL_CULL_FACE,    GL_BLEND,      GL_DITHER};
    if (g_sh.caps[which] == uint32_t(on)) return;
    g_sh.caps[which] = uint32_t(on);
    if (on)
        glEnable(CAPS[which]);
    else
        glDisable(CAPS[which]);
}

// GL_FRAMEBUFFER: both the draw and the read binding.
void sh_framebuffer(GLuint fbo) {
    if (g_sh.fbo == fbo) return;
    g_sh.fbo = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// A binding of one of the two alone: the pair is then no longer known as one.
void sh_framebuffer_one(GLenum which, GLuint fbo) {
    g_sh.fbo = UNKNOWN;
    glBindFramebuffer(which, fbo);
}

void sh_program(GLuint program) {
    if (g_sh.program == program) return;
    g_sh.program = program;
    glUseProgram(program);
}

void sh_texture(uint32_t unit, GLuint tex) {
    if (g_sh.textures[unit] == tex && g_sh.active == unit) return;
    if (g_sh.active != unit) {
        g_sh.active = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    if (g_sh.textures[unit] == tex) return;
    g_sh.textures[unit] = tex;
    glBindTexture(GL_TEXTURE_2D, tex);
}

void sh_delete_textures(GLsizei n, const GLuint *names) {
    glDeleteTextures(n, names);
    sh_forget_bindings();
}

void sh_sampler2(GLuint sampler) {
    if (g_sh.sampler2 == sampler) return;
    g_sh.sampler2 = sampler;
    glBindSampler(2, sampler);
}

void sh_array_buffer(GLuint buffer) {
    if (g_sh.array_buffer == buffer) return;
    g_sh.array_buffer = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void sh_viewport(GLint x, GLint y, GLint w, GLint h) {
    const uint32_t v[4] = {uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)};
    if (!memcmp(v, g_sh.viewport, sizeof v)) return;
    memcpy(g_sh.viewport, v, sizeof v);
    glViewport(x, y, w, h);
}

void sh_scissor(GLint x, GLint y, GLint w, GLint h) {
    const uint32_t v[4] = {uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)};
    if (!memcmp(v, g_sh.scissor, sizeof v)) return;
    memcpy(g_sh.scissor, v, sizeof v);
    glScissor(x, y, w, h);
}

void sh_depth_func(GLenum f) {
    if (g_sh.depth_func == f) return;
    g_sh.depth_func = f;
    glDepthFunc(f);
}

void sh_depth_mask(bool on) {
    if (g_sh.depth_mask == uint32_t(on)) return;
    g_sh.depth_mask = uint32_t(on);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void sh_cull_face(GLenum f) {
    if (g_sh.cull_face == f) return;
    g_sh.cull_face = f;
    glCullFace(f);
}

void sh_blend_func(GLenum src, GLenum dst) {
    if (g_sh.blend_src == src && g_sh.blend_dst == dst) return;
    g_sh.blend_src = src;
    g_sh.blend_dst = dst;
    glBlendFunc(src, dst);
}

void sh_polygon_mode(GLenum mode) {
    if (g_sh.polygon == mode) return;
    g_sh.polygon = mode;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
}

// Colour channels are always written; alpha only by clears.
void sh_alpha_mask(bool on) {
    if (g_sh.alpha_mask == uint32_t(on)) return;
    g_sh.alpha_mask = uint32_t(on);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, on ? GL_TRUE : GL_FALSE);
}

void sh_slot(float slot) {
    uint32_t bits;
    memcpy(&bits, &slot, sizeof bits);
    if (g_sh.slot == bits) return;
    g_sh.slot = bits;
    glVertexAttrib1f(5, slot);
}

// Whether a uniform of the current program already holds these bytes (or has no
// location: a constant of the variant); if not, they are noted as sent.
bool uniform_holds(GLint location, const void *value, size_t bytes) {
    if (location < 0) return true;
    if (location >= CACHED_LOCATIONS) return false;
    gl_program &p = g_prog;
    const uint64_t bit = uint64_t(1) << location;
    if ((p.sent & bit) && !memcmp(p.values[location], value, bytes)) return true;
    memcpy(p.values[location], value, bytes);
    p.sent |= bit;
    return false;
}

void uniform_1i(GLint location, GLint a) {
    if (!uniform_holds(location, &a, sizeof a)) glUniform1i(location, a);
}

void uniform_1f(GLint location, GLfloat a) {
    if (!uniform_holds(location, &a, sizeof a)) glUniform1f(location, a);
}

void uniform_2i(GLint location, GLint a, GLint b) {
    const GLint v[2] = {a, b};
    if (!uniform_holds(location, v, sizeof v)) glUniform2iv(location, 1, v);
}

void uniform_2ui(GLint location, GLuint a, GLuint b) {
    const GLuint v[2] = {a, b};
    if (!uniform_holds(location, v, sizeof v)) glUniform2uiv(location, 1, v);
}

void uniform_2f(GLint location, GLfloat a, GLfloat b) {
    const GLfloat v[2] = {a, b};
    if (!uniform_holds(location, v, sizeof v)) glUniform2fv(location, 1, v);
}

void uniform_3f(GLint location, const GLfloat *v) {
    if (!uniform_holds(location, v, 3 * sizeof *v)) glUniform3fv(location, 1, v);
}

void uniform_4f(GLint location, const GLfloat *v) {
    if (!uniform_holds(location, v, 4 * sizeof *v)) glUniform4fv(location, 1, v);
}

void uniform_4ui(GLint location, const GLuint *v) {
    if (!uniform_holds(location, v, 4 * sizeof *v)) glUniform4uiv(location, 1, v);
}

void uniform_matrix(GLint location, const float_matrix &m) {
    if (!uniform_holds(location, &m.m[0][0], 16 * sizeof(float)))
        glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

const char VERTEX_SHADER[] = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in float a_w;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_spec;
layout(location = 4) in vec2 a_uv;
layout(location = 5) in float a_slot;
uniform mat4 u_mvp;
uniform vec2 u_target;
uniform vec4 u_vp_map;
uniform vec2 u_vp_z;
uniform vec4 u_unlit_color;
INTERPOLATED out vec4 v_color;
flat out vec4 v_color_flat;
INTERPOLATED out vec4 v_spec;
flat out vec4 v_spec_flat;
INTERPOLATED out vec2 v_uv;
noperspective out vec2 v_uv_affine;
flat out int v_slot;
void main() {
    vec4 color = a_color;
    vec4 spec = a_spec;
    if (u_kind == 3) {
        float w = (a_w > 0.0 && !isinf(a_w)) ? 1.0 / a_w : 1.0;
        vec2 ndc = 2.0 * (a_pos.xy + 0.5) / u_target - 1.0;
        gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);
    } else {
        vec4 c = u_mvp * vec4(a_pos, 1.0);
        float x = (2.0 * (u_vp_map.x + 0.5) / u_target.x - 1.0) * c.w + (2.0 * u_vp_map.z / u_target.x) * c.x;
        float y = (2.0 * (u_vp_map.y + 0.5) / u_target.y - 1.0) * c.w - (2.0 * u_vp_map.w / u_target.y) * c.y;
        float z = 2.0 * u_vp_z.x * c.w + 2.0 * (u_vp_z.y - u_vp_z.x) * c.z - c.w;
        gl_Position = vec4(x, y, z, c.w);
        if (u_kind == 1) {
            color = u_unlit_color;
            spec = vec4(0.0, 0.0, 0.0, 1.0);
        }
    }
    v_color = color;
    v_color_flat = color;
    v_spec = spec;
    v_spec_flat = spec;
    v_uv = a_uv;
    v_uv_affine = a_uv;
    v_slot = int(a_slot);
}
)";

const char FRAGMENT_SHADER[] = R"(
INTERPOLATED in vec4 v_color;
flat in vec4 v_color_flat;
INTERPOLATED in vec4 v_spec;
flat in vec4 v_spec_flat;
INTERPOLATED in vec2 v_uv;
noperspective in vec2 v_uv_affine;
flat in int v_slot;
uniform usampler2D u_texels;
uniform sampler2D u_colors;
uniform ivec2 u_tex_size;
uniform float u_colors_height;
uniform uvec4 u_masks;
uniform uvec4 u_shifts;
uniform vec4 u_maxima;
uniform uvec2 u_key_range;
uniform vec3 u_fog_color;
uniform float u_alpha_ref;
out vec4 o_color;

// i modulo n, from 0 to n - 1: the driver's % of a negative number is no use (the language
// leaves it undefined, and one driver takes it as unsigned).
int modulo(int i, int n) {
    return i >= 0 ? i % n : n - 1 - (-1 - i) % n;
}
int address(int i, int n, int mode) {
    if (mode == 3) return clamp(i, 0, n - 1);
    if (mode == 2) {
        int p = 2 * n;
        int m = u_pow2 != 0 ? i & (p - 1) : modulo(i, p);
        return m < n ? m : p - 1 - m;
    }
    return u_pow2 != 0 ? i & (n - 1) : modulo(i, n);
}
ivec2 addressed(ivec2 t) {
    return ivec2(address(t.x, u_tex_size.x, u_address_u), address(t.y, u_tex_size.y, u_address_v));
}
uint fetch(ivec2 t) {
    return texelFetch(u_texels, addressed(t), 0).r;
}
// A palettised texel already looked up: its colour, alpha 0 where the colour key covers it.
// The colour texture holds the surface once for each palette it is drawn through, one
// below the other, and the vertex says which. Columns are addressed by a sampler whose
// wraps are the draw's address modes, as addressed() does, and so are the rows of a texture
// of one slot; the rows of more are addressed here, within the vertex's slot. Sampled at
// the texel's centre: the driver samples colour textures on a faster path than it fetches
// texels.
vec4 colors(ivec2 t) {
    if (u_slotted == 0) return texture(u_colors, (vec2(t) + 0.5) / vec2(u_tex_size));
    int y = address(t.y, u_tex_size.y, u_address_v) + v_slot * u_tex_size.y;
    return texture(u_colors, vec2((float(t.x) + 0.5) / float(u_tex_size.x),
                                  (float(y) + 0.5) / u_colors_height));
}
float channel(uint v, uint mask, uint shift, float maximum, float none) {
    return maximum > 0.0 ? float((v & mask) >> shift) / maximum : none;
}
vec4 decode(uint v) {
    return vec4(channel(v, u_masks.r, u_shifts.r, u_maxima.r, 0.0),
                channel(v, u_masks.g, u_shifts.g, u_maxima.g, 0.0),
                channel(v, u_masks.b, u_shifts.b, u_maxima.b, 0.0),
                channel(v, u_masks.a, u_shifts.a, u_maxima.a, 1.0));
}
bool passes(int f, float a, float r) {
    if (f == 1) return false;
    if (f == 2) return a < r;
    if (f == 3) return a == r;
    if (f == 4) return a <= r;
    if (f == 5) return a > r;
    if (f == 6) return a != r;
    if (f == 7) return a >= r;
    return true;
}
void main() {
    vec4 diffuse = u_flat != 0 ? v_color_flat : v_color;
    vec4 spec = u_flat != 0 ? v_spec_flat : v_spec;
    vec4 color = diffuse;
    if (u_tex != 0) {
        vec2 uv = u_perspective != 0 ? v_uv : v_uv_affine;
        // Pixel centres of whole-pixel quads fall on texel edges; the interpolated
        // coordinate lands a rounding error either side of the edge, and a tile would
        // take a column or row of its neighbour in the page. Snapped to 1/256 texel, the
        // edge picks the texel that starts there, as the software rasteriser's fixed
        // point does.
        vec2 p = floor(uv * vec2(u_tex_size) * 256.0 + 0.5) / 256.0;
        vec4 t;
        if (u_tex == 2) {
            // One lookup a texel: the palette and the key were applied when the texture
            // was made.
            vec4 c = colors(ivec2(floor(p)));
            if (u_key != 0 && c.a == 0.0) discard;
            if (u_linear != 0) {
                vec2 q = p - 0.5;
                ivec2 b = ivec2(floor(q));
                vec2 f = q - vec2(b);
                vec4 t00 = vec4(colors(b).rgb, 1.0);
                vec4 t10 = vec4(colors(b + ivec2(1, 0)).rgb, 1.0);
                vec4 t01 = vec4(colors(b + ivec2(0, 1)).rgb, 1.0);
                vec4 t11 = vec4(colors(b + ivec2(1, 1)).rgb, 1.0);
                t = mix(mix(t00, t10, f.x), mix(t01, t11, f.x), f.y);
            } else {
                t = vec4(c.rgb, 1.0);
            }
        } else {
            uint v = fetch(ivec2(floor(p)));
            if (u_key != 0 && v >= u_key_range.x && v <= u_key_range.y) discard;
            if (u_linear != 0) {
                vec2 q = p - 0.5;
                ivec2 b = ivec2(floor(q));
                vec2 f = q - vec2(b);
                vec4 t00 = decode(fetch(b));
                vec4 t10 = decode(fetch(b + ivec2(1, 0)));
                vec4 t01 = decode(fetch(b + ivec2(0, 1)));
                vec4 t11 = decode(fetch(b + ivec2(1, 1)));
                t = mix(mix(t00, t10, f.x), mix(t01, t11, f.x), f.y);
            } else {
                t = decode(v);
            }
        }
        if (u_tex_blend == 2 || u_tex_blend == 6) {
            color = vec4(t.rgb * diffuse.rgb, u_tex_alpha != 0 ? t.a : diffuse.a);
        } else if (u_tex_blend == 4) {
            color = t * diffuse;
        } else if (u_tex_blend == 3) {
            color = vec4(mix(diffuse.rgb, t.rgb, t.a), diffuse.a);
        } else if (u_tex_blend == 8) {
            color = vec4(min(t.rgb + diffuse.rgb, vec3(1.0)), diffuse.a);
        } else {
            color = vec4(t.rgb, u_tex_alpha != 0 ? t.a : 1.0);
        }
    }
    if (u_specular != 0) color.rgb = min(color.rgb + spec.rgb, vec3(1.0));
    if (u_fog != 0) color.rgb = mix(u_fog_color, color.rgb, spec.a);
    if (!passes(u_alpha_func, floor(color.a * 255.0 + 0.5), u_alpha_ref)) discard;
    o_color = color;
}
)";

void report(const char *text) {
    fputs(text, stderr);
}

GLuint compile(GLenum type, const char *source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        report("host display: shader compile failed:\n");
        report(log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The modes as constants of one variant, or as uniforms for the general program.
std::string prologue(const gl_variant *v, bool fragment) {
    static const char *const names[] = {"u_kind",      "u_flat", "u_perspective", "u_tex",
                                        "u_linear",    "u_key",  "u_tex_blend",   "u_tex_alpha",
                                        "u_specular",  "u_fog",  "u_alpha_func",  "u_address_u",
                                        "u_address_v", "u_pow2", "u_slotted"};
    std::string text = "#version 330 core\n";
    // Both stages, as their qualifiers must agree.
    text +=
        v && v->affine ? "#define INTERPOLATED noperspective\n" : "#define INTERPOLATED smooth\n";
    const int values[] = {v ? v->kind : 0,      v ? v->flat : 0,       v ? v->perspective : 0,
                          v ? v->tex : 0,       v ? v->linear : 0,     v ? v->key : 0,
                          v ? v->tex_blend : 0, v ? v->tex_alpha : 0,  v ? v->specular : 0,
                          v ? v->fog : 0,       v ? v->alpha_func : 0, v ? v->address_u : 0,
                          v ? v->address_v : 0, v ? v->pow2 : 0,       v ? v->slotted : 0};
    for (int i = 0; i < 15; i++) {
        if ((i == 0) == fragment) continue; // the kind is the vertex stage's, the rest the pixel's
        char line[64];
        if (v)
            snprintf(line, sizeof line, "const int %s = %d;\n", names[i], values[i]);
        else
            snprintf(line, sizeof line, "uniform int %s;\n", names[i]);
        text += line;
    }
    return text;
}

int build_program(const gl_variant *variant, gl_program *out) {
    std::string vertex = prologue(variant, false) + VERTEX_SHADER;
    std::string fragment = prologue(variant, true) + FRAGMENT_SHADER;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex.c_str());
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        report("host display: shader link failed:\n");
        report(log);
        glDeleteProgram(p);
        return 0;
    }
    gl_program &g = *out;
    g = gl_program{};
    g.program = p;
#define U(field, name) g.field = glGetUniformLocation(p, name)
    U(kind, "u_kind");
    U(mvp, "u_mvp");
    U(target, "u_target");
    U(vp_map, "u_vp_map");
    U(vp_z, "u_vp_z");
    U(unlit_color, "u_unlit_color");
    U(flat, "u_flat");
    U(perspective, "u_perspective");
    U(tex, "u_tex");
    U(texels, "u_texels");
    U(tex_size, "u_tex_size");
    U(colors_height, "u_colors_height");
    U(masks, "u_masks");
    U(shifts, "u_shifts");
    U(maxima, "u_maxima");
    U(linear, "u_linear");
    U(address_u, "u_address_u");
    U(address_v, "u_address_v");
    U(pow2, "u_pow2");
    U(slotted, "u_slotted");
    U(key, "u_key");
    U(key_range, "u_key_range");
    U(tex_blend, "u_tex_blend");
    U(tex_alpha, "u_tex_alpha");
    U(specular, "u_specular");
    U(fog, "u_fog");
    U(fog_color, "u_fog_color");
    U(alpha_func, "u_alpha_func");
    U(alpha_ref, "u_alpha_ref");
#undef U
    sh_program(p);
    glUniform1i(g.texels, 0);
    glUniform1i(glGetUniformLocation(p, "u_colors"), 2);
    return 1;
}

void delete_programs(void) {
    for (auto &entry : g_programs)
        glDeleteProgram(entry.second.program);
    g_programs.clear();
    if (g_general.program) glDeleteProgram(g_general.program);
    g_general = gl_program{};
    g_prog_ptr = &g_general;
    g_sh.program = UNKNOWN;
}

// Makes the program of a draw's modes current (built at its first use; the general one
// when specialising is off or a variant fails to build). Uniforms that a variant holds as
// constants have no location there, so setting them is a no-op.
void select_program(const gl_variant &v) {
    gl_program *chosen = &g_general;
    if (g_specialise && variant_fits(v)) {
        uint32_t key = variant_key(v);
        auto found = g_programs.find(key);
        if (found == g_programs.end()) {
            gl_program built{};
            if (build_program(&v, &built)) found = g_programs.emplace(key, built).first;
        }
        if (found != g_programs.end()) chosen = &found->second;
    }
    g_prog_ptr = chosen;
    sh_program(chosen->program);
}

bool current(uint32_t generation) {
    return generation == host_display().generation;
}

void forget_names(host_surface *s) {
    s->gl_color = s->gl_fbo = s->gl_depth = s->gl_tex = 0;
    s->gl_fbo_color = s->gl_fbo_depth = 0;
    s->gl_generation = host_display().generation;
}

GLenum depth_format(uint32_t bits) {
    return bits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
}

// How a target's memory is laid out for OpenGL.
void target_transfer(const host_surface *s, GLenum *format, GLenum *type) {
    if (s->bytes_per_pixel == 4) {
        *format = GL_BGRA;
        *type = GL_UNSIGNED_BYTE;
    } else {
        *format = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
    }
}

void row_length(GLenum which, const host_surface *s) {
    glPixelStorei(which == GL_PACK_ROW_LENGTH ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(which, s->pitch / s->bytes_per_pixel);
}

int ensure_depth(host_surface *z) {
    if (!current(z->gl_generation)) forget_names(z);
    if (z->gl_depth) return 1;
    glGenRenderbuffers(1, &z->gl_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, z->gl_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depth_format(z->zbits), z->width, z->height);
    return z->gl_depth != 0;
}

int ensure_target(host_surface *s) {
    if (!current(s->gl_generation)) forget_names(s);
    if (!s->gl_color) {
        glGenTextures(1, &s->gl_color);
        sh_texture(0, s->gl_color);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The driver keeps it red first whatever layout is named here, so reads ask for
        // that order (read_packed); its present is a drawing pass in every layout.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        s->cpu_dirty = 1; // a new colour buffer starts as the memory says
    }
    if (!s->gl_fbo) glGenFramebuffers(1, &s->gl_fbo);
    GLuint depth = 0;
    if (s->zbuffer) {
        if (!ensure_depth(s->zbuffer)) return 0;
        depth = s->zbuffer->gl_depth;
    }
    if (s->gl_fbo_color != s->gl_color || s->gl_fbo_depth != depth) {
        sh_framebuffer(s->gl_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->gl_color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            report("host display: render target incomplete\n");
            return 0;
        }
        s->gl_fbo_color = s->gl_color;
        s->gl_fbo_depth = depth;
    }
    return 1;
}

void pixels_changed(const host_surface *s);

// 16-bit targets read back as their colour buffer's own bytes (a copy for the driver,
// which keeps them red first) and packed here: the driver's own packing into 5-6-5 takes
// each pixel through a general conversion several times slower, and so does reading them
// in any other byte order. The packing rounds each channel to nearest; it is used when the
// driver packs a ramp of every 8-bit value the same (checked once a context), and the
// driver's conversion otherwise.
int g_read_packed = 1;
uint32_t g_packing_generation = 0;
bool g_packing_matches = false;
std::vector<uint32_t> g_read_buffer;

// One pixel of the colour buffer as read (red in the low byte) in 5-6-5; n / 255 is
// (n + 1 + (n >> 8)) >> 8 for every n it meets.
inline uint32_t pack565(uint32_t c) {
    auto scale = [](uint32_t v, uint32_t maximum) {
        uint32_t n = v * maximum + 127;
        return (n + 1 + (n >> 8)) >> 8;
    };
    return scale(c & 255, 31) << 11 | scale((c >> 8) & 255, 63) << 5 | scale((c >> 16) & 255, 31);
}

bool driver_packs_as_we_do(void) {
    uint32_t ramp[256];
    for (uint32_t i = 0; i < 256; i++)
        ramp[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | i;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    sh_texture(0, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp);
    glGenFramebuffers(1, &fbo);
    sh_framebuffer_one(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    bool same = false;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        uint16_t packed[256] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, packed);
        same = true;
        for (int i = 0; i < 256; i++)
            same = same && packed[i] == pack565(ramp[i]);
    }
    sh_framebuffer_one(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    sh_delete_textures(1, &tex);
    return same;
}

// Packs the 32-bit rows into a 16-bit surface's memory; built for wider vectors too, where
// the processor has them.
#if defined(__clang__)
#define HM_PACK_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define HM_PACK_VECTORS                                                                            \
    __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#endif
HM_PACK_VECTORS void pack_rows(const uint32_t *src, host_surface *s) {
    const size_t w = size_t(s->width);
    for (int32_t y = 0; y < s->height; y++) {
        const uint32_t *row = src + size_t(y) * w;
        auto *dst = reinterpret_cast<uint16_t *>(s->memory + size_t(y) * size_t(s->pitch));
        for (size_t x = 0; x < w; x++)
            dst[x] = uint16_t(pack565(row[x]));
    }
}

// Reads a 16-bit target (its framebuffer bound for reading) into its memory; false
// leaves it to the driver's conversion.
bool read_packed(host_surface *s) {
    if (g_packing_generation != host_display().generation) {
        g_packing_generation = host_display().generation;
        g_packing_matches = driver_packs_as_we_do();
        sh_framebuffer_one(GL_READ_FRAMEBUFFER, s->gl_fbo);
    }
    if (!g_packing_matches) return false;
    g_read_buffer.resize(size_t(s->width) * size_t(s->height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, g_read_buffer.data());
    pack_rows(g_read_buffer.data(), s);
    return true;
}

// A surface's raw pixel values as an integer texture, refreshed when the memory changed.
int ensure_raw(host_surface *s, int force) {
    if (!current(s->gl_generation)) forget_names(s);
    int fresh = 0;
    if (!s->gl_tex) {
        glGenTextures(1, &s->gl_tex);
        fresh = 1;
    }
    sh_texture(0, s->gl_tex);
    int dirty = s->gl_target ? 0 : s->cpu_dirty.exchange(0);
    if (fresh || dirty || force) {
        GLenum internal = GL_R8UI, type = GL_UNSIGNED_BYTE;
        if (s->bytes_per_pixel == 2) {
            internal = GL_R16UI;
            type = GL_UNSIGNED_SHORT;
        } else if (s->bytes_per_pixel == 4) {
            internal = GL_R32UI;
            type = GL_UNSIGNED_INT;
        }
        row_length(GL_UNPACK_ROW_LENGTH, s);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), s->width, s->height, 0, GL_RED_INTEGER,
                     type, s->memory);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        pixels_changed(s);
    }
    return 1;
}

// What a palette's entries are, as a hash: the game rewrites one palette with the entries
// of each page in turn, so colour textures are told apart by what they were made through.
std::unordered_map<const host_palette *, uint64_t> g_palette_versions;
uint64_t g_last_version = 0;

uint64_t palette_version(host_palette *p) {
    if (!p) return 0;
    uint64_t &v = g_palette_versions[p];
    if (p->dirty.exchange(0) || !v) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (const host_palette_entry &e : p->entries)
            for (uint8_t b : {e.red, e.green, e.blue}) {
                h ^= b;
                h *= 0x100000001b3ull;
            }
        v = h ? h : 1;
    }
    return v;
}

// A palettised surface's texels looked up through a palette into colours, alpha 0 where
// its colour key covers the raw value: the pixel then takes one lookup instead of two
// dependent ones. The game draws one surface through several palettes a frame (a page of
// text in its colours, a page of icons each in its own); each palette's copy is a slot, the
// slots stacked in one texture, so that draws of the surface through any of them can go to
// OpenGL as one draw, the vertices naming their slot.
struct colors_slot {
    uint64_t palette = 0; // the version it was made through
    int32_t keyed = 0;
    uint32_t low = 0, high = 0;
    uint64_t used = 0; // the frame it was last drawn with
};
struct colors_texture {
    uint32_t generation = 0;
    uint64_t pixels = 1;      // the version of the raw values
    uint64_t made_pixels = 0; // the version the slots were made from
    GLuint tex = 0;
    std::vector<colors_slot> slots;
    std::vector<uint8_t> rgba; // the slots' colours, one after another
};
std::unordered_map<const host_surface *, colors_texture> g_colors;
// Slots a texture holds at most: more would go past what the driver takes, or cost more
// to upload again than the palettes a frame draws through.
constexpr int32_t COLORS_SLOTS = 16;
// Frames as the colour slots count them: a present or a read of a target ends one.
uint64_t g_colors_frame = 1;
GLint g_max_texture_size = 0;
uint32_t g_max_size_generation = 0;

void pixels_changed(const host_surface *s) {
    if (s->format.flags & HOST_DDPF_PALETTEINDEXED8) g_colors[s].pixels = ++g_last_version;
}

// Appends the surface's colours through `p` to `rgba`.
void make_colors(const host_surface *s, const host_palette *p, std::vector<uint8_t> *rgba) {
    const int bytes = s->bytes_per_pixel;
    const size_t start = rgba->size();
    rgba->resize(start + size_t(s->width) * size_t(s->height) * 4);
    for (int32_t y = 0; y < s->height; y++) {
        const uint8_t *row = s->memory + size_t(y) * size_t(s->pitch);
        uint8_t *out = rgba->data() + start + size_t(y) * size_t(s->width) * 4;
        for (int32_t x = 0; x < s->width; x++, out += 4) {
            uint32_t v = row[size_t(x) * bytes];
            if (bytes == 2) v |= uint32_t(row[size_t(x) * 2 + 1]) << 8;
            if (bytes == 4) memcpy(&v, row + size_t(x) * 4, 4);
            // Without a palette the texels show black.
            host_palette_entry e = p ? p->entries[v & 255u] : host_palette_entry{};
            out[0] = e.red;
            out[1] = e.green;
            out[2] = e.blue;
            out[3] = s->has_src_key && v >= s->src_key.low && v <= s->src_key.high ? 0 : 255;
        }
    }
}

int32_t colors_slot_limit(const host_surface *s) {
    if (g_max_size_generation != host_display().generation) {
        g_max_size_generation = host_display().generation;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_max_texture_size);
    }
    const int32_t fit = s->height > 0 ? g_max_texture_size / s->height : 0;
    return fit < 1 ? 1 : fit < COLORS_SLOTS ? fit : COLORS_SLOTS;
}

// The slot of a surface's colour texture made through its palette's present entries and
// its colour key, -1 when there is none yet.
int find_colors_slot(host_surface *s, colors_texture &c) {
    if (!c.tex || c.generation != host_display().generation || c.made_pixels != c.pixels) return -1;
    const uint64_t version = palette_version(s->palette);
    for (size_t i = 0; i < c.slots.size(); i++) {
        colors_slot &m = c.slots[i];
        if (m.palette == version && m.keyed == s->has_src_key && m.low == s->src_key.low &&
            m.high == s->src_key.high) {
            m.used = g_colors_frame;
            return int(i);
        }
    }
    return -1;
}

// Keeps the slots drawn with in this frame or the last, dropping the rest: a palette
// rewritten every frame (a fade) then holds two slots, not every version it passed.
void drop_stale_slots(const host_surface *s, colors_texture &c) {
    const size_t bytes = size_t(s->width) * size_t(s->height) * 4;
    size_t kept = 0;
    for (size_t i = 0; i < c.slots.size(); i++) {
        if (c.slots[i].used + 1 < g_colors_frame) continue;
        if (kept != i) {
            c.slots[kept] = c.slots[i];
            memmove(c.rgba.data() + kept * bytes, c.rgba.data() + i * bytes, bytes);
        }
        kept++;
    }
    c.slots.resize(kept);
    c.rgba.resize(kept * bytes);
}

// Binds a surface's colour texture with a slot for its palette's present entries (made
// when missing) and returns the slot.
int bind_colors(host_surface *s) {
    colors_texture &c = g_colors[s];
    if (c.generation != host_display().generation) {
        const uint64_t pixels = c.pixels;
        c = colors_texture{};
        c.generation = host_display().generation;
        c.pixels = pixels;
    }
    int slot = find_colors_slot(s, c);
    if (slot < 0) {
        // New pixels make every slot stale; a texture still full starts again with this
        // palette.
        drop_stale_slots(s, c);
        if (c.made_pixels != c.pixels || int32_t(c.slots.size()) >= colors_slot_limit(s)) {
            c.slots.clear();
            c.rgba.clear();
            c.made_pixels = c.pixels;
        }
        make_colors(s, s->palette, &c.rgba);
        c.slots.push_back({palette_version(s->palette), s->has_src_key, s->src_key.low,
                           s->src_key.high, g_colors_frame});
        slot = int(c.slots.size()) - 1;
        // Never rewritten: a texture that queued drawing still reads would make the driver
        // finish that drawing first. The old one lives on inside the driver until then.
        if (c.tex) sh_delete_textures(1, &c.tex);
        glGenTextures(1, &c.tex);
        sh_texture(2, c.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height * GLsizei(c.slots.size()), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, c.rgba.data());
    } else {
        sh_texture(2, c.tex);
    }
    return slot;
}

int bit_lowest(uint32_t v) {
    if (!v) return 0;
    int i = 0;
    while (!(v & 1u)) {
        v >>= 1;
        i++;
    }
    return i;
}

// How a surface's pixel values decode: 1 direct, 2 through its palette; and whether its
// format carries alpha.
int texture_mode(const host_surface *s) {
    return (s->format.flags & HOST_DDPF_PALETTEINDEXED8) ? 2 : 1;
}

int texture_has_alpha(const host_surface *s) {
    return texture_mode(s) == 1 && s->format.a_mask ? 1 : 0;
}

// An address mode of address_mode()'s as the index of its sampler wrap.
int sampler_index(int mode) {
    return mode == HOST_D3DTADDRESS_MIRROR ? 1 : mode == HOST_D3DTADDRESS_CLAMP ? 2 : 0;
}

void make_samplers(void) {
    const GLint wraps[3] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE};
    glGenSamplers(9, &g_samplers[0][0]);
    for (int u = 0; u < 3; u++)
        for (int v = 0; v < 3; v++) {
            GLuint sampler = g_samplers[u][v];
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wraps[u]);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wraps[v]);
        }
}

// Uniforms that decode a surface's pixel values (after its program is selected), read with
// the address modes `address_u` and `address_v`; returns the slot of its colour texture
// (0 for a surface without one), which is also the vertices' slot from here on.
int texture_uniforms(host_surface *s, int address_u, int address_v) {
    const host_ddpixelformat &f = s->format;
    int mode = texture_mode(s);
    int slot = 0;
    ensure_raw(s, 0);
    if (mode == 2) {
        slot = bind_colors(s);
        sh_sampler2(g_samplers[sampler_index(address_u)][sampler_index(address_v)]);
        const size_t slots = g_colors[s].slots.size();
        uniform_1f(g_prog.colors_height, float(s->height) * float(slots));
        uniform_1i(g_prog.slotted, slots > 1 ? 1 : 0);
    }
    sh_slot(float(slot));
    uint32_t masks[4] = {f.r_mask, f.g_mask, f.b_mask, f.a_mask};
    GLuint shifts[4];
    float maxima[4];
    for (int i = 0; i < 4; i++) {
        shifts[i] = GLuint(bit_lowest(masks[i]));
        maxima[i] = mode == 1 ? float(masks[i] >> shifts[i]) : 0.0f;
    }
    uniform_1i(g_prog.tex, mode);
    uniform_2i(g_prog.tex_size, s->width, s->height);
    uniform_4ui(g_prog.masks, masks);
    uniform_4ui(g_prog.shifts, shifts);
    uniform_4f(g_prog.maxima, maxima);
    uniform_1i(g_prog.tex_alpha, texture_has_alpha(s));
    return slot;
}

// Whether a surface's colour texture holds more than one slot, made ready for a draw now
// so that the draw's program can be chosen by it.
int colors_slotted(host_surface *s) {
    if (texture_mode(s) != 2) return 0;
    ensure_raw(s, 0);
    bind_colors(s);
    return g_colors[s].slots.size() > 1 ? 1 : 0;
}

// The shader's address mode of a device's: mirror and clamp as they are, any other wraps.
int address_mode(uint32_t mode) {
    return mode == HOST_D3DTADDRESS_MIRROR || mode == HOST_D3DTADDRESS_CLAMP
               ? int(mode)
               : int(HOST_D3DTADDRESS_WRAP);
}

int sides_pow2(const host_surface *s) {
    auto pow2 = [](int32_t n) { return n > 0 && (n & (n - 1)) == 0; };
    return pow2(s->width) && pow2(s->height) ? 1 : 0;
}

void use_program(const gl_variant &v) {
    select_program(v);
    if (g_sh.vao != g_vao) {
        g_sh.vao = g_vao;
        glBindVertexArray(g_vao); // holds the index buffer's binding
    }
    sh_array_buffer(g_vbo);
}

GLenum blend_factor(uint32_t v, bool src) {
    switch (v) {
    case HOST_D3DBLEND_ZERO:
        return GL_ZERO;
    case HOST_D3DBLEND_ONE:
        return GL_ONE;
    case HOST_D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case HOST_D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case HOST_D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case HOST_D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case HOST_D3DBLEND_DESTALPHA:
        return GL_ONE; // the target keeps no alpha: it reads 1
    case HOST_D3DBLEND_INVDESTALPHA:
        return GL_ZERO;
    case HOST_D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case HOST_D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case HOST_D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case HOST_D3DBLEND_BOTHSRCALPHA:
        return src ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case HOST_D3DBLEND_BOTHINVSRCALPHA:
        return src ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    default:
        return src ? GL_ONE : GL_ZERO;
    }
}

GLenum compare_func(uint32_t v) {
    switch (v) {
    case HOST_D3DCMP_NEVER:
        return GL_NEVER;
    case HOST_D3DCMP_LESS:
        return GL_LESS;
    case HOST_D3DCMP_EQUAL:
        return GL_EQUAL;
    case HOST_D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case HOST_D3DCMP_GREATER:
        return GL_GREATER;
    case HOST_D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case HOST_D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum primitive_mode(uint32_t type) {
    switch (type) {
    case HOST_D3DPT_POINTLIST:
        return GL_POINTS;
    case HOST_D3DPT_LINELIST:
        return GL_LINES;
    case HOST_D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case HOST_D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case HOST_D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

void matrix_multiply(const float_matrix &a, const float_matrix &b, float_matrix *out) {
    float_matrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    *out = r;
}

void color_of(uint32_t c, float *out) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

void upload_vertices(const void *vertices, uint32_t count) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * 32, vertices, GL_STREAM_DRAW);
}

// Cylindrical wrapping: each triangle's coordinates take the short way round.
std::vector<uint8_t> wrap_triangles(uint32_t primitive_type, const uint8_t *vertices,
                                    uint32_t vertex_count, const uint16_t *indices,
                                    uint32_t index_count, int wrap_u, int wrap_v) {
    std::vector<uint32_t> order;
    uint32_t n = indices ? index_count : vertex_count;
    auto at = [&](uint32_t i) { return indices ? uint32_t(indices[i]) : i; };
    if (primitive_type == HOST_D3DPT_TRIANGLELIST) {
        for (uint32_t i = 0; i + 2 < n; i += 3)
            order.insert(order.end(), {at(i), at(i + 1), at(i + 2)});
    } else if (primitive_type == HOST_D3DPT_TRIANGLESTRIP) {
        for (uint32_t i = 0; i + 2 < n; i++) {
            if (i & 1)
                order.insert(order.end(), {at(i + 1), at(i), at(i + 2)});
            else
                order.insert(order.end(), {at(i), at(i + 1), at(i + 2)});
        }
    } else {
        for (uint32_t i = 1; i + 1 < n; i++)
            order.insert(order.end(), {at(i), at(i + 1), at(0)});
    }
    std::vector<uint8_t> out(order.size() * 32);
    for (size_t t = 0; t < order.size(); t += 3) {
        float *first = nullptr;
        for (size_t k = 0; k < 3; k++) {
            uint8_t *dst = &out[(t + k) * 32];
            memcpy(dst, vertices + size_t(order[t + k]) * 32, 32);
            auto *uv = reinterpret_cast<float *>(dst + 24);
            if (!first) {
                first = uv;
                continue;
            }
            for (int c = 0; c < 2; c++) {
                if (!(c == 0 ? wrap_u : wrap_v)) continue;
                float d = uv[c] - first[c];
                if (d > 0.5f)
                    uv[c] -= 1.0f;
                else if (d < -0.5f)
                    uv[c] += 1.0f;
            }
        }
    }
    return out;
}

// The colour of untransformed, unlit vertices: the material's ambient and emissive light.
void unlit_color(const host_d3d_device *dev, float *out) {
    out[0] = out[1] = out[2] = out[3] = 1.0f;
    if (host_d3d_material *m = host_material_by_handle(dev->material_handle)) {
        float ambient[4];
        color_of(dev->ambient, ambient);
        const host_d3d_material_desc &md = m->desc;
        out[0] = fminf(1.0f, md.ambient.r * ambient[0] + md.emissive.r);
        out[1] = fminf(1.0f, md.ambient.g * ambient[1] + md.emissive.g);
        out[2] = fminf(1.0f, md.ambient.b * ambient[2] + md.emissive.b);
        out[3] = md.diffuse.a;
    }
}

// Triangle lists drawn one after another with the same states, matrices, viewport, target
// and texture go to OpenGL as one draw: each draw costs the driver its validation and
// set-up whatever its size, and the game sends a line of text or a window's frame as a
// draw of its own, and changes the palette of a page between runs of text in different
// colours. Draws of one palettised texture through other palettes join when the colour
// texture holds a slot for each. The pending draw goes out before any other OpenGL work,
// so the order of everything OpenGL sees is kept.
int g_batch = 1;

// Everything a draw's OpenGL state is made from; draws of equal keys set the same state.
struct draw_key {
    const host_d3d_device *dev;
    const host_surface *target, *zbuffer, *tex;
    const host_palette *palette;
    float_matrix world, view, projection;
    host_viewport_map map;
    float unlit[4];
    uint32_t states[HOST_D3DRS_COUNT];
    uint32_t vertex_type, clip, keyed, key_low, key_high, affine;
};

struct pending_draw {
    bool active = false;
    draw_key key;
    GLuint colors = 0; // the colour texture it reads, if any
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    std::vector<float> slots; // each vertex's colour slot
    bool mixed = false;       // not all the same slot
};
pending_draw g_pending;
// The vertex slots of a pending draw whose slots differ.
GLuint g_slot_vbo = 0;
uint32_t g_slot_generation = 0;

void make_key(const host_d3d_device *dev, host_surface *tex, uint32_t vertex_type, uint32_t flags,
              int affine, draw_key *k) {
    memset(k, 0, sizeof *k); // padding too, for the comparison
    k->dev = dev;
    k->target = dev->target;
    k->zbuffer = dev->target->zbuffer;
    k->tex = tex;
    k->palette = tex ? tex->palette : nullptr;
    k->world = dev->world;
    k->view = dev->view;
    k->projection = dev->projection;
    host_viewport_mapping(dev->current_viewport, &k->map);
    unlit_color(dev, k->unlit);
    memcpy(k->states, dev->states, sizeof k->states);
    k->vertex_type = vertex_type;
    k->clip = flags & HOST_D3DDP_DONOTCLIP;
    k->affine = uint32_t(affine);
    if (tex) {
        k->keyed = uint32_t(tex->has_src_key);
        k->key_low = tex->src_key.low;
        k->key_high = tex->src_key.high;
    }
}

// The colour slot with which a draw could join the pending one (0 without a colour
// texture): its OpenGL state would be the same and nothing it uses needs uploading first;
// -1 when it cannot.
int joins_pending(const draw_key &k, host_surface *tex) {
    if (!g_pending.active || memcmp(&k, &g_pending.key, sizeof k) != 0) return -1;
    const host_display_state &d = host_display();
    if (k.target->cpu_dirty || !d.garbage_textures.empty() || !d.garbage_framebuffers.empty() ||
        !d.garbage_renderbuffers.empty())
        return -1;
    if (!tex) return 0;
    if (tex->gl_target || tex->cpu_dirty || !current(tex->gl_generation) || !tex->gl_tex) return -1;
    if (texture_mode(tex) == 2) {
        auto c = g_colors.find(tex);
        if (c == g_colors.end() || c->second.tex != g_pending.colors) return -1;
        return find_colors_slot(tex, c->second);
    }
    return !tex->palette || !tex->palette->dirty ? 0 : -1;
}

// Whether the vertex program gives every vertex of a draw a w of 1: transformed vertices
// whose rhw is 1 or is not a usable divisor.
bool unit_w(uint32_t vertex_type, const void *vertices, uint32_t count) {
    if (vertex_type != HOST_D3DVT_TLVERTEX) return false;
    const auto *bytes = static_cast<const uint8_t *>(vertices);
    for (uint32_t i = 0; i < count; i++) {
        float rhw;
        memcpy(&rhw,
               bytes + size_t(i) * sizeof(host_d3d_tlvertex) + offsetof(host_d3d_tlvertex, rhw),
               sizeof rhw);
        if (rhw > 0.0f && !std::isinf(rhw) && rhw != 1.0f) return false;
    }
    return true;
}

// Appends a triangle list's whole triangles, their vertices read through colour slot
// `slot`, to the pending draw; false (and nothing appended) when an index is outside its
// vertices.
bool append_triangles(const uint8_t *vertices, uint32_t vertex_count, const uint16_t *indices,
                      uint32_t count, int slot) {
    count -= count % 3;
    if (indices)
        for (uint32_t i = 0; i < count; i++)
            if (indices[i] >= vertex_count) return false;
    const uint32_t base = uint32_t(g_pending.vertices.size() / 32);
    if (base && float(slot) != g_pending.slots.front()) g_pending.mixed = true;
    g_pending.vertices.insert(g_pending.vertices.end(), vertices,
                              vertices + size_t(vertex_count) * 32);
    g_pending.slots.insert(g_pending.slots.end(), vertex_count, float(slot));
    for (uint32_t i = 0; i < count; i++)
        g_pending.indices.push_back(base + (indices ? uint32_t(indices[i]) : i));
    return true;
}

void flush_pending(void) {
    if (!g_pending.active) return;
    g_pending.active = false;
    if (g_pending.indices.empty()) return;
    upload_vertices(g_pending.vertices.data(), uint32_t(g_pending.vertices.size() / 32));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g_pending.indices.size() * 4),
                 g_pending.indices.data(), GL_STREAM_DRAW);
    if (g_pending.mixed) {
        if (g_slot_generation != host_display().generation) {
            g_slot_generation = host_display().generation;
            glGenBuffers(1, &g_slot_vbo);
        }
        sh_array_buffer(g_slot_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g_pending.slots.size() * sizeof(float)),
                     g_pending.slots.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
        glEnableVertexAttribArray(5);
        sh_array_buffer(g_vbo);
    } else {
        sh_slot(g_pending.slots.front());
    }
    glDrawElements(GL_TRIANGLES, GLsizei(g_pending.indices.size()), GL_UNSIGNED_INT, nullptr);
    if (g_pending.mixed) {
        glDisableVertexAttribArray(5);
        g_sh.slot = UNKNOWN; // the constant value is undefined after an array drew
    }
}

// --- draw states built before play ---------------------------------------------------

// What a software OpenGL builds machine code for at the first draw that meets it: the
// program, the fixed-function state the pixels pass through, and the formats and kinds of
// sides (powers of two or not) of the target and the textures. Built at a draw, it took a
// frame 26-64 ms; so every state that play meets (host_gl_states.h, written from what
// HARROWMERE_GL_STATES records) is drawn once, into a scratch target, when the context is
// made.
struct draw_state {
    uint32_t variant;
    uint32_t blend_src, blend_dst; // UNKNOWN: no blending
    uint32_t depth_func;           // 0: no depth test
    uint32_t depth_mask, depth_bits, depth_clamp, polygon, dither;
    uint32_t raw_bytes, raw_pow2;  // the raw texture: bytes a texel, bit 0 wide, bit 1 high
    uint32_t colors_pow2, sampler; // the colour texture's sides, its sampler (u * 3 + v)
};

#include "host/host_gl_states.h"

gl_variant variant_of(uint32_t key) {
    auto field = [key](int at, int bits) { return int(key >> at & ((1u << bits) - 1)); };
    return gl_variant{field(0, 2),  field(2, 1),  field(3, 1),  field(4, 2),
                      field(6, 1),  field(7, 1),  field(8, 4),  field(12, 1),
                      field(13, 1), field(14, 1), field(15, 4), field(19, 2),
                      field(21, 2), field(23, 1), field(24, 1), field(25, 1)};
}

uint32_t pow2_sides(int32_t width, int32_t height) {
    auto pow2 = [](int32_t n) { return n > 0 && (n & (n - 1)) == 0; };
    return (pow2(width) ? 1u : 0u) | (pow2(height) ? 2u : 0u);
}

// The state of the draw about to go out, from what was last sent.
draw_state state_of_draw(uint32_t variant_key, const host_surface *tex, const host_surface *t) {
    draw_state d{};
    d.variant = variant_key;
    const bool blend = g_sh.caps[CAP_BLEND] == 1;
    d.blend_src = blend ? g_sh.blend_src : UNKNOWN;
    d.blend_dst = blend ? g_sh.blend_dst : UNKNOWN;
    const bool depth = g_sh.caps[CAP_DEPTH] == 1;
    d.depth_func = depth ? g_sh.depth_func : 0;
    d.depth_mask = depth ? g_sh.depth_mask : 0;
    d.depth_bits = t->zbuffer ? (t->zbuffer->zbits == 16 ? 16 : 24) : 0;
    d.depth_clamp = g_sh.caps[CAP_DEPTH_CLAMP];
    d.polygon = g_sh.polygon;
    d.dither = g_sh.caps[CAP_DITHER];
    if (tex) {
        d.raw_bytes = uint32_t(tex->bytes_per_pixel);
        d.raw_pow2 = pow2_sides(tex->width, tex->height);
        if (texture_mode(tex) == 2) {
            auto c = g_colors.find(tex);
            const int32_t slots = c != g_colors.end() ? int32_t(c->second.slots.size()) : 1;
            d.colors_pow2 = pow2_sides(tex->width, tex->height * slots);
            d.sampler = g_sh.sampler2 == UNKNOWN ? 0 : [] {
                for (int i = 0; i < 9; i++)
                    if (g_samplers[i / 3][i % 3] == g_sh.sampler2) return uint32_t(i);
                return 0u;
            }();
        }
    }
    return d;
}

// HARROWMERE_GL_STATES: each draw state met for the first time in the run is appended to
// this file as a line of host_gl_states.h.
struct state_record {
    bool checked = false;
    FILE *file = nullptr;
    std::vector<draw_state> seen;
};
state_record g_state_record;

void note_draw_state(const gl_variant &v, const host_surface *tex, const host_surface *t) {
    state_record &r = g_state_record;
    if (!r.checked) {
        r.checked = true;
        const char *path = getenv("HARROWMERE_GL_STATES");
        if (path && *path) r.file = fopen(path, "a");
    }
    if (!r.file || !variant_fits(v)) return;
    const draw_state d = state_of_draw(variant_key(v), tex, t);
    for (const draw_state &e : r.seen)
        if (!memcmp(&e, &d, sizeof d)) return;
    r.seen.push_back(d);
    fprintf(r.file, "    {0x%08x, 0x%x, 0x%x, 0x%x, %u, %u, %u, 0x%x, %u, %u, %u, %u, %u},\n",
            d.variant, d.blend_src, d.blend_dst, d.depth_func, d.depth_mask, d.depth_bits,
            d.depth_clamp, d.polygon, d.dither, d.raw_bytes, d.raw_pow2, d.colors_pow2, d.sampler);
    fflush(r.file);
}

// A scratch texture whose sides are powers of two or not as `pow2` says.
GLuint scratch_texture(GLenum internal, GLenum format, GLenum type, uint32_t pow2) {
    const GLsizei w = (pow2 & 1) ? 8 : 6, h = (pow2 & 2) ? 8 : 6;
    std::vector<uint32_t> zeros(size_t(w) * size_t(h));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    sh_texture(0, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, zeros.data());
    return tex;
}

// Draws each state of the table once into an 8x8 scratch target with the target's
// formats; milliseconds it took.
double warm_draw_states(void) {
    const auto start = std::chrono::steady_clock::now();
    GLuint color = scratch_texture(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 3);
    GLuint depths[2] = {};
    glGenRenderbuffers(2, depths);
    GLuint fbos[3] = {};
    glGenFramebuffers(3, fbos);
    for (int i = 0; i < 3; i++) {
        sh_framebuffer(fbos[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (i) {
            glBindRenderbuffer(GL_RENDERBUFFER, depths[i - 1]);
            glRenderbufferStorage(GL_RENDERBUFFER, depth_format(i == 1 ? 16 : 24), 8, 8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      depths[i - 1]);
        }
    }
    GLuint raw[3][4] = {}, colors[4] = {};
    for (int b = 0; b < 3; b++)
        for (uint32_t p = 0; p < 4; p++) {
            const GLenum internal[3] = {GL_R8UI, GL_R16UI, GL_R32UI};
            const GLenum type[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};
            raw[b][p] = scratch_texture(internal[b], GL_RED_INTEGER, type[b], p);
            if (!b) colors[p] = scratch_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, p);
        }
    const host_d3d_tlvertex triangle[3] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0.0f, 0.0f},
        {8.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 1.0f, 0.0f},
        {0.0f, 8.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0.0f, 1.0f},
    };
    for (const draw_state &d : DRAW_STATES) {
        const gl_variant v = variant_of(d.variant);
        if (!variant_fits(v)) continue;
        use_program(v);
        if (g_prog_ptr == &g_general) continue; // the variant did not build
        sh_framebuffer(fbos[d.depth_bits == 16 ? 1 : d.depth_bits ? 2 : 0]);
        sh_viewport(0, 0, 8, 8);
        sh_cap(CAP_SCISSOR, true);
        sh_scissor(0, 0, 8, 8);
        sh_cap(CAP_DEPTH, d.depth_func != 0);
        if (d.depth_func) {
            sh_depth_func(d.depth_func);
            sh_depth_mask(d.depth_mask != 0);
        }
        sh_cap(CAP_DEPTH_CLAMP, d.depth_clamp == 1);
        sh_cap(CAP_CULL, false);
        sh_cap(CAP_BLEND, d.blend_src != UNKNOWN);
        if (d.blend_src != UNKNOWN) sh_blend_func(d.blend_src, d.blend_dst);
        sh_polygon_mode(d.polygon == UNKNOWN ? GL_FILL : d.polygon);
        sh_cap(CAP_DITHER, d.dither == 1);
        sh_alpha_mask(false);
        const int bytes = d.raw_bytes == 4 ? 2 : d.raw_bytes == 2 ? 1 : 0;
        if (v.tex) sh_texture(0, raw[bytes][d.raw_pow2 & 3]);
        if (v.tex == 2) {
            sh_texture(2, colors[d.colors_pow2 & 3]);
            sh_sampler2(g_samplers[d.sampler / 3 % 3][d.sampler % 3]);
        }
        sh_slot(0.0f);
        upload_vertices(triangle, 3);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFinish();
    glDeleteFramebuffers(3, fbos);
    glDeleteRenderbuffers(2, depths);
    sh_delete_textures(1, &color);
    sh_delete_textures(12, &raw[0][0]);
    sh_delete_textures(4, colors);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}
double g_warm_ms = 0;

} // namespace

// --- Mesa's rasteriser threads ------------------------------------------------------

// Measured on the game's frames: at 640x480 every thread past the first costs more CPU
// than it saves (each binds, wakes and waits for its share of the frame's tiles), and
// Mesa's default of one a core costs a third more CPU and ten times the context switches.
// So one thread for each 640x480 of frame, and no more than a quarter of the cores, so
// that a busy machine is not asked for cores it cannot give.
int host_gl_raster_threads(int cores, int width, int height) {
    constexpr int64_t SHARE = 640 * 480;
    constexpr int MESA_MOST = 16;
    const int64_t pixels = int64_t(width > 0 ? width : 1) * (height > 0 ? height : 1);
    int64_t threads = (pixels + SHARE - 1) / SHARE;
    if (threads > cores / 4) threads = cores / 4;
    if (threads > MESA_MOST) threads = MESA_MOST;
    return threads < 1 ? 1 : int(threads);
}

void hgl_choose_raster_threads(int width, int height) {
    if (getenv("LP_NUM_THREADS")) return; // the person running the program chose
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    char text[16];
    snprintf(text, sizeof text, "%d", host_gl_raster_threads(cores, width, height));
    setenv("LP_NUM_THREADS", text, 0);
}

// --- context -----------------------------------------------------------------------

void host_gl_specialise(int on) {
    g_specialise = on ? 1 : 0;
}

void host_gl_read_packed(int on) {
    g_read_packed = on ? 1 : 0;
}

void host_gl_batch(int on) {
    if (hgl_on_thread()) flush_pending();
    g_batch = on ? 1 : 0;
}

int hgl_on_thread(void) {
    return host_display().gl_ready && std::this_thread::get_id() == g_thread;
}

int hgl_create_context(SDL_Window *window) {
    host_display_state &d = host_display();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A window made without OpenGL has none to give; the reason is why it was made so.
    const char *unavailable = nullptr;
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) unavailable = host_gl_unavailable();
    SDL_GLContext context = unavailable ? nullptr : SDL_GL_CreateContext(window);
    if (!context) {
        char line[512];
        snprintf(line, sizeof line, "host display: no OpenGL 3.3 context: %s\n",
                 unavailable ? unavailable : SDL_GetError());
        report(line);
        return 0;
    }
    SDL_GL_MakeCurrent(window, context);
    d.window = window;
    d.context = context;
    d.generation++;
    g_thread = std::this_thread::get_id();
    sh_reset();
    if (!build_program(nullptr, &g_general)) {
        SDL_GL_DeleteContext(context);
        d.context = nullptr;
        d.window = nullptr;
        return 0;
    }
    make_samplers();
    glGenVertexArrays(1, &g_vao);
    glGenBuffers(1, &g_vbo);
    glGenBuffers(1, &g_ebo);
    glBindVertexArray(g_vao);
    g_sh.vao = g_vao;
    sh_array_buffer(g_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_ebo);
    auto offset = [](size_t n) { return reinterpret_cast<const void *>(n); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 32, offset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, offset(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, offset(20));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 32, offset(24));
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    sh_cap(CAP_DITHER, false);
    SDL_GL_SetSwapInterval(0);
    g_warm_ms = warm_draw_states();
    char line[128];
    snprintf(line, sizeof line, "host display: %zu draw states made ready in %.0f ms\n",
             sizeof DRAW_STATES / sizeof DRAW_STATES[0], g_warm_ms);
    host_debugger_output(line);
    d.gl_ready = 1;
    return 1;
}

void hgl_destroy_context(void) {
    host_display_state &d = host_display();
    if (!d.gl_ready) return;
    if (hgl_on_thread()) {
        flush_pending();
        hgl_collect_garbage();
        delete_programs();
        glDeleteSamplers(9, &g_samplers[0][0]);
        glDeleteVertexArrays(1, &g_vao);
        glDeleteBuffers(1, &g_vbo);
        glDeleteBuffers(1, &g_ebo);
        SDL_GL_MakeCurrent(d.window, nullptr);
    }
    SDL_GL_DeleteContext(d.context);
    d.context = nullptr;
    d.window = nullptr;
    d.gl_ready = 0;
    g_pending.active = false;
    d.generation++; // every name made so far is gone with the context
    d.garbage_textures.clear();
    d.garbage_framebuffers.clear();
    d.garbage_renderbuffers.clear();
    g_colors.clear(); // their names went with the context
}

void hgl_collect_garbage(void) {
    host_display_state &d = host_display();
    if (!d.garbage_textures.empty() || !d.garbage_framebuffers.empty() ||
        !d.garbage_renderbuffers.empty())
        flush_pending(); // it may draw with what is to go
    if (!d.garbage_textures.empty()) {
        sh_delete_textures(GLsizei(d.garbage_textures.size()), d.garbage_textures.data());
        d.garbage_textures.clear();
    }
    if (!d.garbage_framebuffers.empty()) {
        glDeleteFramebuffers(GLsizei(d.garbage_framebuffers.size()), d.garbage_framebuffers.data());
        sh_forget_bindings();
        d.garbage_framebuffers.clear();
    }
    if (!d.garbage_renderbuffers.empty()) {
        glDeleteRenderbuffers(GLsizei(d.garbage_renderbuffers.size()),
                              d.garbage_renderbuffers.data());
        d.garbage_renderbuffers.clear();
    }
}

void hgl_release_surface(host_surface *s) {
    host_display_state &d = host_display();
    if (d.gl_ready && current(s->gl_generation)) {
        // Names are deleted on the context's thread, at its next draw or present.
        if (s->gl_color) d.garbage_textures.push_back(s->gl_color);
        if (s->gl_tex) d.garbage_textures.push_back(s->gl_tex);
        if (s->gl_fbo) d.garbage_framebuffers.push_back(s->gl_fbo);
        if (s->gl_depth) d.garbage_renderbuffers.push_back(s->gl_depth);
        auto colors = g_colors.find(s);
        if (colors != g_colors.end() && current(colors->second.generation))
            if (colors->second.tex) d.garbage_textures.push_back(colors->second.tex);
        if (hgl_on_thread()) hgl_collect_garbage();
    }
    g_colors.erase(s);
    if (s->gl_color) s->cpu_dirty = 1; // the memory is all that is left of the pixels
    forget_names(s);
}

void hgl_release_palette(host_palette *p) {
    g_palette_versions.erase(p);
}

// --- targets -----------------------------------------------------------------------

int hgl_target_prepare(host_surface *s) {
    flush_pending();
    if (!ensure_target(s)) return 0;
    if (s->cpu_dirty.exchange(0)) {
        GLenum format, type;
        target_transfer(s, &format, &type);
        sh_texture(0, s->gl_color);
        row_length(GL_UNPACK_ROW_LENGTH, s);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s->width, s->height, format, type, s->memory);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        s->gpu_newer = 0;
    }
    return 1;
}

int hgl_target_read(host_surface *s) {
    if (!hgl_target_prepare(s)) return 0;
    g_colors_frame++;
    if (!s->gpu_newer) return 1;
    sh_framebuffer_one(GL_READ_FRAMEBUFFER, s->gl_fbo);
    if (s->bytes_per_pixel != 2 || !g_read_packed || !read_packed(s)) {
        GLenum format, type;
        target_transfer(s, &format, &type);
        row_length(GL_PACK_ROW_LENGTH, s);
        glReadPixels(0, 0, s->width, s->height, format, type, s->memory);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    s->gpu_newer = 0;
    return 1;
}

void hgl_chain_reattach(host_surface *root) {
    flush_pending();
    for (host_surface *s = root; s; s = s->chain_next)
        if (s->gl_color || s->gl_fbo) ensure_target(s);
}

static void present_window(host_surface *front);

int hgl_present(host_surface *front) {
    if (!hgl_target_prepare(front)) return 0;
    if (host_snapshot_due(front) && hgl_target_read(front)) host_snapshot_write(front);
    // Headless, the copy into the window and the swap (a drawing pass of the driver's, a
    // sixth of a frame) would show the frame to no one. The frame is still waited for, as
    // the swap waits: the driver frees what a frame deleted only once it has drawn it, and
    // unwaited frames held 70 MiB more (a flush alone did not return it).
    if (!host_video_shows_nothing())
        present_window(front);
    else
        glFinish();
    g_colors_frame++;
    hgl_collect_garbage();
    return 1;
}

static void present_window(host_surface *front) {
    host_display_state &d = host_display();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(d.window, &dw, &dh);
    if (dw < 1 || dh < 1) {
        dw = front->width;
        dh = front->height;
    }
    sh_framebuffer_one(GL_READ_FRAMEBUFFER, front->gl_fbo);
    sh_framebuffer_one(GL_DRAW_FRAMEBUFFER, 0);
    sh_cap(CAP_SCISSOR, false);
    // Target rows run top-down; the window's run bottom-up.
    glBlitFramebuffer(0, 0, front->width, front->height, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      (dw == front->width && dh == front->height) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(d.window);
}

int hgl_clear(host_surface *t, const host_d3d_rect *rects, uint32_t count, uint32_t flags,
              const float *rgba, float depth) {
    flush_pending();
    bool whole = false;
    for (uint32_t i = 0; i < count; i++)
        if (rects[i].x1 <= 0 && rects[i].y1 <= 0 && rects[i].x2 >= t->width &&
            rects[i].y2 >= t->height)
            whole = true;
    if (!ensure_target(t)) return 0;
    if (whole && (flags & HOST_D3DCLEAR_TARGET))
        t->cpu_dirty = 0; // the pending memory would be covered at once
    if (!hgl_target_prepare(t)) return 0;
    GLbitfield mask = 0;
    if (flags & HOST_D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & HOST_D3DCLEAR_ZBUFFER) && t->zbuffer) mask |= GL_DEPTH_BUFFER_BIT;
    if (!mask) return 1;
    sh_framebuffer(t->gl_fbo);
    sh_viewport(0, 0, t->width, t->height);
    sh_alpha_mask(true);
    sh_depth_mask(true);
    glClearColor(rgba[0], rgba[1], rgba[2], 1.0f);
    glClearDepth(depth);
    sh_cap(CAP_SCISSOR, true);
    for (uint32_t i = 0; i < count; i++) {
        int x1 = rects[i].x1 < 0 ? 0 : rects[i].x1;
        int y1 = rects[i].y1 < 0 ? 0 : rects[i].y1;
        int x2 = rects[i].x2 > t->width ? t->width : rects[i].x2;
        int y2 = rects[i].y2 > t->height ? t->height : rects[i].y2;
        if (x1 >= x2 || y1 >= y2) continue;
        sh_scissor(x1, y1, x2 - x1, y2 - y1);
        glClear(mask);
    }
    if (mask & GL_COLOR_BUFFER_BIT) t->gpu_newer = 1;
    return 1;
}

int hgl_fill(host_surface *t, const host_rect *r, uint32_t value) {
    const host_ddpixelformat &f = t->format;
    uint32_t masks[3] = {f.r_mask, f.g_mask, f.b_mask};
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; i++) {
        int shift = bit_lowest(masks[i]);
        uint32_t maximum = masks[i] >> shift;
        if (maximum) rgba[i] = float((value & masks[i]) >> shift) / float(maximum);
    }
    host_d3d_rect rect = {r->left, r->top, r->right, r->bottom};
    return hgl_clear(t, &rect, 1, HOST_D3DCLEAR_TARGET, rgba, 1.0f);
}

int hgl_blit(host_surface *dest, const host_rect *dr, host_surface *src, const host_rect *sr,
             int key, const host_color_key *color_key) {
    if (!hgl_target_prepare(dest)) return 0;
    if (src->gl_target && !key && src != dest) {
        if (!hgl_target_prepare(src)) return 0;
        sh_framebuffer_one(GL_READ_FRAMEBUFFER, src->gl_fbo);
        sh_framebuffer_one(GL_DRAW_FRAMEBUFFER, dest->gl_fbo);
        sh_cap(CAP_SCISSOR, false);
        glBlitFramebuffer(sr->left, sr->top, sr->right, sr->bottom, dr->left, dr->top, dr->right,
                          dr->bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        dest->gpu_newer = 1;
        return 1;
    }
    // Otherwise the source's pixel values are drawn as a textured quad.
    int force = 0;
    if (src->gl_target) {
        if (!hgl_target_read(src)) return 0;
        force = 1;
    }
    gl_variant variant{3,
                       0,
                       1,
                       texture_mode(src),
                       0,
                       key,
                       HOST_D3DTBLEND_COPY,
                       texture_has_alpha(src),
                       0,
                       0,
                       HOST_D3DCMP_ALWAYS,
                       HOST_D3DTADDRESS_CLAMP,
                       HOST_D3DTADDRESS_CLAMP,
                       0,
                       1,
                       colors_slotted(src)};
    use_program(variant);
    if (force) ensure_raw(src, 1);
    texture_uniforms(src, HOST_D3DTADDRESS_CLAMP, HOST_D3DTADDRESS_CLAMP);
    sh_framebuffer(dest->gl_fbo);
    sh_viewport(0, 0, dest->width, dest->height);
    sh_cap(CAP_SCISSOR, false);
    sh_cap(CAP_DEPTH, false);
    sh_cap(CAP_DEPTH_CLAMP, false);
    sh_cap(CAP_CULL, false);
    sh_cap(CAP_BLEND, false);
    sh_polygon_mode(GL_FILL);
    sh_alpha_mask(false);
    uniform_1i(g_prog.kind, 3);
    uniform_2f(g_prog.target, float(dest->width), float(dest->height));
    uniform_1i(g_prog.flat, 0);
    uniform_1i(g_prog.perspective, 1);
    uniform_1i(g_prog.linear, 0);
    uniform_1i(g_prog.address_u, HOST_D3DTADDRESS_CLAMP);
    uniform_1i(g_prog.address_v, HOST_D3DTADDRESS_CLAMP);
    uniform_1i(g_prog.pow2, 0);
    uniform_1i(g_prog.key, key);
    uniform_2ui(g_prog.key_range, color_key->low, color_key->high);
    uniform_1i(g_prog.tex_blend, HOST_D3DTBLEND_COPY);
    uniform_1i(g_prog.specular, 0);
    uniform_1i(g_prog.fog, 0);
    uniform_1i(g_prog.alpha_func, HOST_D3DCMP_ALWAYS);
    note_draw_state(variant, src, dest);
    float u0 = float(sr->left) / float(src->width), u1 = float(sr->right) / float(src->width);
    float v0 = float(sr->top) / float(src->height), v1 = float(sr->bottom) / float(src->height);
    float x0 = float(dr->left), x1 = float(dr->right), y0 = float(dr->top), y1 = float(dr->bottom);
    host_d3d_tlvertex quad[4] = {
        {x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u0, v0},
        {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u1, v0},
        {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u1, v1},
        {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, u0, v1},
    };
    // Texel centres: the quad's edges are pixel edges, so shift them back half a pixel.
    for (auto &v : quad) {
        v.sx -= 0.5f;
        v.sy -= 0.5f;
    }
    upload_vertices(quad, 4);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    dest->gpu_newer = 1;
    return 1;
}

// --- drawing -----------------------------------------------------------------------

uint32_t hgl_draw(host_d3d_device *dev, uint32_t primitive_type, uint32_t vertex_type,
                  const void *vertices, uint32_t vertex_count, int indexed, const uint16_t *indices,
                  uint32_t index_count, uint32_t flags) {
    host_surface *t = dev->target;
    uint32_t count = indexed ? index_count : vertex_count;
    if (!count) return HOST_DD_OK;
    const uint32_t *s = dev->states;
    host_surface *tex = host_texture_by_handle(s[HOST_D3DRS_TEXTUREHANDLE]);
    int wrap_u = s[HOST_D3DRS_WRAPU] != 0, wrap_v = s[HOST_D3DRS_WRAPV] != 0;
    const bool batchable =
        g_batch && primitive_type == HOST_D3DPT_TRIANGLELIST && !(tex && (wrap_u || wrap_v));
    const int affine = unit_w(vertex_type, vertices, vertex_count) ? 1 : 0;
    draw_key key;
    if (batchable) {
        make_key(dev, tex, vertex_type, flags, affine, &key);
        const int slot = joins_pending(key, tex);
        if (slot >= 0 && append_triangles(static_cast<const uint8_t *>(vertices), vertex_count,
                                          indexed ? indices : nullptr, count, slot))
            return HOST_DD_OK;
    }
    if (!hgl_target_prepare(t)) return HOST_DDERR_GENERIC;
    hgl_collect_garbage();
    uint32_t func = s[HOST_D3DRS_ALPHATESTENABLE] ? s[HOST_D3DRS_ALPHAFUNC] : HOST_D3DCMP_ALWAYS;
    const int address_u = tex ? address_mode(s[HOST_D3DRS_TEXTUREADDRESSU]) : 0;
    const int address_v = tex ? address_mode(s[HOST_D3DRS_TEXTUREADDRESSV]) : 0;
    gl_variant variant{int(vertex_type),
                       s[HOST_D3DRS_SHADEMODE] == HOST_D3DSHADE_FLAT ? 1 : 0,
                       s[HOST_D3DRS_TEXTUREPERSPECTIVE] ? 1 : 0,
                       tex ? texture_mode(tex) : 0,
                       tex && s[HOST_D3DRS_TEXTUREMAG] == HOST_D3DFILTER_LINEAR ? 1 : 0,
                       tex && s[HOST_D3DRS_COLORKEYENABLE] && tex->has_src_key ? 1 : 0,
                       tex ? int(s[HOST_D3DRS_TEXTUREMAPBLEND]) : 0,
                       tex ? texture_has_alpha(tex) : 0,
                       s[HOST_D3DRS_SPECULARENABLE] ? 1 : 0,
                       s[HOST_D3DRS_FOGENABLE] ? 1 : 0,
                       int(func),
                       address_u,
                       address_v,
                       tex ? sides_pow2(tex) : 0,
                       affine,
                       tex ? colors_slotted(tex) : 0};
    use_program(variant);
    sh_framebuffer(t->gl_fbo);
    sh_viewport(0, 0, t->width, t->height);

    host_viewport_map map;
    host_viewport_mapping(dev->current_viewport, &map);
    sh_cap(CAP_SCISSOR, true);
    if (flags & HOST_D3DDP_DONOTCLIP)
        sh_scissor(0, 0, t->width, t->height);
    else if (vertex_type == HOST_D3DVT_TLVERTEX)
        sh_scissor(map.rect_x, map.rect_y, map.rect_w, map.rect_h);
    else
        sh_scissor(map.clip_x0, map.clip_y0, map.clip_x1 - map.clip_x0, map.clip_y1 - map.clip_y0);

    const bool depth = s[HOST_D3DRS_ZENABLE] && t->zbuffer;
    sh_cap(CAP_DEPTH, depth);
    if (depth) {
        sh_depth_func(compare_func(s[HOST_D3DRS_ZFUNC]));
        sh_depth_mask(s[HOST_D3DRS_ZWRITEENABLE] != 0);
    }
    sh_cap(CAP_DEPTH_CLAMP, vertex_type == HOST_D3DVT_TLVERTEX);
    // Screen-clockwise triangles are counter-clockwise on the target, whose y runs down.
    const uint32_t cull = s[HOST_D3DRS_CULLMODE];
    sh_cap(CAP_CULL, cull == HOST_D3DCULL_CW || cull == HOST_D3DCULL_CCW);
    if (cull == HOST_D3DCULL_CW || cull == HOST_D3DCULL_CCW)
        sh_cull_face(cull == HOST_D3DCULL_CW ? GL_FRONT : GL_BACK);
    sh_cap(CAP_BLEND, s[HOST_D3DRS_ALPHABLENDENABLE] != 0);
    if (s[HOST_D3DRS_ALPHABLENDENABLE]) {
        // The two "both" source factors set the destination factor as well.
        uint32_t src = s[HOST_D3DRS_SRCBLEND], dest = s[HOST_D3DRS_DESTBLEND];
        if (src == HOST_D3DBLEND_BOTHSRCALPHA || src == HOST_D3DBLEND_BOTHINVSRCALPHA) dest = src;
        sh_blend_func(blend_factor(src, true), blend_factor(dest, false));
    }
    uint32_t fill = s[HOST_D3DRS_FILLMODE];
    sh_polygon_mode(fill == HOST_D3DFILL_WIREFRAME ? GL_LINE
                    : fill == HOST_D3DFILL_POINT   ? GL_POINT
                                                   : GL_FILL);
    sh_cap(CAP_DITHER, s[HOST_D3DRS_DITHERENABLE] != 0);
    sh_alpha_mask(false);

    uniform_1i(g_prog.kind, int(vertex_type));
    uniform_2f(g_prog.target, float(t->width), float(t->height));
    if (vertex_type != HOST_D3DVT_TLVERTEX) {
        // Transformed vertices use neither the matrices nor the viewport's mapping.
        float_matrix wv, mvp;
        matrix_multiply(dev->world, dev->view, &wv);
        matrix_multiply(wv, dev->projection, &mvp);
        uniform_matrix(g_prog.mvp, mvp);
        const float vp_map[4] = {map.ox, map.oy, map.sx, map.sy};
        uniform_4f(g_prog.vp_map, vp_map);
        uniform_2f(g_prog.vp_z, map.min_z, map.max_z);
        float unlit[4];
        unlit_color(dev, unlit);
        uniform_4f(g_prog.unlit_color, unlit);
    }
    uniform_1i(g_prog.flat, s[HOST_D3DRS_SHADEMODE] == HOST_D3DSHADE_FLAT ? 1 : 0);
    uniform_1i(g_prog.perspective, s[HOST_D3DRS_TEXTUREPERSPECTIVE] ? 1 : 0);

    int slot = 0;
    if (tex) {
        slot = texture_uniforms(tex, address_u, address_v);
        int linear = s[HOST_D3DRS_TEXTUREMAG] == HOST_D3DFILTER_LINEAR;
        uniform_1i(g_prog.linear, linear);
        uniform_1i(g_prog.address_u, address_u);
        uniform_1i(g_prog.address_v, address_v);
        uniform_1i(g_prog.pow2, sides_pow2(tex));
        int key = s[HOST_D3DRS_COLORKEYENABLE] && tex->has_src_key;
        uniform_1i(g_prog.key, key);
        uniform_2ui(g_prog.key_range, tex->src_key.low, tex->src_key.high);
        uniform_1i(g_prog.tex_blend, int(s[HOST_D3DRS_TEXTUREMAPBLEND]));
    } else {
        uniform_1i(g_prog.tex, 0);
        uniform_1i(g_prog.key, 0);
    }
    uniform_1i(g_prog.specular, s[HOST_D3DRS_SPECULARENABLE] ? 1 : 0);
    uniform_1i(g_prog.fog, s[HOST_D3DRS_FOGENABLE] ? 1 : 0);
    float fog[4];
    color_of(s[HOST_D3DRS_FOGCOLOR], fog);
    uniform_3f(g_prog.fog_color, fog);
    uniform_1i(g_prog.alpha_func, int(func));
    uint32_t ref = s[HOST_D3DRS_ALPHAREF];
    uniform_1f(g_prog.alpha_ref, float(ref > 255 ? 255 : ref));
    note_draw_state(variant, tex, t);

    GLenum mode = primitive_mode(primitive_type);
    bool triangles = primitive_type >= HOST_D3DPT_TRIANGLELIST;
    if (batchable) {
        g_pending.key = key;
        g_pending.colors = tex && texture_mode(tex) == 2 ? g_colors[tex].tex : 0;
        g_pending.vertices.clear();
        g_pending.indices.clear();
        g_pending.slots.clear();
        g_pending.mixed = false;
        g_pending.active = append_triangles(static_cast<const uint8_t *>(vertices), vertex_count,
                                            indexed ? indices : nullptr, count, slot);
    }
    if (g_pending.active) {
        // Held: drawn when the next draw does not join it, or before any other OpenGL work.
    } else if (tex && triangles && (wrap_u || wrap_v)) {
        std::vector<uint8_t> expanded =
            wrap_triangles(primitive_type, static_cast<const uint8_t *>(vertices), vertex_count,
                           indexed ? indices : nullptr, index_count, wrap_u, wrap_v);
        if (expanded.empty()) return HOST_DD_OK;
        upload_vertices(expanded.data(), uint32_t(expanded.size() / 32));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(expanded.size() / 32));
    } else {
        upload_vertices(vertices, vertex_count);
        if (indexed) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(index_count) * 2, indices,
                         GL_STREAM_DRAW);
            glDrawElements(mode, GLsizei(index_count), GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(mode, 0, GLsizei(vertex_count));
        }
    }
    t->gpu_newer = 1;
    return HOST_DD_OK;
}
