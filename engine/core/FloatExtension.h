#pragma once

namespace velmora::FloatExtension {

// Both unclamped: values outside the range map outside 0..1 and back.
inline float Normalize01(float value, float min, float max) {
    return (value - min) / (max - min);
}
inline float NormalizeFrom01(float value, float toMin, float toMax) {
    return (toMax - toMin) * value + toMin;
}

}  // namespace velmora::FloatExtension
