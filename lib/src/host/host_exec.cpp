// Host execute buffers: the buffer objects and the interpreter that turns their
// instruction bytes into render states, light states, transforms and indexed triangle
// draws on the host device. One walk serves both the check and the run, so a buffer
// that would read outside itself is refused before the device sees any of it.
#include "host/host_exec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host_display_internal.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Large enough for any model the engine compiles; refuses sizes from garbage.
static const uint32_t MAX_BUFFER_SIZE = 64u << 20;
// Triangle corners are 16-bit indices, so 65536 vertices, numbered 0 to 65535, are the most they
// can reach.
static const uint32_t MAX_VERTICES = 65536;

// obj must stay the first member: host_release reads the buffer as a host_object, and
// host_exec_destroy casts that pointer back.
struct host_exec_buffer {
    host_object obj;
    const host_d3d_device *device; // identity only: the buffer holds no reference
    // Sized once at creation. Lock hands out a pointer into it, so resizing it later would leave
    // callers with a stale pointer.
    std::vector<uint8_t> memory;
    // A flag, not a count: a second lock is refused.
    int32_t locked;
    host_d3d_execute_data data;
};

static std::vector<host_exec_buffer *> &live_buffers(void) {
    // The list itself is never freed, so it can still be used during process exit. Callers hold
    // the display lock.
    static auto *list = new std::vector<host_exec_buffer *>();
    return *list;
}

static host_exec_buffer *buffer_of(host_exec_buffer *b) {
    // A buffer whose count has run out but which has not been collected yet is refused as well.
    if (!b || b->obj.magic != HOST_OBJECT_MAGIC || b->obj.kind != HOST_OBJ_EXECUTE_BUFFER ||
        b->obj.refs <= 0)
        return nullptr;
    return b;
}

static host_d3d_device *device_of(host_d3d_device *d) {
    return d && d->obj.magic == HOST_OBJECT_MAGIC && d->obj.kind == HOST_OBJ_DEVICE ? d : nullptr;
}

static void buffer_free(host_exec_buffer *b) {
    auto &list = live_buffers();
    // The pointer leaves the list before the delete, so neither host_exec_collect nor
    // host_exec_destroy can find it again.
    list.erase(std::remove(list.begin(), list.end(), b), list.end());
    b->obj.magic = 0;
    delete b;
}

void host_exec_collect(void) {
    guard lock(host_display().lock);
    auto &list = live_buffers();
    // The dead are gathered first because buffer_free erases from the list, which would invalidate
    // the iterator of a loop running over it.
    std::vector<host_exec_buffer *> dead;
    for (host_exec_buffer *b : list)
        if (b->obj.refs <= 0) dead.push_back(b);
    for (host_exec_buffer *b : dead)
        buffer_free(b);
}

void host_exec_destroy(void *object) {
    guard lock(host_display().lock);
    auto *b = static_cast<host_exec_buffer *>(object);
    auto &list = live_buffers();
    // The pointer is looked up by value before anything is read through it, so null or a buffer
    // already off the list is ignored.
    if (b && std::find(list.begin(), list.end(), b) != list.end()) buffer_free(b);
}

int host_exec_live_count(void) {
    guard lock(host_display().lock);
    return int(live_buffers().size());
}

uint32_t host_device_create_execute_buffer(host_d3d_device *device,
                                           const host_d3d_execute_buffer_desc *desc,
                                           host_exec_buffer **out) {
    guard lock(host_display().lock);
    // Cleared before any check, so a failed call leaves the caller with null.
    if (out) *out = nullptr;
    host_exec_collect();
    if (!device_of(device) || !desc || !out || desc->size != HOST_EXEC_DESC_SIZE)
        return HOST_DDERR_INVALIDPARAMS;
    // Sizes from 1 byte up to and including 64 MiB pass.
    if (!(desc->flags & HOST_D3DDEB_BUFSIZE) || desc->buffer_size == 0 ||
        desc->buffer_size > MAX_BUFFER_SIZE)
        return HOST_D3DERR_EXECUTE_CREATE_FAILED;
    auto *b = new host_exec_buffer();
    b->obj.magic = HOST_OBJECT_MAGIC;
    b->obj.kind = HOST_OBJ_EXECUTE_BUFFER;
    b->obj.refs = 1;
    b->device = device;
    b->memory.assign(desc->buffer_size, 0);
    // Needed for release: host_exec_destroy frees only buffers it finds in this list.
    live_buffers().push_back(b);
    *out = b;
    return HOST_DD_OK;
}

uint32_t host_exec_buffer_lock(host_exec_buffer *buffer, host_d3d_execute_buffer_desc *desc) {
    guard lock(host_display().lock);
    host_exec_buffer *b = buffer_of(buffer);
    if (!b || !desc || desc->size != HOST_EXEC_DESC_SIZE) return HOST_DDERR_INVALIDPARAMS;
    if (b->locked) return HOST_D3DERR_EXECUTE_LOCKED;
    b->locked = 1;
    // Other flags the caller set are kept; the size is reported as it was at creation.
    desc->flags |= HOST_D3DDEB_BUFSIZE;
    desc->buffer_size = uint32_t(b->memory.size());
    desc->data = b->memory.data();
    return HOST_DD_OK;
}

uint32_t host_exec_buffer_unlock(host_exec_buffer *buffer) {
    guard lock(host_display().lock);
    host_exec_buffer *b = buffer_of(buffer);
    if (!b) return HOST_DDERR_INVALIDPARAMS;
    if (!b->locked) return HOST_D3DERR_EXECUTE_NOT_LOCKED;
    // Must happen before host_device_execute, which refuses a locked buffer.
    b->locked = 0;
    return HOST_DD_OK;
}

uint32_t host_exec_buffer_set_data(host_exec_buffer *buffer, const host_d3d_execute_data *data) {
    guard lock(host_display().lock);
    host_exec_buffer *b = buffer_of(buffer);
    if (!b || !data || data->size != HOST_EXEC_DATA_SIZE) return HOST_DDERR_INVALIDPARAMS;
    // Only the size field has been checked. The offsets and counts are tested against the memory
    // when the buffer is executed.
    b->data = *data;
    return HOST_DD_OK;
}

uint32_t host_exec_buffer_get_data(host_exec_buffer *buffer, host_d3d_execute_data *data) {
    guard lock(host_display().lock);
    host_exec_buffer *b = buffer_of(buffer);
    if (!b || !data) return HOST_DDERR_INVALIDPARAMS;
    *data = b->data;
    return HOST_DD_OK;
}

// --- the interpreter ---------------------------------------------------------------

static uint32_t vertex_type_of(uint32_t op) {
    switch (op) {
    case HOST_D3DPROCESSVERTICES_TRANSFORM:
        return HOST_D3DVT_LVERTEX;
    case HOST_D3DPROCESSVERTICES_COPY:
        return HOST_D3DVT_TLVERTEX;
    case HOST_D3DPROCESSVERTICES_TRANSFORMLIGHT:
        return HOST_D3DVT_VERTEX;
    default:
        // 0 makes process() fail. It also marks an unprocessed slot in types, so no real vertex
        // type may be 0.
        return 0;
    }
}

namespace {
// One pass over a buffer. Without a device it only checks; with one it also makes the
// device calls. The processed-vertex pool has one slot per buffer vertex; each slot
// records the vertex type it was processed as (0: not processed).
struct exec_walk {
    const uint8_t *bytes;
    uint32_t size;
    const host_d3d_execute_data *data;
    // Null on the checking pass.
    host_d3d_device *device;
    uint32_t draw_flags;
    // Filled on both passes, because triangles() checks its corners against it even without a
    // device.
    std::vector<uint8_t> types;
    // Stays empty on the checking pass, which copies no vertices.
    std::vector<uint8_t> pool;
    std::vector<uint16_t> indices;

    uint32_t fail() const { return HOST_D3DERR_EXECUTE_FAILED; }
    uint32_t run();
    uint32_t states(uint32_t op, byte_reader entries, uint32_t count);
    uint32_t process(byte_reader entries, uint32_t count);
    uint32_t triangles(byte_reader entries, uint32_t count, uint32_t step);
};
} // namespace

uint32_t exec_walk::states(uint32_t op, byte_reader entries, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        host_d3d_state entry;
        io_fields(entries, entry);
        if (!entries.ok()) return fail();
        uint32_t state = entry.state, value = entry.value;
        uint32_t r = HOST_DD_OK;
        switch (op) {
        case HOST_D3DOP_STATERENDER:
            // The device keeps its render states in an array of HOST_D3DRS_COUNT entries, so only
            // 1 to 63 may go through.
            if (state == 0 || state >= HOST_D3DRS_COUNT) return fail();
            if (device) r = host_device_set_render_state(device, state, value);
            break;
        case HOST_D3DOP_STATELIGHT:
            if (state == 0 || state > 8) return fail();
            if (device) r = host_device_set_light_state(device, state, value);
            break;
        default: { // transform state: the value is a matrix handle
            if (state < HOST_D3DTRANSFORMSTATE_WORLD || state > HOST_D3DTRANSFORMSTATE_PROJECTION ||
                value == 0)
                return fail();
            // The checking pass cannot look the handle up, so an unknown matrix shows only in the
            // run, after earlier instructions have taken effect.
            if (!device) break;
            float_matrix m;
            r = host_device_get_matrix(device, value, &m);
            if (r == HOST_DD_OK) r = host_device_set_transform(device, state, &m);
            break;
        }
        }
        if (r != HOST_DD_OK) return r;
    }
    return HOST_DD_OK;
}

uint32_t exec_walk::process(byte_reader entries, uint32_t count) {
    const uint32_t n = data->vertex_count;
    for (uint32_t i = 0; i < count; i++) {
        host_d3d_process_vertices entry;
        io_fields(entries, entry);
        uint32_t type = vertex_type_of(entry.flags & HOST_D3DPROCESSVERTICES_OPMASK);
        uint32_t start = entry.start, dest = entry.dest, vertices = entry.count;
        // The sums are made in 64 bits because 32 would wrap: start 2 with count 4294967295 would
        // give 1 and pass. A range may end exactly at n.
        if (!entries.ok() || !type || uint64_t(start) + vertices > n ||
            uint64_t(dest) + vertices > n)
            return fail();
        std::fill(types.begin() + dest, types.begin() + dest + vertices, uint8_t(type));
        // Vertices are copied as they are, with no transform; the type given to the draw says how
        // to treat them. Start 10, dest 4 and count 3 copy vertices 10 to 12 into slots 4 to 6.
        if (device)
            memcpy(pool.data() + size_t(dest) * HOST_EXEC_VERTEX_SIZE,
                   bytes + data->vertex_offset + size_t(start) * HOST_EXEC_VERTEX_SIZE,
                   size_t(vertices) * HOST_EXEC_VERTEX_SIZE);
    }
    return HOST_DD_OK;
}

uint32_t exec_walk::triangles(byte_reader entries, uint32_t count, uint32_t step) {
    if (!count) return HOST_DD_OK;
    indices.clear();
    uint32_t type = 0;
    for (uint32_t i = 0; i < count; i++) {
        // An entry may be longer than a triangle: the rest of it is passed over.
        byte_reader entry = entries.sub(step);
        host_d3d_triangle t;
        io_fields(entry, t);
        if (!entry.ok()) return fail();
        for (uint16_t v : t.vertex) {
            // Every corner must be a processed vertex, all of one type.
            if (v >= types.size() || !types[v]) return fail();
            // The whole instruction becomes one draw call, which takes a single vertex type; the
            // first corner sets it.
            if (type && types[v] != type) return fail();
            type = types[v];
            indices.push_back(v);
        }
    }
    if (!device) return HOST_DD_OK;
    // Indices are pool slots, so the whole pool goes along unshifted, including slots not
    // processed; the corner checks keep the indices off those.
    return host_device_draw_indexed_primitive(device, HOST_D3DPT_TRIANGLELIST, type, pool.data(),
                                              uint32_t(types.size()), indices.data(),
                                              uint32_t(indices.size()), draw_flags);
}

// Checks that both areas lie inside the buffer, then reads one instruction header at a time and
// hands its entries to the matching method, until EXIT or the first error. Both passes take this
// path, so a rule added here holds for each.
uint32_t exec_walk::run() {
    if (!bytes || !data || data->size != HOST_EXEC_DATA_SIZE) return fail();
    // Tested before types and pool are allocated, so a garbage count cannot ask for huge memory.
    if (data->vertex_count > MAX_VERTICES) return fail();
    uint64_t vertex_end =
        uint64_t(data->vertex_offset) + uint64_t(data->vertex_count) * HOST_EXEC_VERTEX_SIZE;
    // Widened for the same reason as the vertex end: offset 4294967280 plus length 32 would wrap
    // to 16 in 32 bits and seem to fit.
    uint64_t end = uint64_t(data->instruction_offset) + data->instruction_length;
    if (vertex_end > size || end > size) return fail();
    types.assign(data->vertex_count, 0);
    if (device) pool.assign(size_t(data->vertex_count) * HOST_EXEC_VERTEX_SIZE, 0);

    // The reader starts at byte 0, so the offset can be used for the seek, and stops at the end of
    // the instructions, so a missing EXIT cannot lead into the bytes behind them.
    byte_reader stream(bytes, size_t(end));
    stream.seek(data->instruction_offset);
    for (;;) {
        // A stream that runs out before its EXIT is truncated.
        host_d3d_instruction head;
        io_fields(stream, head);
        if (!stream.ok()) return fail();
        uint32_t op = head.opcode, step = head.size, count = head.count;
        // Tested before the entries are taken, so the size and count of an EXIT do not matter.
        if (op == HOST_D3DOP_EXIT) return HOST_DD_OK;
        // Takes all the entries at once, leaving the stream at the next header however much of
        // them the method reads.
        byte_reader p = stream.sub(size_t(step) * count);
        if (!p.ok()) return fail();
        uint32_t r;
        switch (op) {
        case HOST_D3DOP_STATERENDER:
        case HOST_D3DOP_STATELIGHT:
        case HOST_D3DOP_STATETRANSFORM:
            if (step != HOST_EXEC_STATE_SIZE) return fail();
            r = states(op, p, count);
            break;
        case HOST_D3DOP_PROCESSVERTICES:
            if (step != HOST_EXEC_PROCESS_SIZE) return fail();
            r = process(p, count);
            break;
        case HOST_D3DOP_TRIANGLE:
            // Longer entries are allowed, unlike for states and vertices, and with no entries the
            // size is ignored.
            if (step < HOST_EXEC_TRIANGLE_SIZE && count) return fail();
            r = triangles(p, count, step);
            break;
        default: // points, lines, matrix arithmetic, branches and spans are not used here
            return fail();
        }
        if (r != HOST_DD_OK) return r;
    }
}

uint32_t host_exec_validate(const uint8_t *bytes, uint32_t size,
                            const host_d3d_execute_data *data) {
    // The null device makes this walk a check only. It takes no lock and works on plain bytes,
    // without a buffer object.
    exec_walk w = {bytes, size, data, nullptr, 0, {}, {}, {}};
    return w.run();
}

uint32_t host_device_execute(host_d3d_device *device, host_exec_buffer *buffer,
                             host_d3d_viewport *viewport, uint32_t flags) {
    guard lock(host_display().lock);
    host_d3d_device *dev = device_of(device);
    host_exec_buffer *b = buffer_of(buffer);
    if (!dev || !b || !viewport) return HOST_DDERR_INVALIDPARAMS;
    // A buffer runs only on the device it was created for.
    if (b->device != dev) return HOST_DDERR_INVALIDPARAMS;
    if (b->locked) return HOST_D3DERR_EXECUTE_LOCKED;
    // Compares pointers only, so the viewport is not read before it is known to belong to this
    // device.
    if (std::find(dev->viewports.begin(), dev->viewports.end(), viewport) == dev->viewports.end())
        return HOST_D3DERR_VIEWPORTHASNODEVICE;
    if (!dev->in_scene) return HOST_D3DERR_SCENE_NOT_IN_SCENE;
    uint32_t size = uint32_t(b->memory.size());
    // A full walk comes first, so a bad triangle at the end of the buffer is found before the
    // states ahead of it reach the device.
    uint32_t r = host_exec_validate(b->memory.data(), size, &b->data);
    if (r != HOST_DD_OK) return r;
    // The buffer draws on the viewport it is executed on; the device's own current
    // viewport is left as it was.
    host_d3d_viewport *current = dev->current_viewport;
    // A plain swap with no reference counting. It must be undone on failure too, so no return may
    // come between here and the restore.
    dev->current_viewport = viewport;
    uint32_t draw_flags = flags & HOST_D3DEXECUTE_UNCLIPPED ? uint32_t(HOST_D3DDP_DONOTCLIP) : 0u;
    exec_walk w = {b->memory.data(), size, &b->data, dev, draw_flags, {}, {}, {}};
    r = w.run();
    dev->current_viewport = current;
    // Only the viewport is put back: states and transforms the buffer set stay on the device, even
    // when a later instruction failed.
    return r;
}
