// Host execute buffers: the first Direct3D interface's buffers of vertices and
// instructions, created on a device, locked for writing and executed on a viewport.
// Executing interprets the instruction bytes (render, light and transform states,
// process vertices, triangles, exit) as calls on the host device; a buffer whose bytes
// do not form a complete, in-bounds instruction stream is refused before any call.
#pragma once

#include <cstdint>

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
