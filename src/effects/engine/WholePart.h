// Counts and limits taken from parameter values: the whole part of the value, held inside a range first, so
// that no value the scene data can carry (huge, negative, NaN) reaches a float-to-integer conversion.
#pragma once
#include <cstdint>

// The whole part of value within lowest..highest; NaN gives lowest.
inline int32_t WholePartWithin(float value, int32_t lowest, int32_t highest) {
    if (!(value >= static_cast<float>(lowest))) return lowest;
    if (value >= static_cast<float>(highest)) return highest;
    return static_cast<int32_t>(value);
}

// The whole part of value within the range of int32_t; NaN gives 0.
inline int32_t WholePart(float value) {
    return value == value ? WholePartWithin(value, INT32_MIN, INT32_MAX) : 0;
}
