// Drives the Windows emulation's readers of the executable's window resources
// with arbitrary resources, on a window kit reset for every input. The first
// byte picks the reader:
//   0: the rest is DIALOG resource 1, made with CreateDialog (as child and as
//      top-level dialog), its controls looked up, Tab and Enter offered, and
//      destroyed;
//   1: the rest is ACCELERATOR resource 1, loaded and asked to translate a
//      range of keys with and without modifiers for a dialog of a fixed
//      template;
//   2: the next two bytes split the rest into an icon group and the icon it
//      may name (ids 1 and 2), loaded and decoded;
//   3: the same for a cursor group and cursor: loaded, made current, and the
//      image converted into the host's picture at several magnifications.
// The only stops allowed are the emulation's own refusals (a menu named in a
// dialog template, a control class it does not carry, a message a dialog of
// a control class refuses); any other fault or stop of the program aborts
// the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_wnd.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/dialog_writer.h"
#include "tests/fixtures/font_writer.h"
#include "tests/fixtures/ne_writer.h"

namespace {

constexpr uint16_t kInstance = 0x1422;
constexpr uint32_t kDlgProc = 0xFF110000;
constexpr uint16_t kStaticColoursSel = 0x12D0;
constexpr uint32_t kStaticColoursBytes = 0x200;
constexpr uint16_t kMsgAt = 0x8000;  // a message record in the automatic data segment
constexpr uint16_t kFixedDialog = 2;
constexpr size_t kMaxInput = 8192;
constexpr uint16_t WM_KEYDOWN_ = 0x0100;
constexpr uint16_t WM_CHAR_ = 0x0102;
constexpr uint16_t WM_SYSKEYDOWN_ = 0x0104;
constexpr uint8_t kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkDown = 0x28;

enum Reader : uint8_t { kDialog, kAccelerator, kIcon, kCursor, kReaders };

struct Fault {
    int32_t kind;
    const char *text;
};

void throw_fault(int32_t kind, uint32_t, uint32_t, const char *text) {
    throw Fault{kind, text};
}
// The dialog procedure: TRUE to WM_INITDIALOG, the default processing for
// the rest; it pops its arguments as a Pascal routine does.
uint32_t dlg_proc(uint32_t, uint16_t, uint16_t message, uint16_t, uint32_t) {
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return message == WM_INITDIALOG ? 1 : 0;
}

// The data folder with the system font the dialogs' text needs, made once.
const std::string &folder() {
    static const std::string dir = [] {
        const std::string &d = fuzz_temp_folder("fuzz_win_resources");
        const std::vector<uint8_t> fon = fon_file("VGASYS", {invented_face("System", 16)});
        const std::string path = std::string(d) + "/vgasys.fon";
        fuzz_put_file(path, fon.data(), fon.size());
        return std::string(d);
    }();
    return dir;
}

// A dialog of a fixed template for the accelerators to act on and to own the
// dialogs under test; hidden, so that it costs no drawing (the USER reset
// after each input removes it).
const std::vector<uint8_t> &fixed_dialog() {
    static const std::vector<uint8_t> bytes = [] {
        DialogSpec d;
        d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        d.cx = 120, d.cy = 60;
        d.caption = "Keys";
        d.items = {control(0x80, "OK", IDOK, 4, 40, 40, 14,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | 1 /* BS_DEFPUSHBUTTON */)};
        return dialog_resource(d);
    }();
    return bytes;
}

// A fresh machine and window kit with the module loaded (the module reads
// its image for as long as it is loaded: it is kept until the next input).
void boot(std::vector<uint8_t> built, NeModule *module) {
    static std::vector<uint8_t> image;
    image = std::move(built);
    vm_init();
    ne_forget();
    fuzz_check(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000) == 0);
    fuzz_check(vm_define_segment(kStaticColoursSel, SelKind::NeData, nullptr, 0,
                                 kStaticColoursBytes) == 0);
    cpu.ds = kSelDgroup;  // the stack is vm_init's, in this segment
    dos_init();
    fuzz_check(ne_parse(module, image.data(), static_cast<uint32_t>(image.size())) == 0);
    fuzz_check(ne_load(module) == 0);
    w16_queue_reset();
    w16_reset();
    host_cursor_reset();
}

int16_t offer(uint16_t dlg, uint16_t hwnd, uint16_t message, uint16_t wparam) {
    W16Msg m;
    m.hwnd = hwnd;
    m.message = message;
    m.wparam = wparam;
    m.lparam = 1;
    w16_msg_write(vm_addr(kSelDgroup, kMsgAt), m);
    return w16_IsDialogMessage(dlg, vm_addr(kSelDgroup, kMsgAt));
}

void drive_dialog(uint16_t parent) {
    const uint16_t dlg = w16_CreateDialog(kInstance, 1, parent, kDlgProc);
    if (dlg == 0) return;
    fuzz_check(w16_wnd_exists(dlg));
    for (int16_t id : {int16_t(0), int16_t(1), int16_t(2), int16_t(-1), int16_t(100)}) {
        const uint16_t item = w16_GetDlgItem(dlg, id);
        fuzz_check(item == 0 || w16_wnd_exists(item));
    }
    w16_SendMessage(dlg, DM_GETDEFID, 0, 0);
    for (uint8_t vk : {kVkTab, kVkDown, kVkReturn, kVkEscape}) {
        if (!w16_wnd_exists(dlg)) return;
        offer(dlg, w16_wnd_focus() ? w16_wnd_focus() : dlg, WM_KEYDOWN_, vk);
    }
    if (w16_wnd_exists(dlg)) offer(dlg, dlg, WM_CHAR_, 'a');
    if (w16_wnd_exists(dlg)) w16_DestroyWindow(dlg);
}

// Whether a fault is one of the emulation's refusals of what a template may
// name: a menu, a control class or style it does not carry, a message such a
// control does not carry. Its internal limits (the emulated stack, the input
// queue's routing, the selectors) share the fault kind and are crashes here.
bool refusal(const Fault &f) {
    if (f.kind != static_cast<int32_t>(FaultKind::NotEmulated) || f.text == nullptr) return false;
    for (const char *text :
         {"CreateDialog: dialog templates with menus are not implemented",
          "standard control not implemented yet", "list box message not implemented",
          "EDIT message not implemented yet"}) {
        if (std::strncmp(f.text, text, std::strlen(text)) == 0) return true;
    }
    return false;
}

// The input's dialog made and driven; a refusal of the emulation ends it: a
// menu named in the template, a control class it does not carry, or a
// message the emulation does not carry for the class the template names (a
// "dialog" of class LISTBOX is a list box, which refuses DM_GETDEFID as an
// unimplemented list box message).
void try_dialog(uint16_t parent) {
    try {
        drive_dialog(parent);
    } catch (const Fault &f) {
        if (!refusal(f))
            std::fprintf(stderr, "fuzz: fault %d: %s\n", f.kind, f.text != nullptr ? f.text : "");
        fuzz_check(refusal(f));
    }
}

void run_dialog(const uint8_t *data, size_t size, NeModule *module) {
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(NeResType::Dialog, 1, std::vector<uint8_t>(data, data + size));
    b.add_resource(NeResType::Dialog, kFixedDialog, fixed_dialog());
    boot(b.build(), module);
    try_dialog(0);
    const uint16_t owner = w16_CreateDialog(kInstance, kFixedDialog, 0, kDlgProc);
    fuzz_check(owner != 0);
    try_dialog(owner);
}

void run_accelerators(const uint8_t *data, size_t size, NeModule *module) {
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(NeResType::Accelerator, 1, std::vector<uint8_t>(data, data + size));
    b.add_resource(NeResType::Dialog, kFixedDialog, fixed_dialog());
    boot(b.build(), module);
    const uint16_t table = w16_LoadAccelerators(kInstance, 1);
    if (table == 0) return;
    const uint16_t dlg = w16_CreateDialog(kInstance, kFixedDialog, 0, kDlgProc);
    fuzz_check(dlg != 0);
    for (uint8_t mods = 0; mods < 8; ++mods) {
        g_keys[VK_SHIFT] = (mods & 1) ? 0x80 : 0;
        g_keys[VK_CONTROL] = (mods & 2) ? 0x80 : 0;
        g_keys[VK_MENU] = (mods & 4) ? 0x80 : 0;
        for (uint16_t key : {uint16_t('A'), uint16_t('a'), uint16_t(0x70), uint16_t(0x2E),
                             uint16_t(kVkReturn), uint16_t(0xFF)}) {
            for (uint16_t message : {WM_KEYDOWN_, WM_CHAR_, WM_SYSKEYDOWN_}) {
                if (!w16_wnd_exists(dlg)) break;
                W16Msg m;
                m.hwnd = dlg;
                m.message = message;
                m.wparam = key;
                w16_msg_write(vm_addr(kSelDgroup, kMsgAt), m);
                const int16_t r = w16_TranslateAccelerator(dlg, table, vm_addr(kSelDgroup, kMsgAt));
                fuzz_check(r == 0 || r == 1);
            }
        }
    }
    g_keys[VK_SHIFT] = g_keys[VK_CONTROL] = g_keys[VK_MENU] = 0;
}

// The group and image of an icon or a cursor: the split is read from the
// first two bytes; the image is stored as ids 1 and 2.
void split(const uint8_t *data, size_t size, std::vector<uint8_t> *group,
           std::vector<uint8_t> *image) {
    if (size < 2) {
        group->assign(data, data + size);
        return;
    }
    size_t at = 2 + (size_t{data[0]} | size_t{data[1]} << 8);
    if (at > size) at = size;
    group->assign(data + 2, data + at);
    image->assign(data + at, data + size);
}

// A module holding the input's group (id 1) and its image as images 1 and
// 2; gives the image.
std::vector<uint8_t> boot_group(const uint8_t *data, size_t size, NeResType group_type,
                                NeResType image_type, NeModule *module) {
    std::vector<uint8_t> group, image;
    split(data, size, &group, &image);
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(group_type, 1, group);
    b.add_resource(image_type, 1, image);
    b.add_resource(image_type, 2, image);
    boot(b.build(), module);
    return image;
}

void run_icon(const uint8_t *data, size_t size, NeModule *module) {
    boot_group(data, size, NeResType::GroupIcon, NeResType::Icon, module);
    const uint16_t icon = w16_LoadIcon(kInstance, 1);
    if (icon == 0) return;
    fuzz_check(w16_LoadIcon(kInstance, 1) == icon);
    static uint32_t colours[32 * 32];
    static uint8_t mask[32 * 32];
    int32_t width = -1, height = -1;
    if (w16_icon_decode(icon, colours, mask, &width, &height))
        fuzz_check(width >= 1 && width <= 32 && height >= 1 && height <= 32);
}

void run_cursor(const uint8_t *data, size_t size, NeModule *module) {
    const std::vector<uint8_t> image =
        boot_group(data, size, NeResType::GroupCursor, NeResType::Cursor, module);
    const uint16_t cursor = w16_LoadCursor(kInstance, 1);
    if (cursor != 0) {
        w16_SetCursor(cursor);
        fuzz_check(w16_current_cursor() == cursor);
    }
    // The host's conversion of the image, as the presentation asks for it.
    for (int32_t f : {1, 3}) {
        CursorPicture pic;
        if (!cursor_picture_of_res(image.data(), static_cast<int32_t>(image.size()), f, f, &pic))
            continue;
        fuzz_check(pic.pixels != nullptr && pic.width >= 1 && pic.height >= 1);
        // The hot spot may lie anywhere: the backends keep it on the picture.
        // Every pixel is opaque or transparent.
        for (int32_t i = 0; i < pic.width * pic.height; ++i) {
            const uint32_t a = pic.pixels[i] >> 24;
            fuzz_check(a == 0 || a == 0xFF);
        }
        std::free(pic.pixels);
    }
    host_set_cursor(image.data(), static_cast<int32_t>(image.size()), 0);
    host_cursor_reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NeModule *module = [] {
        fuzz_host_init();
        vm_set_fault_handler(throw_fault);
        // The data folder is this process's own, written once, and none of
        // the readers under test writes a file: the system font the Windows
        // reset asks for is read once and kept for every input.
        fuzz_check(hm_set_datadir(folder().c_str()) == 0);
        host_gamefiles_reset();
        DispNative n{};
        n.dlgproc = dlg_proc;
        fuzz_check(disp_register_test(kDlgProc, DispClass::DLGPROC, 10, "FuzzDlgProc", n) == 0);
        return new NeModule;
    }();
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t *rest = data + 1;
    const size_t length = size - 1;
    switch (data[0] % kReaders) {
        case kDialog:
            run_dialog(rest, length, module);
            break;
        case kAccelerator:
            run_accelerators(rest, length, module);
            break;
        case kIcon:
            run_icon(rest, length, module);
            break;
        default:
            run_cursor(rest, length, module);
            break;
    }
    w16_user_reset();
    ne_forget();
    return 0;
}
