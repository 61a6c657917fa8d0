// The numeric conventions: Real6 stores and loads, rounding to integers, the constants, reading
// settings from text and writing whole numbers as text.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <random>

#include "recognition/Extended.h"
#include "recognition/Real6.h"
#include "recognition/Settings.h"
#include "surface/Error.h"
#include "TestNames.h"

namespace daljice {
namespace {

using Bytes = Real6::Bytes;

// One row pairs a value with its six stored bytes. The first byte is the exponent plus 129, the
// last holds the sign in its top bit and the highest fraction bits below it, and the bytes between
// run from least significant up. So 3.0 = 1.5 * 2^1 gives 0x82 first and 0x40 last.
struct StoreCase {
  const char* what;
  Extended value;
  Bytes bytes;
};
DALJICE_PRINT_ROW_AS_TEXT(StoreCase)

class Real6Store : public testing::TestWithParam<StoreCase> {};

TEST_P(Real6Store, GivesTheBytes) {
  EXPECT_EQ(Real6::Store(GetParam().value).bytes(), GetParam().bytes) << GetParam().what;
}

TEST_P(Real6Store, LoadsBackTheStoredValueExactly) {
  // The comparison is between the first store and the second, not with the parameter: a value such
  // as 0.01 loses digits in the first store, and only from then on must nothing change.
  const Real6 stored = Real6::Store(GetParam().value);
  EXPECT_EQ(Real6::Store(stored.Load()), stored) << GetParam().what;
}

// Stored rounds without forming the bytes; it must give what a load of the store gives, the sign
// of zero included.
TEST_P(Real6Store, StoredIsTheLoadOfTheStore) {
  const Extended loaded = Real6::Store(GetParam().value).Load();
  EXPECT_EQ(Stored(GetParam().value), loaded) << GetParam().what;
  // Needed beside the comparison above, because == holds -0 and +0 equal.
  EXPECT_EQ(std::signbit(Stored(GetParam().value)), std::signbit(loaded)) << GetParam().what;
}

// The fraction has 39 bits, so neighbours in [1, 2) are 2^-39 apart. The carry row, 2 - 2^-41,
// lies a quarter step below 2 and rounds up to it, which clears the fraction and moves the
// exponent byte from 0x81 to 0x82. Exponent byte 0 means zero, so 1.5 * 2^-129 becomes 0 and is
// not rounded up to 2^-128.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Real6Store,
    testing::Values(
        StoreCase{"1.0", 1.0L, {0x81, 0, 0, 0, 0, 0}},
        StoreCase{"0.5", 0.5L, {0x80, 0, 0, 0, 0, 0}},
        StoreCase{"3.0", 3.0L, {0x82, 0, 0, 0, 0, 0x40}},
        StoreCase{"90.0", 90.0L, {0x87, 0, 0, 0, 0, 0x34}},
        StoreCase{"-184.0", -184.0L, {0x88, 0, 0, 0, 0, 0xB8}},
        StoreCase{"0.01", 0.01L, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
        StoreCase{"300 * 0.01 is exactly 3", 300 * kOneHundredth, {0x82, 0, 0, 0, 0, 0x40}},
        StoreCase{"pi, a little below pi", kPi, {0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}},
        StoreCase{"0", 0.0L, {0, 0, 0, 0, 0, 0}},
        StoreCase{"-0 is 0", -0.0L, {0, 0, 0, 0, 0, 0}},
        // 1 + 2^-40 lies half-way between two 40-bit significands: ties go away from zero.
        StoreCase{"tie up", 1.0L + std::ldexp(1.0L, -40), {0x81, 1, 0, 0, 0, 0}},
        StoreCase{"tie away from zero when negative", -(1.0L + std::ldexp(1.0L, -40)), {0x81, 1, 0, 0, 0, 0x80}},
        // Only the highest dropped bit counts: just below the tie rounds down.
        StoreCase{"below a tie", 1.0L + std::ldexp(1.0L, -40) - std::ldexp(1.0L, -63), {0x81, 0, 0, 0, 0, 0}},
        StoreCase{"carry into the exponent", 2.0L - std::ldexp(1.0L, -41), {0x82, 0, 0, 0, 0, 0}},
        StoreCase{"smallest magnitude 2^-128", std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},
        StoreCase{"below 2^-128 is 0", std::ldexp(1.0L, -129) * 1.5L, {0, 0, 0, 0, 0, 0}},
        StoreCase{"far below is 0", std::ldexp(1.0L, -16000), {0, 0, 0, 0, 0, 0}},
        StoreCase{"largest magnitude", std::ldexp(1.0L, 127) - std::ldexp(1.0L, 87), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}),
    testing_names::RowName());

TEST(Real6StoreErrors, OverflowStopsWithItsMessage) {
  // The last value overflows only through rounding: it lies half-way between the largest
  // magnitude, 2^127 - 2^87, and 2^127, and the tie goes away from zero.
  for (Extended value : {std::ldexp(1.0L, 127), -std::ldexp(1.0L, 200), std::ldexp(1.0L, 127) - std::ldexp(1.0L, 86)}) {
    try {
      Real6::Store(value);
      ADD_FAILURE() << "no overflow for " << static_cast<double>(value);
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Floating point overflow");
    }
    try {
      Stored(value);
      ADD_FAILURE() << "no overflow for Stored(" << static_cast<double>(value) << ")";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Floating point overflow");
    }
  }
}

// A deliberately plain reference: scale the magnitude to [2^39, 2^40), round half away from zero
// with roundl, scale back.
Extended ReferenceStore(Extended value) {
  // Also turns -0 into +0, as the store does.
  if (value == 0) return 0;
  int exponent = 0;
  const Extended fraction = std::frexp(value, &exponent);  // |fraction| in [0.5, 1)
  // frexp's fraction starts at 0.5, so the exponent of a significand in [1, 2) is one less: 2^-128
  // comes back as 0.5 * 2^-127 and is kept.
  if (exponent - 1 < -128) return 0;
  // A carry needs no special case here: if rounding gives 2^40, ldexp still scales it correctly.
  // There is no overflow check, so callers must stay below the largest magnitude.
  return std::ldexp(std::round(std::ldexp(fraction, 40)), exponent - 40);
}

TEST(Real6StoreReference, AgreesWithAPlainRoundingOnRandomValues) {
  std::mt19937_64 random(2026);
  // Keeps clear of both ends of the range, where the store gives zero or throws; even a carry from
  // the top reaches only 2^121.
  std::uniform_int_distribution<int> exponents(-120, 120);
  for (int i = 0; i < 200000; ++i) {
    // With the top bit set, the value fills all 64 bits of an extended significand, and the
    // scaling below puts its magnitude in [2^e, 2^(e+1)) for the drawn exponent e.
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    Extended value = std::ldexp(static_cast<Extended>(bits), exponents(random) - 63);
    if (random() & 1) value = -value;
    ASSERT_EQ(Real6::Store(value).Load(), ReferenceStore(value)) << static_cast<double>(value);
    ASSERT_EQ(Stored(value), ReferenceStore(value)) << static_cast<double>(value);
  }
}

struct RoundCase {
  Extended value;
  int expected;
};

TEST(RoundToInt, RoundsToNearestWithTiesToEven) {
  // The limits apply after rounding: -2147483648.5 is a tie that goes to the even -2147483648 and
  // still fits.
  const RoundCase cases[] = {
      {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {0.5L, 0}, {-0.5L, 0}, {1.4999999999L, 1},
      {-184.0000000001L, -184}, {2147483647.4L, 2147483647}, {-2147483648.5L, -2147483647 - 1},
      {-2147483647.5L, -2147483647 - 1},
  };
  for (const RoundCase& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(RoundToInt, OutsideThirtyTwoBitsIsAnInvalidOperation) {
  // 2147483647.5 is refused because its tie goes to the even 2147483648, one past the largest int.
  // The factor 1.0L gives NAN and INFINITY the type of the other list elements.
  for (Extended value : {2147483647.5L, 2147483648.0L, -2147483648.6L, 1e30L, -1e30L, NAN * 1.0L, INFINITY * 1.0L}) {
    try {
      RoundToInt(value);
      ADD_FAILURE() << "rounded " << static_cast<double>(value);
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Invalid floating point operation");
    }
  }
}

// The constants must be the extended values nearest to the exact numbers; quad precision carries
// enough digits to decide that independently of the literals.
TEST(Constants, AreTheNearestExtendedValues) {
  const __float128 pi = strtoflt128("3.1415926535897932384626433832795028841971", nullptr);
  const __float128 one = 1;
  EXPECT_EQ(kPi, static_cast<Extended>(pi));
  // The numerator is a quad value, so the division is done in quad and rounded to extended only by
  // the cast.
  EXPECT_EQ(kOneOver180, static_cast<Extended>(one / 180));
  EXPECT_EQ(kDegreesPerRadian, static_cast<Extended>(180 / pi));
  EXPECT_EQ(kOneHundredth, static_cast<Extended>(one / 100));
  EXPECT_GT(static_cast<__float128>(kPi), pi);  // extended pi lies above pi
}

TEST(AngleConversions, MultiplyInTheFixedOrder) {
  const Extended degrees = 37.0L;
  // Floating-point products depend on their grouping: degrees * (kPi * kOneOver180) may differ in
  // the last bit.
  EXPECT_EQ(DegreesToRadians(degrees), (degrees * kPi) * kOneOver180);
  EXPECT_EQ(RadiansToDegrees(kPi), kPi * kDegreesPerRadian);
  EXPECT_EQ(RoundToInt(RadiansToDegrees(Stored(kPi))), 180);
}

TEST(StoredPi, HasASmallNegativeTangent) {
  // Storing pi rounds it down by about 1.5e-12, and just below pi the tangent is about minus that
  // distance.
  const Extended tangent = Tan(Stored(kPi));
  EXPECT_LT(tangent, -1.4e-12L);
  EXPECT_GT(tangent, -1.6e-12L);
}

struct SettingCase {
  const char* text;
  int expected;
};

TEST(ReadIntSetting, ReadsLeniently) {
  // Reading stops at the first character that does not fit, and what came before counts: "3.5"
  // gives 3. The minus is lost when something follows the digits, so "-5x" gives 5. Values past
  // the int range but within 32 bits wrap, as "$FFFFFFFF" to -1; longer texts keep the leading
  // digits that fit 32 bits, as "$123456789" keeps eight.
  const SettingCase cases[] = {
      {"300", 300}, {"  12", 12}, {"12 ", 12}, {"-5", -5}, {"+7", 7}, {"-5x", 5}, {"x5", 0},
      {"", 0}, {" ", 0}, {"-", 0}, {"$1F", 31}, {"$1f", 31}, {"3.5", 3}, {"-$10", 0}, {"$", 0},
      {"\t5", 0}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}, {"$7FFFFFFF", 2147483647},
      {"99999999999", 999999999}, {"$123456789", 0x12345678}, {"0007", 7}, {"-0", 0},
  };
  for (const SettingCase& c : cases) EXPECT_EQ(ReadIntSetting(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IntText, HasNoLeadingBlanksOrZeros) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(184), "184");
  EXPECT_EQ(IntText(-184), "-184");
  EXPECT_EQ(IntText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntText(1799970000), "1799970000");      // the pairs of 60,000 points
  EXPECT_EQ(IntText(2147516416LL), "2147516416");    // of 65,537: past what an int holds
  // The magnitude of this value has no positive 64-bit signed counterpart, so it cannot be written
  // by negating it first.
  EXPECT_EQ(IntText(INT64_MIN), "-9223372036854775808");
}

TEST(SettingsTable, HoldsTheSixFieldsInOrder) {
  const char* fields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
  const char* defaults[] = {"300", "300", "2", "8", "2", "10"};
  for (int i = 0; i < kSettingCount; ++i) {
    // Each row's enum value equals its index, so the table can be indexed by setting; a reordered
    // row fails here.
    EXPECT_EQ(static_cast<int>(kSettings[i].setting), i);
    EXPECT_EQ(kSettings[i].field, fields[i]);
    EXPECT_EQ(kSettings[i].defaultText, defaults[i]);
  }
}

}  // namespace
}  // namespace daljice
