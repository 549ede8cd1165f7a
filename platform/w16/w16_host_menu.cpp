// The host's menu bar reads the game's menus through the window and menu
// queries of the Windows emulation.
#include "platform/host/host_menu.h"
#include "platform/w16/menu_queries.h"

void w16_host_menu_install() {
    static const HostMenuSource source = {
        w16_wnd_desktop,
        w16_wnd_first_child,
        w16_wnd_next,
        w16_wnd_visible,
        w16_GetMenu,
        w16_wnd_style,
        w16_menu_count,
        w16_menu_item_text,
        w16_menu_item_flags,
        w16_menu_item_id,
        w16_menu_display,
        // Both numbers only grow, so their sum moves whenever either does.
        {&g_vis_gen, &g_menu_gen},
    };
    host_set_menu_source(&source);
}
