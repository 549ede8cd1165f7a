// The SDL player through SDL's "disk" audio driver: what the device was
// given, byte for byte, is the WAV converted to the device's format exactly
// as SDL converts it when the test asks SDL itself; one sound at a time; the
// synchronous wait on the headless clock; a missing device; a refused file
// leaves none of SDL's memory behind; a chunk size past the file's end is
// not allocated.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sdl_sound.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"
#include "tests/support/zan_test.h"

namespace sdl_sound_test {

class SdlSound : public ZanTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ZanTest::SetUp();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", dir.at("played.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);  // a buffer a millisecond: far faster than real time
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
        sdl_sound_install();
    }
    void TearDown() override {
        sdl_sound_close();
        ZanTest::TearDown();
    }
    // Waits (for the device's thread, not for time) until nothing plays.
    static void drain() {
        for (int i = 0; i < 5000 && SDL_WasInit(SDL_INIT_AUDIO) && Mix_Playing(0); ++i)
            SDL_Delay(1);
    }
    std::string played() {
        drain();
        sdl_sound_close();  // flushes and closes the file
        return dir.read("played.raw");
    }
};

// The WAV converted to the device's format by SDL itself.
std::string converted(const std::string &wav) {
    SDL_AudioSpec spec;
    Uint8 *buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &spec,
                        &buf, &len))
        return {};
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, 44100);
    cvt.len = static_cast<int>(len);
    cvt.buf = static_cast<Uint8 *>(SDL_malloc(static_cast<size_t>(len) * cvt.len_mult));
    SDL_memcpy(cvt.buf, buf, len);
    SDL_FreeWAV(buf);
    SDL_ConvertAudio(&cvt);
    std::string out(reinterpret_cast<char *>(cvt.buf), static_cast<size_t>(cvt.len_cvt));
    SDL_free(cvt.buf);
    return out;
}

bool holds(const std::string &played, const std::string &part) {
    return std::search(played.begin(), played.end(), part.begin(), part.end()) != played.end();
}

TEST_F(SdlSound, TheDeviceGetsTheSamplesOfTheDevicesOwnFormatUnchanged) {
    const std::string samples = wav_pattern16(4410, 2);
    dir.write("OPENING.WAV", wav_file(2, 44100, 16, samples));
    host_play_sound("OPENING.WAV", 1);
    const std::string out = played();
    const size_t at = out.find(samples);
    ASSERT_NE(at, std::string::npos) << out.size() << " bytes played";
    EXPECT_EQ(at % 4, 0u);
    // Silence before and after: the sound played once.
    EXPECT_EQ(out.find_first_not_of('\0'), at);
    EXPECT_EQ(out.find_first_not_of('\0', at + samples.size()), std::string::npos);
}

TEST_F(SdlSound, OtherFormatsAreConvertedAsSdlConvertsThem) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(40 + (i * 7) % 180);
    const std::string wav = wav_file(1, 22050, 8, bytes);
    dir.write("CANNON.WAV", wav);
    host_play_sound("CANNON.WAV", 1);
    const std::string want = converted(wav);
    ASSERT_GT(want.size(), 20000u);
    EXPECT_TRUE(holds(played(), want));
}

TEST_F(SdlSound, ANewSoundReplacesThePlayingOne) {
    const std::string long_one = wav_pattern16(44100 * 4, 2, 7);  // four seconds
    const std::string short_one = wav_pattern16(2000, 2, 9);
    dir.write("LONG.WAV", wav_file(2, 44100, 16, long_one));
    dir.write("SHORT.WAV", wav_file(2, 44100, 16, short_one));
    host_play_sound("LONG.WAV", 1);
    host_play_sound("SHORT.WAV", 1);
    const std::string out = played();
    EXPECT_TRUE(holds(out, short_one));
    EXPECT_FALSE(holds(out, long_one));
    // Stopping: nothing more.
    dir.write("played.raw", "");
    host_play_sound("LONG.WAV", 1);
    host_play_sound(nullptr, 1);
    EXPECT_FALSE(holds(played(), long_one));
}

TEST_F(SdlSound, TheSynchronousWaitRunsOnTheHostClock) {
    dir.write("S_BEEP.WAV", wav_file(2, 44100, 16, wav_pattern16(4410, 2)));  // 0.1 s
    const uint64_t start = host_backend().raw_now_ns();
    host_play_sound("S_BEEP.WAV", 0);
    const double waited = (host_backend().raw_now_ns() - start) / 1e9;
    EXPECT_LE(waited, 0.156);      // its length and 50 ms, checked every 5 ms
    EXPECT_EQ(Mix_Playing(0), 0);  // stopped and dropped
}

// SDL's blocks still held: counted through SDL's own allocator hooks, which
// pass every call on to the allocator SDL had.
namespace counted {
SDL_malloc_func real_malloc;
SDL_calloc_func real_calloc;
SDL_realloc_func real_realloc;
SDL_free_func real_free;
long held = 0;
size_t largest = 0;  // the largest block asked for
void *count_malloc(size_t n) {
    void *p = real_malloc(n);
    held += p != nullptr;
    largest = std::max(largest, n);
    return p;
}
void *count_calloc(size_t n, size_t size) {
    void *p = real_calloc(n, size);
    held += p != nullptr;
    largest = std::max(largest, n * size);
    return p;
}
void *count_realloc(void *old, size_t n) {
    void *p = real_realloc(old, n);
    held += old == nullptr && p != nullptr;
    largest = std::max(largest, n);
    return p;
}
void count_free(void *p) {
    held -= p != nullptr;
    real_free(p);
}
void start() {
    SDL_GetMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    held = 0;
    largest = 0;
    SDL_SetMemoryFunctions(count_malloc, count_calloc, count_realloc, count_free);
}
void stop() {
    SDL_SetMemoryFunctions(real_malloc, real_calloc, real_realloc, real_free);
}
}  // namespace counted

TEST_F(SdlSound, ARefusedSoundLeavesNoneOfSdlsMemoryBehind) {
    // The device is opened first by a sound that plays.
    const std::string good = wav_file(1, 11025, 16, wav_pattern16(64, 1));
    const HostSoundPlayer &player = sdl_sound_player();
    void *opened = player.make(reinterpret_cast<const uint8_t *>(good.data()), good.size());
    ASSERT_NE(opened, nullptr);
    player.drop(opened);
    const std::string riff_only = wav_riff("");
    const std::string no_data = wav_riff(wav_fmt(1, 11025, 16));
    // A bare "WAVE" file (the mixer takes it) whose data chunk states 3.8 GB.
    std::string bare = "WAVE" + wav_fmt(1, 8000, 8) + "data";
    wav_put32(bare, 0xE20B4C9Fu);
    bare += std::string(16, '\x40');
    const std::string refused[] = {"\x37\x0A\x4A\x96",      "RIF", "RIFF", riff_only, no_data,
                                   std::string(64, '\x5A'), bare};
    SDL_GetMemoryFunctions(&counted::real_malloc, &counted::real_calloc, &counted::real_realloc,
                           &counted::real_free);
    for (const std::string &bytes : refused) {
        counted::held = 0;
        SDL_SetMemoryFunctions(counted::count_malloc, counted::count_calloc, counted::count_realloc,
                               counted::count_free);
        void *p = player.make(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        SDL_SetMemoryFunctions(counted::real_malloc, counted::real_calloc, counted::real_realloc,
                               counted::real_free);
        EXPECT_EQ(p, nullptr) << bytes.size() << " bytes";
        EXPECT_EQ(counted::held, 0) << bytes.size() << " bytes";
        EXPECT_LT(counted::largest, size_t{1} << 20) << bytes.size() << " bytes";
    }
}

// A sound of a rate, channel count or sample size no game sound has is
// refused before SDL converts it: 300 bytes at 1 Hz would convert to five
// minutes at the device's rate, hundreds of megabytes.
TEST_F(SdlSound, ASoundNoGameHasIsRefusedBeforeItIsConverted) {
    const HostSoundPlayer &player = sdl_sound_player();
    const std::string good = wav_file(1, 11025, 16, wav_pattern16(64, 1));
    void *opened = player.make(reinterpret_cast<const uint8_t *>(good.data()), good.size());
    ASSERT_NE(opened, nullptr);
    player.drop(opened);
    const std::string refused[] = {
        wav_file(1, 1, 8, std::string(300, '\x81')),
        wav_file(2, 2, 16, wav_pattern16(2000, 2)),
        wav_file(1, 96000, 16, wav_pattern16(64, 1)),
        wav_file(4, 11025, 8, std::string(64, '\x81')),
        wav_file(1, 11025, 32, std::string(64, '\x81')),
    };
    for (const std::string &bytes : refused) {
        counted::start();
        void *p = player.make(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        counted::stop();
        EXPECT_EQ(p, nullptr);
        EXPECT_LT(counted::largest, size_t{1} << 20);
        if (p != nullptr) player.drop(p);
    }
}

// A WAV whose data chunk and RIFF size state this many bytes.
std::string overstated(const std::string &samples, uint32_t stated) {
    std::string wav = wav_riff(wav_fmt(2, 44100, 16) + wav_chunk("data", samples));
    const size_t data_size_at = wav.size() - samples.size() - 4;
    for (const size_t at : {size_t{4}, data_size_at})
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<char>(stated >> (8 * i));
    return wav;
}

TEST_F(SdlSound, AChunkSizePastTheEndIsNotAllocatedAndWhatTheFileHoldsPlays) {
    const std::string samples = wav_pattern16(4410, 2, 5);
    for (const uint32_t stated : {0xF8FFFF9Fu, 0x7FFFFFF0u, 4410u * 4 + 64}) {
        SCOPED_TRACE(stated);
        const std::string wav = overstated(samples, stated);
        counted::start();
        void *p =
            sdl_sound_player().make(reinterpret_cast<const uint8_t *>(wav.data()), wav.size());
        counted::stop();
        EXPECT_LT(counted::largest, size_t{1} << 20);
        ASSERT_NE(p, nullptr);
        sdl_sound_player().drop(p);
    }
    dir.write("TORN.WAV", overstated(samples, 0xF8FFFF9Fu));
    host_play_sound("TORN.WAV", 1);
    EXPECT_TRUE(holds(played(), samples));
}

TEST_F(SdlSound, WithoutAnAudioDeviceTheGameRunsSilentlyAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdl_sound_close();
    dir.write("OPENING.WAV", wav_file(2, 44100, 16, wav_pattern16(100, 2)));
    testing::internal::CaptureStderr();
    host_play_sound("OPENING.WAV", 1);
    host_play_sound("OPENING.WAV", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("zan64: no audio device can be opened ("), 0u) << err;
    EXPECT_EQ(err.find("zan64:", 1), std::string::npos) << err;
}

// ALSA writes lines of its own when it finds no sound card: none of them
// reaches standard error, only ours when the device cannot be opened
// (nothing where a card answers).
TEST_F(SdlSound, TheSoundLibrariesOwnLinesStayOffStandardError) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "zan64-no-such-card", 1);
    sdl_sound_close();
    dir.write("OPENING.WAV", wav_file(2, 44100, 16, wav_pattern16(100, 2)));
    testing::internal::CaptureStderr();
    host_play_sound("OPENING.WAV", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CARD");
    sdl_sound_close();
    if (err.empty()) return;
    EXPECT_EQ(err.find("zan64: no audio device can be opened ("), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace sdl_sound_test
