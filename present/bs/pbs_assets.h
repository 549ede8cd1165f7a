// The Birth replica's asset store: the eight birth pictures (ZnPc 128 to 135)
// and the caption list (STR# 139), read from ZanData0.rsc to ZanData4.rsc of
// the game's data folder with the presentation's read-only file access, and
// decoded with the replica's own resource reader and LZW picture decoder. It
// shares nothing with the game's resource manager; it follows the same file
// layout and the same precedence of the five files (a higher-numbered file
// wins). Its memory comes from the host allocator.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"

inline constexpr int16_t kBirthFirstPicture = 128;
inline constexpr int32_t kBirthPictures = 8;
inline constexpr int16_t kBirthCaptionList = 139;
inline constexpr int32_t kBirthMessageChars = 199;
inline constexpr int32_t kBirthColourTableBytes = 1024;
// Pixel bytes beyond width x height (zero, as the game's picture blocks have).
inline constexpr uint32_t kBirthPixelSpare = 5;

// One decoded picture. A record that owns nothing is all zero.
struct BirthPicture {
    int16_t id = 0;  // 128..135 once loaded, 0 in an empty slot
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t colour_count = 0;  // 1..256
    uint8_t code_size = 0;      // the LZW minimum code size, 0..10
    uint8_t base = 0;           // colour offset given to the decoder
    uint8_t palette[256][3] = {};
    HostPtr<uint8_t[]> pixels;  // width x height + 5 game colour numbers
    uint32_t pixel_bytes = 0;
};

// The store's status.
enum BirthStoreStatus : int32_t {
    kBirthStoreOk = 0,
    kBirthStoreNone = 1,
    kBirthStoreRead = 2,
    kBirthStoreFormat = 3,
    kBirthStoreMissing = 4,
    kBirthStoreDecode = 5,
};

// The picture decoder's results.
enum BirthDecodeResult : int32_t {
    kBirthDecodeOk = 0,
    kBirthDecodeHeader = 1,
    kBirthDecodeSize = 2,
    kBirthDecodeTruncated = 3,
    kBirthDecodeCode = 4,
    kBirthDecodePastEnd = 5,
    kBirthDecodeTable = 6,
    kBirthDecodeRange = 7,
};

struct BirthStore {
    BirthPicture pictures[kBirthPictures];
    int8_t picture_file[kBirthPictures] = {-1, -1, -1, -1, -1, -1, -1, -1};
    HostPtr<uint8_t[]> captions;
    uint32_t caption_bytes = 0;
    int8_t caption_file = -1;
    int32_t status = kBirthStoreNone;
    char message[kBirthMessageChars + 1] = {};
    uint8_t caption_buffer[256] = {};
};

// Closes the store, then opens it: the new status (0 when open).
int32_t pbs_assets_open();
// Frees everything; status 1, every file number -1, empty message.
void pbs_assets_close();
int32_t pbs_assets_status();
const char *pbs_assets_message();
// The picture of id 128..135 while the store is open, else none.
const BirthPicture *pbs_pic(int32_t id);
// The file number (0..4) a picture (128..135) or the captions (139) came from;
// -1 for any other id or when the store is not open.
int32_t pbs_assets_file_of(int32_t id);
// Caption n (1-based) into the store's caption buffer (overwritten by the
// next call): 0 with the text and its length (0 for n outside 1..count);
// -1, no text and length 0 for a list whose strings run past its end or a
// store that is not open.
int32_t pbs_text(int32_t n, const uint8_t **text, int32_t *length);
// The caption list's count; 0 when not open or shorter than 2 bytes.
int32_t pbs_text_count();
// The same string rule over any STR# resource held in memory, into the
// caller's buffer of at least 255 bytes: 0 with the length (0 for n outside
// 1..count), -1 for a missing or short list or strings that run past its end.
int32_t pbs_str_get(const uint8_t *list, uint32_t list_bytes, int32_t n, uint8_t *destination,
                    int32_t *length);
// Finds resource (type, id) in a resource file held in memory: 1 found with
// the offset and length of its data bytes, 0 not found, -1 malformed.
int32_t pbs_rsc_find(const uint8_t *file, uint32_t file_size, const char type[4], int32_t id,
                     uint32_t *offset, uint32_t *length);
// Decodes a ZnPc resource (its id is left 0): a BirthDecodeResult. On any
// result other than 0 the picture is all zero and owns nothing.
int32_t pbs_znpc_decode(const uint8_t *resource, uint32_t resource_size, uint8_t base,
                        BirthPicture *picture);
// Frees the pixels and zeroes the record; nothing for none.
void pbs_pic_free(BirthPicture *picture);
// The 256-entry colour table (red, green, blue, flags) the game builds for a
// picture's port.
void pbs_pic_color_table(const BirthPicture *picture, int32_t flag,
                         uint8_t out[kBirthColourTableBytes]);
const char *pbs_status_name(int32_t status);
const char *pbs_decode_name(int32_t result);
