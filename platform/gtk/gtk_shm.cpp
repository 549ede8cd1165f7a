#include "platform/gtk/gtk_shm.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#endif

#include <cstddef>

namespace gtks {

#ifdef GDK_WINDOWING_X11

namespace {

// One shared buffer: its segment as the server knows it and the image that
// describes it to Xlib (made at the first put, for the window's visual).
struct Segment {
    XShmSegmentInfo info{};
    XImage *image = nullptr;
    GC gc = nullptr;  // made for the first window put into (all have the view's depth)
    int32_t width = 0, height = 0;
    Display *display = nullptr;
};

// The buffers given out: the view's, and for a moment during a resize the
// one before it.
constexpr int kSegments = 4;
Segment g_segments[kSegments];

Segment *find(const uint32_t *bits) {
    if (!bits) return nullptr;
    for (Segment &s : g_segments)
        if (s.info.shmaddr && reinterpret_cast<const uint32_t *>(s.info.shmaddr) == bits) return &s;
    return nullptr;
}

Display *x_display(GdkDisplay **gdk) {
    *gdk = gdk_display_get_default();
    if (!*gdk || !GDK_IS_X11_DISPLAY(*gdk)) return nullptr;
    return gdk_x11_display_get_xdisplay(*gdk);
}

}  // namespace

uint32_t *alloc(int32_t width, int32_t height) {
    GdkDisplay *gdk = nullptr;
    Display *x = x_display(&gdk);
    if (!x || width <= 0 || height <= 0 || !XShmQueryExtension(x)) return nullptr;
    Segment *s = nullptr;
    for (Segment &free_slot : g_segments)
        if (!free_slot.info.shmaddr) {
            s = &free_slot;
            break;
        }
    if (!s) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void *addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    Segment seg;
    seg.info.shmid = id;
    seg.info.shmaddr = static_cast<char *>(addr);
    seg.info.readOnly = True;
    // A server that cannot reach the segment (one on another machine)
    // refuses the attachment: the buffer is then the host's own.
    gdk_x11_display_error_trap_push(gdk);
    XShmAttach(x, &seg.info);
    XSync(x, False);
    const bool attached = gdk_x11_display_error_trap_pop(gdk) == 0;
    // Removed once both sides let go; nothing is left behind if we end early.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(addr);
        return nullptr;
    }
    seg.width = width;
    seg.height = height;
    seg.display = x;
    *s = seg;
    return static_cast<uint32_t *>(addr);
}

void release(uint32_t *bits) {
    Segment *s = find(bits);
    if (!s) return;
    XShmDetach(s->display, &s->info);
    XSync(s->display, False);
    if (s->gc) XFreeGC(s->display, s->gc);
    if (s->image) {
        s->image->data = nullptr;  // the segment's memory is not Xlib's to free
        XDestroyImage(s->image);
    }
    shmdt(s->info.shmaddr);
    *s = Segment{};
}

bool shared(const uint32_t *bits) {
    return find(bits) != nullptr;
}

bool put(const uint32_t *bits, GdkWindow *window) {
    Segment *s = find(bits);
    if (!s || !window || !GDK_IS_X11_WINDOW(window)) return false;
    Visual *visual = gdk_x11_visual_get_xvisual(gdk_window_get_visual(window));
    const int depth = gdk_visual_get_depth(gdk_window_get_visual(window));
    if (!s->image) {
        if (depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
            visual->blue_mask != 0xFF)
            return false;
        XImage *image = XShmCreateImage(s->display, visual, 24, ZPixmap, s->info.shmaddr, &s->info,
                                        s->width, s->height);
        if (!image) return false;
        // The buffer's pixels as they lie in memory: 32 bits, little-endian.
        if (image->bits_per_pixel != 32 || image->bytes_per_line != s->width * 4 ||
            image->byte_order != LSBFirst) {
            image->data = nullptr;
            XDestroyImage(image);
            return false;
        }
        s->image = image;
    }
    const Window xid = gdk_x11_window_get_xid(window);
    if (!s->gc) s->gc = XCreateGC(s->display, xid, 0, nullptr);
    XShmPutImage(s->display, xid, s->gc, s->image, 0, 0, 0, 0, static_cast<unsigned>(s->width),
                 static_cast<unsigned>(s->height), False);
    XSync(s->display, False);
    return true;
}

#else

uint32_t *alloc(int32_t, int32_t) {
    return nullptr;
}
void release(uint32_t *) {}
bool shared(const uint32_t *) {
    return false;
}
bool put(const uint32_t *, GdkWindow *) {
    return false;
}

#endif

}  // namespace gtks
