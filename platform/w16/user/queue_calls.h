// What the message queue and the host synchronisation call in the window
// manager (user_wnd.h: the focus and active windows, the validation count,
// the screen's following of the host window) and the dialog manager
// (user_dlg.h: the host's character input for a dialog).
#pragma once

#include <cstdint>

#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_wnd.h"
