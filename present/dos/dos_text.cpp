#include "present/dos/dos_text.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "res/load_le.h"

namespace {

constexpr uint8_t kLineFeed = 0x0A, kReturn = 0x0D, kTab = 0x09, kSpace = ' ';
constexpr uint16_t kIndexUnused = 0x3030;  // "00": an index slot that ends the probing
constexpr uint32_t kSlotSpread = 32;       // slot = h + h / 32

bool blank(uint8_t b) {
    return b == kSpace || (b >= kTab && b <= kReturn);
}

// The bytes up to the first zero byte, or all of them.
uint32_t until_zero(const uint8_t *s, uint32_t n) {
    const void *z = std::memchr(s, 0, n);
    return z ? uint32_t(static_cast<const uint8_t *>(z) - s) : n;
}

bool same_name(const uint8_t *a, uint32_t an, const uint8_t *b, uint32_t bn) {
    an = until_zero(a, an);
    bn = until_zero(b, bn);
    return an == bn && std::memcmp(a, b, an) == 0;
}

// A record at a position: 0 at the end of the text or its 0x1A mark.
struct Record {
    uint32_t offset, length, next;
};
bool record_at(const uint8_t *text, uint32_t length, uint32_t pos, Record *r) {
    uint32_t p = pos;
    if (!pdos_text_record(text, length, &p, &r->offset, &r->length)) return false;
    r->next = p;
    return true;
}

struct Collected {
    int32_t lines = -1;
    uint32_t first = 0, length = 0;  // first body line's offset, joined length
};

// The body from its start: false when the file breaks the layout.
bool collect(const uint8_t *text, uint32_t length, uint32_t start, Collected *out) {
    Record r;
    uint32_t pos = start;
    for (;;) {  // heads before the first body line are stepped over
        if (!record_at(text, length, pos, &r) || r.length == 0) return true;  // no body
        if (r.length > kDosRecordMax) return false;
        if (text[r.offset] != kDosSectionMark) break;
        pos = r.next;
    }
    out->first = r.offset;
    out->lines = 0;
    for (;;) {
        if (r.length > kDosRecordMax) return false;
        ++out->lines;
        out->length += r.length + 1;
        if (!record_at(text, length, r.next, &r) || r.length == 0) return false;
        if (text[r.offset] == kDosSectionMark) return true;
    }
}

// What an index slot leads to. Every head probes the same slots, so they are
// read once for a text (a probe reading its record again for every head made
// a text of many heads slow).
struct Slot {
    enum : uint8_t { kEnd, kSkip, kRecord } what = kEnd;
    uint16_t at = 0;
    Record r{};
};
// Slot h + h / kSlotSpread for every hash h.
constexpr uint32_t kSlotsProbed = kDosIndexSlots + (kDosIndexSlots - 1) / kSlotSpread;

std::vector<Slot> read_slots(const uint8_t *text, uint32_t length) {
    std::vector<Slot> slots(kSlotsProbed);
    for (uint32_t slot = 0; slot < kSlotsProbed; ++slot) {
        Slot &e = slots[slot];
        if (2 * slot + 2 > length) continue;
        const uint16_t v = load16le(text + 2 * slot);
        if (v < kDosTextIndexBytes || v == kIndexUnused) continue;
        e.what = Slot::kSkip;
        if (v >= length || !record_at(text, length, v, &e.r) || e.r.length == 0 ||
            e.r.length > kDosRecordMax)
            continue;
        e.what = Slot::kRecord;
        e.at = v;
    }
    return slots;
}

// The first record of each name (up to its first zero byte), for the scan
// that follows a failed index look-up: made once for a text, at its first
// scan (a scan of every record for every head made a text of many heads
// quadratic).
using FirstRecords = std::unordered_map<std::string_view, const Record *>;

FirstRecords first_records(const uint8_t *text, const std::vector<Record> &records) {
    FirstRecords first;
    for (const Record &r : records) {
        const char *name = reinterpret_cast<const char *>(text + r.offset);
        first.emplace(std::string_view(name, until_zero(text + r.offset, r.length)), &r);
    }
    return first;
}

// What a head's look-up reads, each part made at its first use.
struct Finder {
    const uint8_t *text;
    uint32_t length;
    const std::vector<Record> &records;
    std::vector<Slot> slots{};
    FirstRecords first{};
};

// Index look-up of the head's text, then a scan of the listed records.
void lookup(Finder *f, TextSection *s) {
    const uint8_t *text = f->text;
    const uint8_t *name = text + s->head_offset;
    const uint32_t n = until_zero(name, s->head_length);
    uint32_t h = 0;
    for (uint32_t i = 0; i < n; ++i) h += uint32_t(name[i]) * i;
    h %= kDosIndexSlots;
    if (f->slots.empty()) f->slots = read_slots(text, f->length);
    for (uint32_t probe = 1; probe <= kDosIndexSlots; ++probe, h = (h + 1) % kDosIndexSlots) {
        const Slot &e = f->slots[h + h / kSlotSpread];
        if (e.what == Slot::kEnd) break;
        if (e.what == Slot::kSkip) continue;
        if (same_name(text + e.r.offset, e.r.length, name, s->head_length)) {
            s->lookup = kLookupIndex;
            s->found_offset = e.at;
            s->probes = probe;
            s->body_start = e.r.next;
            return;
        }
    }
    if (f->first.empty()) f->first = first_records(text, f->records);
    const auto found = f->first.find(std::string_view(reinterpret_cast<const char *>(name), n));
    if (found == f->first.end()) return;
    s->lookup = kLookupScan;
    s->found_offset = found->second->offset;
    s->body_start = found->second->next;
}

}  // namespace

int32_t pdos_text_record(const uint8_t *text, uint32_t length, uint32_t *position, uint32_t *offset,
                         uint32_t *record_length) {
    uint32_t p = *position;
    if (text == nullptr || p >= length || text[p] == kDosTextEnd) return 0;
    // The record ends at the first line feed or end mark: found with memchr,
    // which reads a long record far faster than a loop over its bytes.
    const uint8_t *from = text + p;
    const void *lf = std::memchr(from, kLineFeed, length - p);
    uint32_t e = lf ? uint32_t(static_cast<const uint8_t *>(lf) - text) : length;
    if (const void *end = std::memchr(from, kDosTextEnd, e - p))
        e = uint32_t(static_cast<const uint8_t *>(end) - text);
    uint32_t n = e - p;
    if (e < length && text[e] == kLineFeed) {
        if (n > 0 && text[e - 1] == kReturn) --n;
        ++e;
        while (e < length && blank(text[e])) ++e;
    }
    *offset = p;
    *record_length = n;
    *position = e;
    return 1;
}

DosDecodeStatus pdos_lines_parse(const uint8_t *text, uint32_t length, TextLines *out) {
    pdos_lines_free(out);
    uint32_t count = 0, pos = 0, off = 0, n = 0;
    while (pdos_text_record(text, length, &pos, &off, &n) && n != 0) {
        if (n > kDosRecordMax) return kDosBadText;
        ++count;
    }
    out->lines = host_new_array<TextLine>(count ? count : 1);
    pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        pdos_text_record(text, length, &pos, &off, &n);
        out->lines[i] = TextLine{off, n};
    }
    out->text = text;
    out->count = count;
    return kDosDecoded;
}

void pdos_lines_free(TextLines *lines) {
    *lines = TextLines{};
}

DosDecodeStatus pdos_sections_parse(const uint8_t *text, uint32_t length, TextSections *out) {
    pdos_sections_free(out);
    if (text == nullptr || length < kDosSectionsFrom) return kDosBadText;
    std::vector<Record> records;
    Record r;
    uint32_t pos = kDosTextIndexBytes;
    while (record_at(text, length, pos, &r) && r.length != 0) {
        if (r.length > kDosRecordMax) return kDosBadText;
        records.push_back(r);
        pos = r.next;
    }
    if (records.empty() && text[kDosTextIndexBytes] != kDosTextEnd) return kDosBadText;
    std::vector<TextSection> sections;
    std::vector<Collected> bodies;
    uint32_t total = 0;
    Finder finder{text, length, records};
    for (const Record &rec : records) {
        if (rec.offset < kDosSectionsFrom || text[rec.offset] != kDosSectionMark) continue;
        TextSection s{};
        s.head_offset = rec.offset;
        s.head_length = rec.length;
        s.line_count = -1;
        lookup(&finder, &s);
        Collected c;
        if (!collect(text, length, s.body_start, &c)) return kDosBadText;
        s.line_count = c.lines;
        s.length = c.lines < 0 ? 0 : c.length;
        total += s.length;
        sections.push_back(s);
        bodies.push_back(c);
    }
    out->bodies = host_new_array<uint8_t>(total ? total : 1);
    out->sections = host_new_array<TextSection>(sections.empty() ? 1 : sections.size());
    uint32_t at = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        TextSection &s = sections[i];
        s.text = s.line_count < 0 ? nullptr : out->bodies.get() + at;
        uint32_t p = bodies[i].first;
        for (int32_t line = 0; line < s.line_count; ++line) {
            record_at(text, length, p, &r);
            std::memcpy(out->bodies.get() + at, text + r.offset, r.length);
            at += r.length;
            out->bodies[at++] = kSpace;
            p = r.next;
        }
        out->sections[i] = s;
    }
    out->text = text;
    out->length = length;
    out->count = uint32_t(sections.size());
    return kDosDecoded;
}

void pdos_sections_free(TextSections *sections) {
    *sections = TextSections{};
}

int32_t pdos_sections_find(const TextSections *sections, const char *name, const uint8_t **text,
                           uint32_t *length) {
    *text = nullptr;
    *length = 0;
    if (sections == nullptr || name == nullptr) return -1;
    const auto *key = reinterpret_cast<const uint8_t *>(name);
    const uint32_t n = uint32_t(std::strlen(name));
    for (uint32_t i = 0; i < sections->count; ++i) {
        const TextSection &s = sections->sections[i];
        if (!same_name(sections->text + s.head_offset, s.head_length, key, n)) continue;
        if (s.line_count < 0) return -1;
        *text = s.text;
        *length = s.length;
        return s.line_count;
    }
    return -1;
}
