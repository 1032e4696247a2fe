/*
 * Draws an avatar's SVG file into a square PNG held in memory. librsvg loads the file and renders
 * it onto a cairo image surface, which is then encoded into the returned string; a failed load or
 * render gives an empty one.
 */
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <string>

#include "server/Friends.h"

namespace velmora::server {

std::string RenderAvatarPng(int gender, int avatar, int size) {
    // The shipped faces: twelve of each gender; anything else wears the blank face.
    char name[64];
    // Gender 2 with avatar 3 gives "/Avatars/female_03.svg"; a gender other than 2 takes the male
    // face.
    if (avatar >= 0 && avatar <= 11)
        std::snprintf(name, sizeof name, "/Avatars/%s_%02d.svg", gender == 2 ? "female" : "male",
                      avatar);
    else
        std::snprintf(name, sizeof name, "/Avatars/none.svg");
    const std::string path = std::string(VELMORA_RESOURCES_DIR) + name;

    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!svg) {
        if (error)
            g_error_free(error);
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    // The same error pointer can be passed again because a successful load leaves it null.
    const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    std::string png;
    if (drawn)
        cairo_surface_write_to_png_stream(
            surface,
            [](void* out, const unsigned char* data, unsigned int length) {
                // cairo delivers the PNG in pieces, so each one is appended to the string passed
                // as closure.
                static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
    cairo_surface_destroy(surface);
    g_object_unref(svg);
    return png;
}

}  // namespace velmora::server
