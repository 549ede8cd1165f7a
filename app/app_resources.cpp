/*
 * Looks up bytes compiled into the program by name and type, and hands the menu picture found that
 * way to the presentation.
 */
#include "app/app_resources.h"

#include <cstring>

#include "present/present_core.h"

namespace app_resources_cpp {
namespace {

// The windowless menu picture: an invented 128 x 128 paper texture, built
// in from res/zan-winmenu-bg.png.
constexpr uint8_t kWinMenuBg[] = {
#include "app_resources.inc"
};

struct Resource {
    const char *name;
    const char *type;
    const uint8_t *bytes;
    int32_t length;
};

constexpr Resource kResources[] = {
    {"zan-winmenu-bg", "png", kWinMenuBg, static_cast<int32_t>(sizeof kWinMenuBg)},
};

}  // namespace
}  // namespace app_resources_cpp

// Both texts must match exactly, case included. The length is written on either outcome, so its
// pointer must not be null. The bytes have static storage: callers must not free them.
const uint8_t *startup_resource(const char *name, const char *type, int32_t *length) {
    for (const auto &r : app_resources_cpp::kResources) {
        if (std::strcmp(r.name, name) == 0 && std::strcmp(r.type, type) == 0) {
            *length = r.length;
            return r.bytes;
        }
    }
    *length = 0;
    return nullptr;
}

void startup_menu_picture() {
    int32_t length = 0;
    const uint8_t *png = startup_resource("zan-winmenu-bg", "png", &length);
    if (png != nullptr && length > 0) present_set_menu_png(png, length);
}
