// Host execute buffers: the first Direct3D interface's buffers of vertices and
// instructions, created on a device, locked for writing and executed on a viewport.
// Executing interprets the instruction bytes (render, light and transform states,
// process vertices, triangles, exit) as calls on the host device; a buffer whose bytes
// do not form a complete, in-bounds instruction stream is refused before any call.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "host/host_display.h"
#include "host/host_result.h"

// Instruction opcodes, process-vertices operations, buffer-description flags and
// execute flags.
enum : uint32_t {
    HOST_D3DOP_POINT = 1,
    HOST_D3DOP_LINE = 2,
    HOST_D3DOP_TRIANGLE = 3,
    HOST_D3DOP_MATRIXLOAD = 4,
    HOST_D3DOP_MATRIXMULTIPLY = 5,
    HOST_D3DOP_STATETRANSFORM = 6,
    HOST_D3DOP_STATELIGHT = 7,
    HOST_D3DOP_STATERENDER = 8,
    HOST_D3DOP_PROCESSVERTICES = 9,
    HOST_D3DOP_TEXTURELOAD = 10,
    HOST_D3DOP_EXIT = 11,
    HOST_D3DOP_BRANCHFORWARD = 12,
    HOST_D3DOP_SPAN = 13,
    HOST_D3DOP_SETSTATUS = 14,

    HOST_D3DPROCESSVERTICES_TRANSFORMLIGHT = 0,
    HOST_D3DPROCESSVERTICES_TRANSFORM = 1,
    HOST_D3DPROCESSVERTICES_COPY = 2,
    HOST_D3DPROCESSVERTICES_OPMASK = 7,

    HOST_D3DTRIFLAG_EDGEENABLETRIANGLE = 0x0700,

    HOST_D3DDEB_BUFSIZE = 1,
    HOST_D3DEXECUTE_CLIPPED = 1,
    HOST_D3DEXECUTE_UNCLIPPED = 2,
};

// Sizes of the instruction header and of each instruction's entries.
enum : uint32_t {
    HOST_EXEC_HEADER_SIZE = 4,
    HOST_EXEC_VERTEX_SIZE = 32,
    HOST_EXEC_STATE_SIZE = 8,
    HOST_EXEC_PROCESS_SIZE = 16,
    HOST_EXEC_TRIANGLE_SIZE = 8,
    HOST_EXEC_DESC_SIZE = 20,
    HOST_EXEC_DATA_SIZE = 48,
};

// The instruction stream's records, each listed once for the compiler that writes a
// buffer and the interpreter that runs it.
struct host_d3d_instruction {
    uint8_t opcode;
    uint8_t size; // of each entry
    uint16_t count;
};

// A render, light or transform state entry.
struct host_d3d_state {
    uint32_t state;
    uint32_t value;
};

struct host_d3d_process_vertices {
    uint32_t flags;
    uint16_t start;
    uint16_t dest;
    uint32_t count;
    uint32_t reserved;
};

struct host_d3d_triangle {
    uint16_t vertex[3];
    uint16_t flags;
};

template <class Io, record_of<host_d3d_instruction> R> void io_fields(Io &io, R &r) {
    io.field(r.opcode);
    io.field(r.size);
    io.field(r.count);
}

template <class Io, record_of<host_d3d_state> R> void io_fields(Io &io, R &r) {
    io.field(r.state);
    io.field(r.value);
}

template <class Io, record_of<host_d3d_process_vertices> R> void io_fields(Io &io, R &r) {
    io.field(r.flags);
    io.field(r.start);
    io.field(r.dest);
    io.field(r.count);
    io.field(r.reserved);
}

template <class Io, record_of<host_d3d_triangle> R> void io_fields(Io &io, R &r) {
    io.field(r.vertex);
    io.field(r.flags);
}

// The buffer description; its size word is 20 whatever sizeof says on 64-bit.
struct host_d3d_execute_buffer_desc {
    uint32_t size;
    uint32_t flags;
    uint32_t caps;
    uint32_t buffer_size;
    void *data;
};

struct host_d3d_status {
    uint32_t flags;
    uint32_t status;
    host_d3d_rect extent;
};

// Where the vertices and the instructions lie in the buffer.
struct host_d3d_execute_data {
    uint32_t size; // 48
    uint32_t vertex_offset;
    uint32_t vertex_count;
    uint32_t instruction_offset;
    uint32_t instruction_length;
    uint32_t hvertex_offset;
    host_d3d_status status;
};
static_assert(sizeof(host_d3d_execute_data) == 48, "execute data is 48 bytes");

// A homogeneous vertex of a viewport's vertex transform: clip flags, then x, y, z.
struct host_d3d_hvertex {
    uint32_t flags;
    float hx, hy, hz;
};
static_assert(sizeof(host_d3d_hvertex) == 16, "homogeneous vertices are 16 bytes");

// The description of a viewport's vertex transform: input vertices and their stride,
// transformed vertices and theirs, the homogeneous output, the clip planes to test and
// what the test found. Its size word is 52 whatever sizeof says on 64-bit.
struct host_d3d_transform_data {
    uint32_t size;
    void *in;
    uint32_t in_size;
    void *out;
    uint32_t out_size;
    host_d3d_hvertex *hout;
    uint32_t clip;
    uint32_t clip_intersection;
    uint32_t clip_union;
    host_d3d_rect extent;
};

enum : uint32_t {
    HOST_D3DTRANSFORMDATA_SIZE = 52,
    HOST_D3DCLIP_ALL = 63, // left, right, top, bottom, front and back
};

struct host_exec_buffer;

// A buffer of desc->buffer_size bytes (flags must give the size) on the device; released
// with host_release.
uint32_t host_device_create_execute_buffer(host_d3d_device *device,
                                           const host_d3d_execute_buffer_desc *desc,
                                           host_exec_buffer **out);
// The lock gives the whole buffer: desc->data and desc->buffer_size are filled.
uint32_t host_exec_buffer_lock(host_exec_buffer *buffer, host_d3d_execute_buffer_desc *desc);
uint32_t host_exec_buffer_unlock(host_exec_buffer *buffer);
uint32_t host_exec_buffer_set_data(host_exec_buffer *buffer, const host_d3d_execute_data *data);
uint32_t host_exec_buffer_get_data(host_exec_buffer *buffer, host_d3d_execute_data *data);

// Interprets the buffer on the device, drawing on the viewport (which must be one of the
// device's); the device must be in a scene and the buffer unlocked.
uint32_t host_device_execute(host_d3d_device *device, host_exec_buffer *buffer,
                             host_d3d_viewport *viewport, uint32_t flags);

// Checks that bytes[0, size) with the execute data form a complete instruction stream
// whose every entry, vertex range and triangle index lies inside the buffer; HOST_DD_OK
// or HOST_D3DERR_EXECUTE_FAILED. Execution runs this check first.
uint32_t host_exec_validate(const uint8_t *bytes, uint32_t size, const host_d3d_execute_data *data);

// Frees buffers whose last reference was dropped. host_release drops the reference but
// the display's destructor does not know this kind, so every create runs this.
void host_exec_collect(void);
// Frees one execute buffer at once, for a destructor that knows the kind.
void host_exec_destroy(void *object);
// The number of execute buffers still allocated.
int host_exec_live_count(void);
