/*
 * Decodes LZW data in three steps: it joins the sub-blocks, reads codes from the lowest bit up,
 * and rebuilds the string table as it goes. Only the end code sets ok; on any other exit the
 * pixels and spans decoded so far stay in the result.
 */
#include "tests/game/lzw_reference.h"

#include "tests/fixtures/znpc_writer.h"

Decoded reference_decode(const std::vector<uint8_t> &coded, int code_size) {
    Decoded d;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < coded.size() && coded[i] != 0; i += 1 + coded[i]) {
        if (i + 1 + coded[i] > coded.size()) return d;
        data.insert(data.end(), coded.begin() + static_cast<long>(i + 1),
                    coded.begin() + static_cast<long>(i + 1 + coded[i]));
    }
    const uint32_t clear = 1u << code_size;
    std::vector<std::vector<uint8_t>> table;
    auto reset = [&] {
        table.clear();
        // The clear and end codes get placeholder entries, so that the first learnt string lands
        // at clear + 2.
        for (uint32_t k = 0; k < clear + 2; ++k) table.push_back({static_cast<uint8_t>(k)});
    };
    reset();
    int width = code_size + 1;
    size_t bit = 0;
    int previous = -1;
    for (;;) {
        if (bit + static_cast<size_t>(width) > data.size() * 8) return d;
        uint32_t code = 0;
        for (int k = 0; k < width; ++k, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1u) << k;
        if (code == clear) {
            reset();
            width = code_size + 1;
            previous = -1;
            continue;
        }
        if (code == clear + 1) {
            d.ok = true;
            return d;
        }
        std::vector<uint8_t> s;
        if (code < table.size()) {
            s = table[code];
        } else if (code == table.size() && previous >= 0) {
            s = table[static_cast<size_t>(previous)];
            s.push_back(s[0]);
        } else {
            return d;
        }
        if (previous >= 0 && table.size() < kLzwTableCodes) {
            std::vector<uint8_t> e = table[static_cast<size_t>(previous)];
            e.push_back(s[0]);
            table.push_back(e);
        }
        const uint32_t first = static_cast<uint32_t>(d.pixels.size());
        d.pixels.insert(d.pixels.end(), s.begin(), s.end());
        d.spans.push_back({first, static_cast<uint32_t>(d.pixels.size() - 1)});
        // The width grows once the table fills it: for code_size 2, from 3 to 4 bits when the
        // eighth entry goes in.
        if (table.size() > (1u << width) - 1 && width < kLzwMaxCodeBits) ++width;
        previous = static_cast<int>(code);
    }
}
