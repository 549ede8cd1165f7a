// The game's sound effects: a number mapped to one of the game's WAV files
// and started without waiting through sndPlaySound; numbers 0 and 1 stop the
// sound that plays. Also the game's empty trace routine, which shares the
// segment.
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"

using namespace gv;

namespace {

// The player's option bit: sound effects on.
constexpr uint16_t kOptionSound = 0x10;
// sndPlaySound: start and return at once (SND_ASYNC); a null name with
// no flags stops the sound.
constexpr uint16_t kSndAsync = 1;
// Numbers below 2 stop the sound.
constexpr uint16_t kFirstSound = 2;
// The name key of a sound is its number plus 128.
constexpr int16_t kNameKeyBase = 128;
// PlaySoundEffect's name buffer: its only local, the first below the saved DS.
constexpr int16_t kNameBuffer = -18;
constexpr uint16_t kNameBufferBytes = 16;

// The WAV file names in the data segment by their key (sound number + 128).
struct SoundName {
    int16_t key;
    uint16_t name;  // DGROUP offset of the zero-terminated 8.3 name
};
constexpr SoundName kSoundNames[] = {
    {131, 0x3114}, {133, 0x30F4}, {134, 0x30EB}, {135, 0x30E2}, {136, 0x30D9}, {137, 0x30D0},
    {138, 0x30C7}, {139, 0x30BE}, {140, 0x30B5}, {141, 0x30AC}, {142, 0x30A3}, {143, 0x309B},
    {144, 0x3092}, {145, 0x3089}, {146, 0x3080}, {162, 0x3108}, {163, 0x30FD}, {165, 0x315A},
    {166, 0x314D}, {167, 0x3142}, {168, 0x3137}, {170, 0x312B}, {171, 0x3120},
};

// The number a sound plays as once the game turned its remapping on: 19..32
// are the same sounds as 5..18, 41 as 40 and 4 as 3.
int16_t remapped(int16_t id) {
    if (id >= 19 && id <= 32) return i16(id - 14);
    if (id == 41) return 40;
    if (id == 4) return 3;
    return id;
}

}  // namespace

// 1150:F000 DebugTraceFunction: the game's empty trace hook; only its frame
// is entered and left.
void DebugTraceFunction(uint32_t site, uint32_t /*name*/) {
    FrameGuard f(FR_DebugTraceFunction, site);
}

// 1150:F040 GetSoundEffectFileName: the file name of a sound's key into the
// buffer (at least 13 bytes), or an empty string for a key without a file.
void GetSoundEffectFileName(uint32_t site, uint32_t buffer, int16_t key) {
    auto [f, S] = open_frame<FR_GetSoundEffectFileName>(site);
    S(1);
    for (const SoundName &s : kSoundNames) {
        if (s.key != key) continue;
        S(2);
        for (uint16_t i = 0;; ++i) {
            const uint8_t c = mem_rd8(ds(u16(s.name + i)));
            mem_wr8(fp_add(buffer, i), c);
            if (c == 0) return;
        }
    }
    S(3);
    mem_wr8(buffer, 0);
}

// 1150:F080 PlayWaveFileAsync (near): starts the WAV file and returns at once.
void PlayWaveFileAsync(uint32_t site, uint32_t name) {
    auto [f, S] = open_frame<FR_PlayWaveFileAsync>(site);
    S(1);
    pascal<API_sndPlaySound>(name, kSndAsync);
}

// 1150:00C9 PlaySoundEffect: plays sound id (0 and 1 stop the sound) once the
// game enabled sound and when the player's option is on. The game's own
// folder is made current first, where the WAV files are looked up. Callers
// may push a second word, which is not read.
void PlaySoundEffect(uint32_t site, int16_t id, int16_t /*unread*/) {
    auto [f, S] = open_frame<FR_PlaySoundEffect>(site);
    const uint32_t name = f.local_block(kNameBuffer, kNameBufferBytes).addr;
    S(1);
    if (g_soundEnabled == 0) return;
    S(2);
    if (g_startupDrive > 0) {
        S(3);
        if (call<rt__chdrive>(g_startupDrive.get()) == 0) {
            S(4);
            call<rt_chdir>(g_startupDir.addr);
        }
    }
    S(5);
    if (u16(id) < kFirstSound) {
        S(6);
        pascal<API_sndPlaySound>(0u, 0);
        return;
    }
    S(7);
    if ((g_gameOptions & kOptionSound) == 0) return;
    S(8);
    int16_t number = id;
    if (g_soundIdRemap != 0) number = remapped(id);
    S(9);
    call<GetSoundEffectFileName>(name, i16(number + kNameKeyBase));
    S(10);
    if (mem_rd8(name) == 0) return;
    S(11);
    call<PlayWaveFileAsync>(name);
}
