// The reference of the scaling tests: the filters' fixed-point rule written
// out per view pixel from the taps, and a plain double-precision area
// average. Shared by the scaler's tests and the presentation core's.
#pragma once

#include <cstdint>
#include <vector>

#include "present/present_scale.h"

// The view pixel (x, y) inside the picture under the rule.
uint32_t rule_pixel(const ViewLayout &l, const std::vector<uint32_t> &src, const AxisTaps &xt,
                    const AxisTaps &yt, int32_t x, int32_t y);
// The area average; `exact` tells where the fixed-point rule must match it exactly.
uint32_t double_pixel(const ViewLayout &l, const std::vector<uint32_t> &src, int32_t x, int32_t y,
                      bool *exact);
// The whole view under the layout by the rule: bars black.
std::vector<uint32_t> reference_view(const ViewLayout &l, const std::vector<uint32_t> &src);
