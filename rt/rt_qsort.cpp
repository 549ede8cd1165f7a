// qsort, its recursive helper, the element exchange and the near long division.
#include "rt/rt_qsort.h"

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"

using namespace gv;

namespace {

// Return addresses of the calls of _qSortHelp and qsort.
constexpr uint32_t kSiteCmpPair = 0x1000'3144;
constexpr uint32_t kSiteExchPairOrThree = 0x1000'315D;
constexpr uint32_t kSiteCmpLeftRight = 0x1000'3197;
constexpr uint32_t kSiteExchLeftRight = 0x1000'31AD;
constexpr uint32_t kSiteCmpLeftPivot = 0x1000'31BD;
constexpr uint32_t kSiteCmpPivotRight = 0x1000'31E2;
constexpr uint32_t kSiteExchMedian = 0x1000'31F8;
constexpr uint32_t kSiteExchEqual = 0x1000'3237;
constexpr uint32_t kSiteCmpPartLeft = 0x1000'325B;
constexpr uint32_t kSiteCmpPartRight = 0x1000'327C;
constexpr uint32_t kSiteExchPart = 0x1000'329C;
constexpr uint32_t kSiteCmpEnd = 0x1000'32CB;
constexpr uint32_t kSiteExchGather = 0x1000'330F;
constexpr uint32_t kSiteDivLeft = 0x1000'333F;
constexpr uint32_t kSiteDivRight = 0x1000'3360;
constexpr uint32_t kSiteSortRight = 0x1000'3370;
constexpr uint32_t kSiteSortLeft = 0x1000'337F;
constexpr uint32_t kSiteQsortHelp = 0x1000'33BD;

// The stored width is signed; read back as unsigned, a width above 32767 stays positive in the
// pointer steps.
uint16_t width() {
    return static_cast<uint16_t>(g_qsortWidth.get());
}

// The game's comparison: a is its first C argument; positive when a sorts after b.
int16_t fcmp(uint32_t site, uint32_t a, uint32_t b) {
    // The comparison follows the C convention, so both far pointers must still be on the stack
    // when it returns. SP is compared with its value before the call, and a routine that popped
    // them stops the program; only then are the 8 bytes dropped. The result is AX read as signed.
    push_args<Conv::C>(a, b);
    const uint16_t pushed = cpu.sp;
    disp_call_QSORTCMP(g_qsortCompare, site, a, b);
    if (cpu.sp != pushed) vm_fault(FaultKind::NotPopped, site, kTextCalleePopped);
    stk_drop(8);
    return static_cast<int16_t>(cpu.ax);
}

void exchange(uint32_t site, uint32_t a, uint32_t b) {
    // With call_pascal the last parameter lies lowest, so _qsortExchange finds b at offset 0 and a
    // at offset 4.
    call_pascal(site, rt__qsortExchange, a, b);
}

// Pointer steps and comparisons work on the offset alone.
uint32_t step(uint32_t p, int32_t n) {
    return fp_add(p, n);
}
// Only meaningful for pointers with the same selector, which holds here because every pointer is
// stepped from the array's base.
bool below(uint32_t a, uint32_t b) {
    return vm_off(a) < vm_off(b);
}

// The 16-bit difference of two offsets with its borrow as the high word.
int32_t offset_difference(uint16_t a, uint16_t b) {
    // A forward distance above 32767 stays positive: 0x9000 - 0 gives 36864. When a lies below b
    // the borrow makes the result negative: 0x0010 - 0x0020 gives 0xFFFFFFF0, that is -16.
    const uint16_t lo = u16(a - b);
    const uint16_t hi = a < b ? 0xFFFF : 0;
    return static_cast<int32_t>(mk32(hi, lo));
}

}  // namespace

// 1000:30E2 _qsortExchange
void rt__qsortExchange(uint32_t site, uint32_t, uint32_t) {
    FrameGuard f(FR_rt__qsortExchange, site);
    uint32_t b = f.arg32(0);
    uint32_t a = f.arg32(4);
    uint16_t w = width();
    // A width of 5 moves one byte here and two words below; w / 2 drops the odd byte already
    // moved. Both pointers may name the same element, which then keeps its value.
    if (w & 1) {
        const uint8_t t = mem_rd8(a);
        mem_wr8(a, mem_rd8(b));
        mem_wr8(b, t);
        if (w == 1) return;
        a = fp_add(a, 1);
        b = fp_add(b, 1);
    }
    for (uint16_t i = 0; i < w / 2; ++i) {
        const uint16_t t = mem_rd16(a);
        mem_wr16(a, mem_rd16(b));
        mem_wr16(b, t);
        a = fp_add(a, 2);
        b = fp_add(b, 2);
    }
}

// 1000:3110 _qSortHelp
void rt__qSortHelp(uint32_t site, uint32_t, uint16_t) {
    FrameGuard f(FR_rt__qSortHelp, site);
    uint16_t n = f.arg16(0);
    uint32_t pivot = f.arg32(2);
    const Mem<uint32_t> right = f.local<uint32_t>(-4);
    const Mem<uint32_t> left = f.local<uint32_t>(-8);
    const Mem<uint32_t> pivot_end = f.local<uint32_t>(-12);
    const Mem<uint32_t> pivot_temp = f.local<uint32_t>(-16);
    const Mem<uint32_t> left_temp = f.local<uint32_t>(-20);
    for (;;) {
        const int32_t q = width();
        // Ends the loop as well as the recursion. Parts of 0 or 1 elements return without a
        // comparison.
        if (n < 3) {
            if (n == 2 && fcmp(kSiteCmpPair, pivot, step(pivot, q)) > 0)
                exchange(kSiteExchPairOrThree, pivot, step(pivot, q));
            return;
        }
        // For n = 5, right is element 4 and left is element 2, the middle one; pivot is element 0.
        right = step(pivot, u16((n - 1) * q));
        left = step(pivot, u16((n / 2) * q));
        // Median of three.
        if (fcmp(kSiteCmpLeftRight, left, right) > 0) exchange(kSiteExchLeftRight, left, right);
        // left is now no larger than right, so two more tests bring the median to pivot. With 9,
        // 4, 7 at pivot, left and right, the second test swaps 9 and 7, leaving 7 as the pivot, 4
        // at left and 9 at right.
        if (fcmp(kSiteCmpLeftPivot, left, pivot) > 0)
            exchange(kSiteExchMedian, left, pivot);
        else if (fcmp(kSiteCmpPivotRight, pivot, right) > 0)
            exchange(kSiteExchMedian, pivot, right);
        // Here left is element 1 and holds the smallest value, so one exchange finishes the sort:
        // 7, 4, 9 becomes 4, 7, 9.
        if (n == 3) {
            exchange(kSiteExchPairOrThree, pivot, left);
            return;
        }
        // From here on, the elements from pivot up to pivot_end equal the pivot, those from
        // pivot_end up to left are smaller, and those above right are larger.
        left = step(pivot, q);
        pivot_end = left.get();
        // Partition around the element at pivot; equal ones gather behind it.
        for (;;) {
            int16_t r = fcmp(kSiteCmpPartLeft, left, pivot);
            bool ended = false;
            while (r <= 0) {
                // The exchange puts a smaller element, or the same one, at left and lengthens the
                // run of equals by one.
                if (r == 0) {
                    exchange(kSiteExchEqual, left, pivot_end);
                    pivot_end = step(pivot_end, q);
                }
                // Tested after the comparison, so the element where the two scans meet has also
                // been classified, and gathered if equal.
                if (!below(left, right)) {
                    ended = true;
                    break;
                }
                left = step(left, q);
                r = fcmp(kSiteCmpPartLeft, left, pivot);
            }
            if (ended) break;
            while (below(left, right)) {
                // left stands on an element larger than the pivot; right moves down past larger
                // ones until it finds one to trade.
                r = fcmp(kSiteCmpPartRight, pivot, right);
                if (r < 0) {
                    right = step(right, -q);
                    continue;
                }
                exchange(kSiteExchPart, left, right);
                // An element equal to the pivot has just arrived at left. Neither pointer moves,
                // so the next pass compares it again and adds it to the run of equals.
                if (r != 0) {
                    left = step(left, q);
                    right = step(right, -q);
                }
                break;
            }
            if (!below(left, right)) break;
        }
        // The scans can meet on an element not yet compared. After this step left is the start of
        // the larger elements, or the end of the array if there are none.
        if (fcmp(kSiteCmpEnd, left, pivot) <= 0) left = step(left, q);
        // The elements equal to the pivot move to the middle.
        left_temp = step(left, -q);
        pivot_temp = pivot;
        // Swaps from both ends until the shorter of the two runs is used up. With 5, 5, 2, 1, 3
        // and pivot 5, two exchanges give 3, 1, 2, 5, 5.
        while (below(pivot_temp, pivot_end) && !below(left_temp, pivot_end)) {
            exchange(kSiteExchGather, pivot_temp, left_temp);
            pivot_temp = step(pivot_temp, q);
            left_temp = step(left_temp, -q);
        }
        // The byte distance from pivot_end to left, divided by the width, counts the smaller
        // elements, which now start at pivot. Equal elements are in neither part and are not
        // sorted again.
        const uint16_t l_num = lo16(
            static_cast<uint32_t>(call_pascal(kSiteDivLeft, rt___NearLongDiv, int32_t{q},
                                              offset_difference(vm_off(left), vm_off(pivot_end)))));
        const uint16_t all_end = u16(vm_off(pivot) + n * q);
        const uint16_t n_right =
            lo16(static_cast<uint32_t>(call_pascal(kSiteDivRight, rt___NearLongDiv, int32_t{q},
                                                   offset_difference(all_end, vm_off(left)))));
        // The smaller part first; the loop goes on with the larger one.
        if (n_right < l_num) {
            call_pascal(kSiteSortRight, rt__qSortHelp, left.get(), n_right);
            n = l_num;
        } else {
            call_pascal(kSiteSortLeft, rt__qSortHelp, pivot, l_num);
            pivot = left;
            n = n_right;
        }
        // The argument slots in the emulated frame follow the native copies, so both describe the
        // part being sorted.
        mem_wr16(f.arg_addr(0), n);
        mem_wr32(f.arg_addr(2), pivot);
    }
}

// 1000:3396 qsort
void rt_qsort(uint32_t site, uint32_t, uint16_t, uint16_t, uint32_t) {
    FrameGuard f(FR_rt_qsort, site);
    const uint32_t base = f.arg32(0);
    const uint16_t n = f.arg16(4);
    const uint16_t w = f.arg16(6);
    // Width and comparison are globals shared by the whole recursion, so a comparison routine must
    // not call qsort itself.
    g_qsortWidth = static_cast<int16_t>(w);
    // A width of 0 would make the helper divide by zero; it returns with the array and
    // g_qsortCompare untouched.
    if (w != 0) {
        g_qsortCompare = f.arg32(8);
        call_pascal(kSiteQsortHelp, rt__qSortHelp, base, n);
    }
    cpu.ax = w;
}

// 1000:1423 __NearLongDiv
int32_t rt___NearLongDiv(uint32_t site, int32_t, int32_t) {
    FrameGuard f(FR_rt___NearLongDiv, site);
    const uint32_t dividend = f.arg32(0);
    const uint32_t divisor = f.arg32(4);
    cpu.cx = 0;
    // Two operands that fit in 16 bits take a single unsigned divide. A zero divisor is sent here
    // whatever the dividend, so the long loop never meets one.
    if (hi16(divisor) == 0 && (hi16(dividend) == 0 || lo16(divisor) == 0)) {
        if (lo16(divisor) == 0) vm_fault(FaultKind::Divide, 0x1000'14C4, "long division by zero");
        return dxax(static_cast<int32_t>(lo16(dividend) / lo16(divisor)));
    }
    const bool neg_a = static_cast<int32_t>(dividend) < 0;
    const bool neg_b = static_cast<int32_t>(divisor) < 0;
    // Unsigned negation also handles 0x80000000, which becomes the magnitude 2^31.
    const uint32_t a = neg_a ? 0u - dividend : dividend;
    const uint32_t b = neg_b ? 0u - divisor : divisor;
    // 32 steps of shift and subtract.
    uint32_t quotient = a;
    uint32_t remainder = 0;
    for (int i = 0; i < 32; ++i) {
        // The dividend leaves quotient at the top while result bits enter at the bottom. remainder
        // stays below b, at most 2^31, so the shift loses no bit. For 7 / 2 the last three steps
        // yield the bits 0, 1, 1: quotient 3, remainder 1.
        remainder = remainder << 1 | quotient >> 31;
        quotient <<= 1;
        if (remainder >= b) {
            remainder -= b;
            quotient |= 1;
        }
    }
    // Works on magnitudes, so the result rounds toward zero: -7 / 2 gives -3.
    if (neg_a != neg_b) quotient = 0u - quotient;
    return dxax(static_cast<int32_t>(quotient));
}
