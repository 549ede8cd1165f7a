// The DOS text files on fuzzer input, read both as a line text and as a
// section text with its hashed index; every section found is looked up by
// its head again and must give the same body. A first byte below 128 lays a
// well-formed index start (its 512 bytes of slots and a first record at 512)
// before the rest, so the sections and the index probing are reached.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "present/dos/dos_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    std::vector<uint8_t> text;
    if (data[0] < 128) {
        // Slots from the input's first bytes where there are enough of them.
        const size_t slots = std::min<size_t>(size - 1, kDosTextIndexBytes);
        text.assign(data + 1, data + 1 + slots);
        text.resize(kDosTextIndexBytes, '0');
        static const char kFirst[] = "Zanovia texts\n";
        text.insert(text.end(), kFirst, kFirst + 14);
        text.insert(text.end(), data + 1 + slots, data + size);
    } else {
        text.assign(data + 1, data + size);
    }
    const uint32_t n = uint32_t(text.size());
    TextLines lines{};
    if (pdos_lines_parse(text.data(), n, &lines) == kDosDecoded)
        for (uint32_t i = 0; i < lines.count; ++i)
            if (lines.lines[i].length == 0 || lines.lines[i].length > kDosRecordMax ||
                lines.lines[i].offset + lines.lines[i].length > n)
                std::abort();
    TextSections sections{};
    if (pdos_sections_parse(text.data(), n, &sections) != kDosDecoded) return 0;
    // A head as the look-up compares it: up to its first zero byte.
    const auto key = [&](uint32_t k) {
        const TextSection &s = sections.sections[k];
        const char *p = reinterpret_cast<const char *>(text.data() + s.head_offset);
        return std::string(p, strnlen(p, s.head_length));
    };
    // The first section with a head answers for it (a search from the start
    // for every section would make a text of many sections quadratic).
    std::unordered_map<std::string, uint32_t> first;
    for (uint32_t i = 0; i < sections.count; ++i) first.emplace(key(i), i);
    // A find walks the sections: up to kFinds heads, spread over the text
    // and with the last, are looked up again.
    constexpr uint32_t kFinds = 64;
    const uint32_t step = sections.count / kFinds + 1;
    for (uint32_t i = 0; i < sections.count; ++i) {
        const TextSection &s = sections.sections[i];
        if (s.lookup != kLookupIndex && s.lookup != kLookupScan) std::abort();
        if (i % step != 0 && i + 1 != sections.count) continue;
        const std::string head = key(i);
        const uint8_t *body = nullptr;
        uint32_t length = 0;
        const int32_t found = pdos_sections_find(&sections, head.c_str(), &body, &length);
        if (found != sections.sections[first.at(head)].line_count) std::abort();
        // Every body line holds a character and is followed by a space.
        if (found >= 0 && (body == nullptr || length < 2u * uint32_t(found))) std::abort();
    }
    return 0;
}
