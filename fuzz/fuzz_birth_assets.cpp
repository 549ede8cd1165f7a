// Drives the Birth replica's own readers of the player's resource files
// (present/bs/pbs_assets.cpp), which run at every start once a DOS edition
// is found. The first byte picks the input's use:
//   0: the rest is a resource file, put in the data folder as ZanData4.rsc
//      (the others absent) and opened as the store opens the five; every
//      lookup of the store's ids is made on it directly as well;
//   1: the rest is a ZnPc picture resource, decoded;
//   2: the rest is a STR# list, each of its strings and those past its end
//      asked for.
// A lookup must name bytes inside the file, a decoded picture must hold
// exactly its pixels with the spare bytes zero, a string must lie in its
// list; an open store must give what it found and a failed one its message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "present/bs/pbs_assets.h"

namespace {

constexpr size_t kMaxInput = 1u << 18;
// A picture is decoded up to a million pixels (sixteen of the 64 KiB pages
// whose crossings the row arithmetic follows). Its pixel block is zeroed
// whole before its data are read, and the larger ones (up to the largest
// screen, which the start-up's check lets no picture exceed) took most of
// the time only to be zeroed: they differ in nothing but size.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;
bool too_large(const uint8_t *znpc, size_t size) {
    return size >= 4 &&
           uint64_t(znpc[0] << 8 | znpc[1]) * uint64_t(znpc[2] << 8 | znpc[3]) > kMaxPixels;
}
constexpr char kPictureType[4] = {'Z', 'n', 'P', 'c'};
constexpr char kListType[4] = {'S', 'T', 'R', '#'};

// Every lookup of the store's ids: false when a picture found is larger
// than the target decodes.
bool check_lookups(const uint8_t *file, uint32_t size) {
    bool small = true;
    for (int32_t id = kBirthFirstPicture - 1; id <= kBirthFirstPicture + kBirthPictures; ++id) {
        for (const char *type : {kPictureType, kListType}) {
            uint32_t at = 0, length = 0;
            const int32_t found = pbs_rsc_find(file, size, type, id, &at, &length);
            fuzz_check(found >= -1 && found <= 1);
            if (found != 1) continue;
            fuzz_check(uint64_t{at} + length <= size);
            if (type == kPictureType && too_large(file + at, length)) small = false;
        }
    }
    return small;
}

void check_picture(const BirthPicture &p) {
    fuzz_check(p.width >= 1 && p.height >= 1);
    fuzz_check(p.pixel_bytes == uint32_t{p.width} * p.height + kBirthPixelSpare);
    fuzz_check(p.colour_count >= 1 && p.colour_count <= 256 && p.code_size <= 10);
    for (uint32_t i = p.pixel_bytes - kBirthPixelSpare; i < p.pixel_bytes; ++i)
        fuzz_check(p.pixels[i] == 0);
}

void run_store(const uint8_t *data, size_t size) {
    const std::string &dir = fuzz_temp_folder("fuzz_birth_assets");
    const std::string path = dir + "/ZanData4.rsc";
    fuzz_put_file(path, data, size);
    fuzz_check(hm_set_datadir(dir.c_str()) == 0);
    if (!check_lookups(data, static_cast<uint32_t>(size))) {
        std::remove(path.c_str());
        return;
    }
    const int32_t status = pbs_assets_open();
    fuzz_check(status == pbs_assets_status());
    if (status == kBirthStoreOk) {
        for (int32_t i = 0; i < kBirthPictures; ++i) {
            const BirthPicture *p = pbs_pic(kBirthFirstPicture + i);
            fuzz_check(p != nullptr && p->id == kBirthFirstPicture + i);
            check_picture(*p);
            fuzz_check(pbs_assets_file_of(kBirthFirstPicture + i) == 4);
        }
        const int32_t count = pbs_text_count();
        for (int32_t n = 0; n <= count + 1 && n < 300; ++n) {
            const uint8_t *text = nullptr;
            int32_t length = -1;
            const int32_t r = pbs_text(n, &text, &length);
            fuzz_check((r == 0 && text != nullptr) || (r == -1 && text == nullptr && length == 0));
            fuzz_check(length >= 0 && length <= 255);
        }
    } else {
        fuzz_check(pbs_assets_message()[0] != 0 && pbs_pic(kBirthFirstPicture) == nullptr);
    }
    pbs_assets_close();
    std::remove(path.c_str());
}

void run_picture(const uint8_t *data, size_t size) {
    BirthPicture p;
    const int32_t r = pbs_znpc_decode(data, static_cast<uint32_t>(size), 0, &p);
    fuzz_check(r >= kBirthDecodeOk && r <= kBirthDecodeRange);
    if (r == kBirthDecodeOk)
        check_picture(p);
    else
        fuzz_check(p.pixels == nullptr && p.width == 0 && p.pixel_bytes == 0);
    uint8_t table[kBirthColourTableBytes];
    if (r == kBirthDecodeOk) pbs_pic_color_table(&p, 1, table);
}

void run_list(const uint8_t *data, size_t size) {
    uint8_t out[256];
    const int32_t count = size >= 2 ? (data[0] << 8 | data[1]) : 0;
    for (int32_t n = -1; n <= count + 1 && n < 300; ++n) {
        int32_t length = -1;
        const int32_t r = pbs_str_get(data, static_cast<uint32_t>(size), n, out, &length);
        fuzz_check(r == 0 || r == -1);
        fuzz_check(length >= 0 && length <= 255 && (r == 0 || length == 0));
        if (r == 0 && length > 0)
            fuzz_check(memmem(data, size, out, static_cast<size_t>(length)) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_host_init();
    if (size < 1 || size > kMaxInput) return 0;
    switch (data[0] % 3) {
        case 0:
            run_store(data + 1, size - 1);
            break;
        case 1:
            if (size > 1 && !too_large(data + 1, size - 1)) run_picture(data + 1, size - 1);
            break;
        default:
            run_list(data + 1, size - 1);
            break;
    }
    return 0;
}
