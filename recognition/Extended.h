#pragma once
// Extended: the 80-bit working precision of every real computation of the recognition.
//
// All arithmetic between two stores runs in the x87 extended format (64-bit significand, rounding
// to nearest even); results are only rounded further where they are stored as Real6. On this
// toolchain `long double` is that format. The trigonometric functions use the x87 instructions
// themselves, so the last bits of a tangent or an arc tangent are the processor's.
//
// Floating-point faults of the extended arithmetic (an invalid operation, a division by zero) are
// reported as daljice::Error with the messages "Invalid floating point operation" and
// "Floating point division by zero"; the stages check for them where they can arise.
#include <cfloat>

namespace daljice {

using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "the recognition needs the 80-bit extended format as long double");

// The constants, each the extended value nearest to the exact number. The compiler rounds decimal
// literals correctly, and 36 digits are more than enough to decide the nearest 64-bit significand.
// Extended pi lies about 5e-20 above pi.
inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kOneOver180 = 0.00555555555555555555555555555555555556L;
inline constexpr Extended kDegreesPerRadian = 57.2957795130823208767981548141051703L;
inline constexpr Extended kOneHundredth = 0.01L;

// Full-quadrant arc tangent: the angle in (-pi, pi] whose tangent is y / x.
Extended ArcTan2(Extended y, Extended x);
Extended Tan(Extended x);
Extended Sin(Extended x);
Extended Cos(Extended x);

// Radians to degrees: times 180/pi.
inline Extended RadiansToDegrees(Extended radians) { return radians * kDegreesPerRadian; }
// Degrees to radians: times pi, then times 1/180, in that order.
inline Extended DegreesToRadians(Extended degrees) { return degrees * kPi * kOneOver180; }

// Round to the nearest whole number, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Throws
// "Invalid floating point operation" when the result is outside the 32-bit signed range or x is NaN.
int RoundToInt(Extended x);

}  // namespace daljice
