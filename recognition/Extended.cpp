#include "recognition/Extended.h"

#include <cmath>

#include "surface/Error.h"

namespace daljice {

#if defined(__x86_64__) || defined(__i386__)
// fpatan computes atan(st1 / st0) with the quadrant of the signs: st1 = y, st0 = x.
Extended ArcTan2(Extended y, Extended x) {
  Extended result;
  asm("fpatan" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
  return result;
}

// fptan leaves tan(x) in st1 and pushes 1.0; the arguments here (|x| <= pi) are far inside its
// range of 2^63, so the incomplete-reduction flag never applies.
Extended Tan(Extended x) {
  Extended one;
  Extended result;
  asm("fptan" : "=t"(one), "=u"(result) : "0"(x));
  (void)one;
  return result;
}

Extended Sin(Extended x) {
  Extended result;
  asm("fsin" : "=t"(result) : "0"(x));
  return result;
}

Extended Cos(Extended x) {
  Extended result;
  asm("fcos" : "=t"(result) : "0"(x));
  return result;
}

namespace {
// frndint rounds in the current mode, which the program never changes from to-nearest-even;
// nearbyint would save and restore the whole environment on every call.
Extended RoundToNearestEven(Extended x) {
  Extended result;
  asm("frndint" : "=t"(result) : "0"(x));
  return result;
}
}  // namespace
#else
namespace {
Extended RoundToNearestEven(Extended x) { return std::nearbyint(x); }
}  // namespace
Extended ArcTan2(Extended y, Extended x) { return std::atan2(y, x); }
Extended Tan(Extended x) { return std::tan(x); }
Extended Sin(Extended x) { return std::sin(x); }
Extended Cos(Extended x) { return std::cos(x); }
#endif

int RoundToInt(Extended x) {
  // Compare before converting: a cast of an out-of-range value is undefined.
  if (!(x >= -2147483648.5L && x <= 2147483647.5L)) throw Error("Invalid floating point operation");
  const Extended rounded = RoundToNearestEven(x);
  if (rounded < -2147483648.0L || rounded > 2147483647.0L) {
    throw Error("Invalid floating point operation");
  }
  // Through a double, which holds the integer exactly: converting a long double straight to int
  // switches the x87 control word to truncation and back, which costs more than the rest of the
  // transform's roundings together.
  return static_cast<int>(static_cast<double>(rounded));
}

}  // namespace daljice
