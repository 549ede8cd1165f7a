/*
 * Wraps LZW-coded pictures as GIF bytes and runs ImageMagick's convert to decode or encode picture
 * files, so that two codecs can be compared. gif_file and gif_first_image are each other's
 * reverse: the coded data keeps its sub-block lengths and closing zero byte on both sides. The
 * functions that start convert go through zan_command_output and tell failure by a false result
 * with a text in *error. Paths stand between single quotes on the command line, so they must not
 * hold one themselves.
 */
#include "tests/game/gif_oracle.h"

#include <fstream>

#include "tests/support/oracle.h"

namespace gif_oracle_cpp {

void le16(std::string &out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

bool write_all(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    // A failed open leaves the stream in its failed state and makes the write do nothing, so the
    // one test below covers both.
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace gif_oracle_cpp

std::string gif_file(uint16_t width, uint16_t height, const std::vector<Rgb> &colors, int code_size,
                     const std::vector<uint8_t> &coded) {
    // Finds the smallest table of 2^bits entries, at least two, that holds the colours: 5 colours
    // give bits = 3, a packed byte of 0x82 and 8 entries. There may be at most 256 colours, as
    // bits - 1 has a three-bit field.
    int bits = 1;
    while ((size_t{1} << bits) < colors.size()) ++bits;
    std::string out = "GIF89a";
    gif_oracle_cpp::le16(out, width);
    gif_oracle_cpp::le16(out, height);
    out.push_back(static_cast<char>(0x80 | (bits - 1)));  // a global table of 2^bits colours
    out.push_back(0);
    out.push_back(0);
    for (size_t k = 0; k < (size_t{1} << bits); ++k) {
        const Rgb c = k < colors.size() ? colors[k] : Rgb{0, 0, 0};
        out.append(reinterpret_cast<const char *>(c.data()), 3);
    }
    // The image descriptor places the picture at 0, 0 with the full screen size; its packed byte
    // of zero means no local table and no interlacing.
    out.push_back(0x2C);
    gif_oracle_cpp::le16(out, 0);
    gif_oracle_cpp::le16(out, 0);
    gif_oracle_cpp::le16(out, width);
    gif_oracle_cpp::le16(out, height);
    out.push_back(0);
    out.push_back(static_cast<char>(code_size));
    out.append(reinterpret_cast<const char *>(coded.data()), coded.size());
    out.push_back(0x3B);
    return out;
}

bool magick_rgb(const std::string &gif_path, std::vector<uint8_t> *rgb, std::string *error) {
    std::string out;
    if (!zan_command_output("convert '" + gif_path + "' -depth 8 rgb:-", &out)) {
        *error = "convert could not decode " + gif_path;
        return false;
    }
    rgb->assign(out.begin(), out.end());
    return true;
}

bool magick_rgb_many(const std::vector<std::string> &gif_paths,
                     const std::vector<std::pair<uint16_t, uint16_t>> &sizes,
                     std::vector<std::vector<uint8_t>> *rgbs, std::string *error) {
    std::string command = "convert";
    for (const std::string &p : gif_paths) command += " '" + p + "'";
    std::string out;
    if (!zan_command_output(command + " -depth 8 rgb:-", &out)) {
        *error = "convert could not decode the " + std::to_string(gif_paths.size()) + " pictures";
        return false;
    }
    rgbs->clear();
    size_t at = 0;
    for (const auto &[w, h] : sizes) {
        // The pictures come back to back with nothing between them, so only the sizes, in the
        // order of the paths, tell where each ends: 2 x 3 pixels take 18 bytes.
        const size_t n = size_t{w} * h * 3;
        if (at + n > out.size()) {
            *error = "convert gave fewer pixels than the pictures hold";
            return false;
        }
        rgbs->emplace_back(out.begin() + static_cast<long>(at),
                           out.begin() + static_cast<long>(at + n));
        at += n;
    }
    if (at != out.size()) *error = "convert gave more pixels than the pictures hold";
    return at == out.size();
}

bool gif_first_image(const std::string &b, GifImage *out) {
    auto u8 = [&b](size_t i) { return static_cast<uint8_t>(b[i]); };
    auto u16 = [&](size_t i) { return static_cast<uint16_t>(u8(i) | u8(i + 1) << 8); };
    if (b.size() < 13 || b.compare(0, 3, "GIF") != 0) return false;
    size_t at = 13;
    std::vector<Rgb> global;
    // Reads 2^(low three bits + 1) colours at the shared position and moves past them: 0x82 means
    // 8 colours, 24 bytes. It appends, so the target must be empty.
    auto table = [&](uint8_t packed, std::vector<Rgb> *t) {
        const size_t n = size_t{1} << ((packed & 7) + 1);
        if (at + 3 * n > b.size()) return false;
        for (size_t k = 0; k < n; ++k)
            t->push_back({u8(at + 3 * k), u8(at + 3 * k + 1), u8(at + 3 * k + 2)});
        at += 3 * n;
        return true;
    };
    if ((u8(10) & 0x80) != 0 && !table(u8(10), &global)) return false;
    // Leaves the position just after the zero length that ends a run of sub-blocks. In data cut
    // short it ends beyond b.size(), which the test after the second call relies on.
    auto skip_blocks = [&]() {
        while (at < b.size() && u8(at) != 0) at += 1 + u8(at);
        ++at;
    };
    while (at < b.size()) {
        const uint8_t tag = u8(at++);
        if (tag == 0x21) {
            ++at;  // the extension's label
            skip_blocks();
        } else if (tag == 0x2C) {
            if (at + 9 > b.size()) return false;
            out->width = u16(at + 4);
            out->height = u16(at + 6);
            const uint8_t packed = u8(at + 8);
            at += 9;
            out->colors = global;
            if ((packed & 0x80) != 0) {
                out->colors.clear();
                if (!table(packed, &out->colors)) return false;
            }
            if ((packed & 0x40) != 0) return false;  // interlaced rows: not this reader's
            out->code_size = u8(at++);
            const size_t start = at;
            skip_blocks();
            if (at > b.size()) return false;
            // Lengths and the closing zero stay in, as gif_file expects them.
            out->coded.assign(b.begin() + static_cast<long>(start),
                              b.begin() + static_cast<long>(at));
            return true;
        } else {
            return false;
        }
    }
    return false;
}

bool magick_encode_gif(uint16_t width, uint16_t height, const std::vector<uint8_t> &rgb,
                       const std::string &ppm_path, const std::string &gif_path,
                       std::string *error) {
    // A maximum of 255 makes each sample one byte, so the pixels follow the header unchanged.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.append(reinterpret_cast<const char *>(rgb.data()), rgb.size());
    if (!gif_oracle_cpp::write_all(ppm_path, ppm)) {
        *error = "cannot write " + ppm_path;
        return false;
    }
    std::string ignored;
    if (!zan_command_output("convert '" + ppm_path + "' '" + gif_path + "'", &ignored)) {
        *error = "convert could not encode " + ppm_path;
        return false;
    }
    return true;
}
