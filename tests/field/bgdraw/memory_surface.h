// A 5-6-5 memory surface of the host's display object, for the surface-path tests.
#pragma once

#include <cstdint>

#include "host/host_ddraw.h"
#include "host/host_result.h"
#include "host/host_surface.h"

// Null when the host refuses it.
inline host_surface *memory_surface_565(host_ddraw *dd, int w, int h) {
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
    desc.width = uint32_t(w);
    desc.height = uint32_t(h);
    desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
    desc.pixel_format.size = 32;
    desc.pixel_format.flags = HOST_DDPF_RGB;
    desc.pixel_format.rgb_bit_count = 16;
    desc.pixel_format.r_mask = 0xF800;
    desc.pixel_format.g_mask = 0x07E0;
    desc.pixel_format.b_mask = 0x001F;
    host_surface *s = nullptr;
    if (host_dd_create_surface(dd, &desc, &s) != HOST_DD_OK) return nullptr;
    return s;
}
