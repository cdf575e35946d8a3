// The host display's shared state and its objects: reference counting, and the
// release of every kind of display object when its last reference goes.
#include "host/host_display.h"

#include "host/host_display_internal.h"
#include "host/host_exec.h"

using guard = std::lock_guard<std::recursive_mutex>;

// Allocated on first use and never deleted, so objects released while the process exits still find
// the lock and the tables.
host_display_state &host_display(void) {
    static host_display_state *state = new host_display_state();
    return *state;
}

static void destroy_object(host_object *obj);

// --- objects ---------------------------------------------------------------------

void host_object_init(host_object *obj, uint32_t kind) {
    obj->magic = HOST_OBJECT_MAGIC;
    obj->kind = kind;
    obj->refs = 1;
}

static host_object *as_object(void *p) {
    // The object records begin with their host_object, which lets a void pointer be read as one.
    // The pointer is dereferenced, so it must be null or point to readable memory.
    auto *obj = static_cast<host_object *>(p);
    if (!obj || obj->magic != HOST_OBJECT_MAGIC) return nullptr;
    return obj;
}

uint32_t host_add_ref(void *object) {
    guard lock(host_display().lock);
    host_object *obj = as_object(object);
    if (!obj) return 0;
    return uint32_t(++obj->refs);
}

// The lock is recursive because destroying one object can release another here, as a Direct3D
// object does its DirectDraw object. Going from 2 references returns 1; going from 1 destroys the
// object and returns 0, as null does.
uint32_t host_release(void *object) {
    guard lock(host_display().lock);
    host_object *obj = as_object(object);
    if (!obj) return 0;
    if (--obj->refs > 0) return uint32_t(obj->refs);
    destroy_object(obj);
    return 0;
}

// --- destruction -----------------------------------------------------------------

static void destroy_object(host_object *obj) {
    host_display_state &d = host_display();
    switch (obj->kind) {
    case HOST_OBJ_DDRAW: {
        obj->magic = 0;
        delete reinterpret_cast<host_ddraw *>(obj);
        // The OpenGL context goes with the last DirectDraw object.
        if (--d.ddraw_count <= 0) {
            d.ddraw_count = 0;
            hgl_destroy_context();
        }
        break;
    }
    case HOST_OBJ_SURFACE: {
        auto *s = reinterpret_cast<host_surface *>(obj);
        // A complex surface takes its whole flip chain with it.
        host_surface *b = s->chain_root ? nullptr : s->chain_next;
        while (b) {
            host_surface *next = b->chain_next;
            host_surface_free(b);
            b = next;
        }
        // A back buffer released by itself is unlinked first: in the chain front, A, B, releasing
        // A links front to B, so freeing the front later does not reach A.
        if (s->chain_root) {
            for (host_surface *p = s->chain_root; p; p = p->chain_next)
                if (p->chain_next == s) {
                    p->chain_next = s->chain_next;
                    break;
                }
        }
        host_surface_free(s);
        break;
    }
    case HOST_OBJ_CLIPPER:
        obj->magic = 0;
        delete reinterpret_cast<host_clipper *>(obj);
        break;
    case HOST_OBJ_PALETTE: {
        auto *p = reinterpret_cast<host_palette *>(obj);
        hgl_release_palette(p);
        obj->magic = 0;
        delete p;
        break;
    }
    case HOST_OBJ_D3D: {
        auto *d3d = reinterpret_cast<host_d3d *>(obj);
        // Copied out because d3d is deleted before its reference is dropped, which may in turn
        // destroy the DirectDraw object.
        host_ddraw *dd = d3d->dd;
        obj->magic = 0;
        delete d3d;
        host_release(dd);
        break;
    }
    case HOST_OBJ_DEVICE: {
        auto *dev = reinterpret_cast<host_d3d_device *>(obj);
        while (!dev->viewports.empty())
            host_viewport_detach(dev->viewports.back());
        host_surface *target = dev->target;
        obj->magic = 0;
        delete dev;
        host_release(target);
        break;
    }
    case HOST_OBJ_VIEWPORT:
        obj->magic = 0;
        delete reinterpret_cast<host_d3d_viewport *>(obj);
        break;
    case HOST_OBJ_MATERIAL: {
        auto *m = reinterpret_cast<host_d3d_material *>(obj);
        // A handle is the index plus one, with 0 for none: handle 3 clears materials[2]. The slot
        // is nulled, not erased, so other handles keep their meaning.
        if (m->handle && m->handle <= d.materials.size()) d.materials[m->handle - 1] = nullptr;
        obj->magic = 0;
        delete m;
        break;
    }
    case HOST_OBJ_EXECUTE_BUFFER:
        host_exec_destroy(obj);
        break;
    default:
        break;
    }
}
