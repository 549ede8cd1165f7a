/*
 * Routes observer events to the one living BoxLog through a file-level pointer, which the
 * constructor sets before installing the observer and the destructor clears after removing it.
 */
#include "tests/game/box_log.h"

#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"

namespace {

BoxLog *g_log = nullptr;

void box_log_event(const ObsEvent *e) {
    if (g_log == nullptr) return;
    if (e->kind == OBS_DRAW && e->p.draw != nullptr) g_log->draws.push_back(*e->p.draw);
    if (e->kind != OBS_WND_SHOW) return;
    MsgBoxInfo info;
    if (w16_msgbox_info(e->window, &info) != 1) return;
    ShownBox b;
    for (int i = 0; i < info.line_count; ++i) {
        if (i > 0) b.text += '\n';
        b.text += info.lines[i];
    }
    b.icon = info.icon;
    b.caption = w16_wnd_text(e->window);
    g_log->boxes.push_back(b);
    // Sending runs the window's handling before it returns, so the box is recorded first and stays
    // ahead of boxes shown in response.
    w16_send(e->window, WM_COMMAND, g_log->answer, 0);
}

const W16Observer kBoxLogObserver = [] {
    W16Observer o;
    o.obs_event = box_log_event;
    return o;
}();

}  // namespace

BoxLog::BoxLog() {
    g_log = this;
    w16_set_observer(&kBoxLogObserver);
}

BoxLog::~BoxLog() {
    w16_set_observer(nullptr);
    g_log = nullptr;
}
