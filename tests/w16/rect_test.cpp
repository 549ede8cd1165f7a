#include <cstdint>

#include "platform/vm/vm_mem.h"
#include "platform/w16/user/user_rect.h"
#include "tests/support/machine_test.h"

namespace rect_test_cpp {

using RectTest = MachineTest;

constexpr uint32_t kRect = vm_addr(0x1008, 0x200);  // in the fixture's text segment
// A 32-byte segment (limit 31): a RECT at offset 30 has only its left word
// inside, so any read past the left word faults.
constexpr uint16_t kSmallSel = 0x1010;
constexpr uint32_t kEdgeRect = vm_addr(kSmallSel, 30);

W16Rect at(uint32_t address) {
    W16Rect r;
    w16_rect_read(address, &r);
    return r;
}

uint32_t point(int16_t x, int16_t y) {
    return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

TEST_F(RectTest, EmptyAndIntersect) {
    struct Row {
        W16Rect a, b;
        int result;
        W16Rect out;
    };
    const Row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {}},  // touching at an edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, {}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, 0, {}},  // degenerate
        {{-32768, -32768, 32767, 32767}, {-5, -6, 7, 8}, 1, {-5, -6, 7, 8}},
        {{10, 10, 0, 0}, {0, 0, 20, 20}, 0, {}},  // inverted
    };
    for (const Row &r : rows) {
        W16Rect out{1, 2, 3, 4};
        EXPECT_EQ(w16_rect_intersect(&out, r.a, r.b), r.result);
        EXPECT_EQ(out, r.out);
    }
    // The output may be one of the inputs.
    W16Rect a{0, 0, 10, 10};
    EXPECT_EQ(w16_rect_intersect(&a, a, W16Rect{2, 3, 30, 30}), 1);
    EXPECT_EQ(a, (W16Rect{2, 3, 10, 10}));

    EXPECT_EQ(w16_rect_empty(W16Rect{0, 0, 1, 1}), 0);
    EXPECT_EQ(w16_rect_empty(W16Rect{0, 0, 0, 1}), 1);
    EXPECT_EQ(w16_rect_empty(W16Rect{0, 5, 1, -5}), 1);  // signed comparison
}

TEST_F(RectTest, ReadWriteAsFourWordsWrappingInTheSegment) {
    w16_rect_write(kRect, W16Rect{-1, 2, -3, 4});
    EXPECT_EQ(bytes_at(kRect, 8), std::string("\xFF\xFF\x02\x00\xFD\xFF\x04\x00", 8));
    EXPECT_EQ(at(kRect), (W16Rect{-1, 2, -3, 4}));
    // At offset FFFC the right and bottom words lie at offsets 0 and 2.
    const uint32_t top = vm_addr(kTextSel, 0xFFFC);
    w16_rect_write(top, W16Rect{1, 2, 3, 4});
    EXPECT_EQ(mem_rd16(vm_addr(kTextSel, 0)), 3);
    EXPECT_EQ(mem_rd16(vm_addr(kTextSel, 2)), 4);
    EXPECT_EQ(at(top), (W16Rect{1, 2, 3, 4}));
    EXPECT_FAULT(at(vm_addr(0, 0x10)), 2);
}

TEST_F(RectTest, SetOffsetInflateIn16Bits) {
    w16_SetRect(kRect, 10, 20, 30, 40);
    EXPECT_EQ(at(kRect), (W16Rect{10, 20, 30, 40}));
    w16_OffsetRect(kRect, -15, 5);
    EXPECT_EQ(at(kRect), (W16Rect{-5, 25, 15, 45}));
    w16_InflateRect(kRect, 2, -3);
    EXPECT_EQ(at(kRect), (W16Rect{-7, 28, 17, 42}));
    // 32767 + 1 wraps to -32768.
    w16_SetRect(kRect, 32767, -32768, 32767, 0);
    w16_OffsetRect(kRect, 1, -1);
    EXPECT_EQ(at(kRect), (W16Rect{-32768, 32767, -32768, -1}));
    w16_SetRect(kRect, -32768, -32768, 32767, 32767);
    w16_InflateRect(kRect, 1, 1);
    EXPECT_EQ(at(kRect), (W16Rect{32767, 32767, -32768, -32768}));
}

TEST_F(RectTest, PtInRectEdgesAndReadOrder) {
    w16_SetRect(kRect, 10, 20, 30, 40);
    struct Row {
        int16_t x, y;
        int16_t in;
    };
    const Row rows[] = {{10, 20, 1}, {29, 39, 1}, {30, 25, 0}, {15, 40, 0},
                        {9, 25, 0},  {15, 19, 0}, {-1, -1, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(w16_PtInRect(kRect, point(r.x, r.y)), r.in) << r.x << "," << r.y;

    // Only the left word is read when x lies left of it; otherwise the next
    // word read is the right one, beyond the segment's limit.
    ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, nullptr, 0, 32), 0);
    mem_wr16(kEdgeRect, 100);
    EXPECT_EQ(w16_PtInRect(kEdgeRect, point(99, 0)), 0);
    const HostStopped s = EXPECT_FAULT(w16_PtInRect(kEdgeRect, point(100, 0)), 1);
    EXPECT_EQ(s.value, vm_addr(kSmallSel, 34));  // right, not top (32)
}

TEST_F(RectTest, WritesFaultPartWayAtTheLimit) {
    ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, nullptr, 0, 32), 0);
    const HostStopped s = EXPECT_FAULT(w16_SetRect(kEdgeRect, 7, 8, 9, 10), 1);
    EXPECT_EQ(s.value, vm_addr(kSmallSel, 32));
    EXPECT_EQ(mem_rd16(kEdgeRect), 7);  // the left word was written first
    // OffsetRect reads and writes one word at a time.
    mem_wr16(kEdgeRect, 7);
    EXPECT_FAULT(w16_OffsetRect(kEdgeRect, 1, 1), 1);
    EXPECT_EQ(mem_rd16(kEdgeRect), 8);
}

}  // namespace rect_test_cpp
