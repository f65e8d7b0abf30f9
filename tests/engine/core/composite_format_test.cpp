/*
 * Checks the composite formatter with two tables and a few single cases. Rows of the first table
 * must give exact text and log nothing, while rows of the second must keep the faulty placeholder
 * in the output and log exactly one error. Both tables pass a ready argument list to
 * CompositeFormatArgs; the single tests go through the variadic CompositeFormat and the in-place
 * CompositeFormatTo. Where errors are checked, a LogCapture is built before the call it watches.
 */
#include "engine/core/composite_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

class CompositeFormatWellFormed : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CompositeFormatWellFormed, FormatsWithoutErrors) {
  const FormatCase& c = GetParam();
  LogCapture cap;
  // The suite has no name generator, so its cases are only numbered; the streamed format tells
  // which row failed.
  EXPECT_EQ(CompositeFormatArgs(c.format, c.args), c.expected) << c.format;
  EXPECT_TRUE(cap.Errors().empty()) << c.format;
}

// The zeros, or the number after D, set a least width and never cut digits: with 000, 1 gives 001
// and 1234 stays as it is. The sign is not counted, so -5 with D2 gives -05. The smallest int64_t
// has a row because its magnitude does not fit in int64_t. Since 1.03125 is exact in binary it is
// a true tie, and 1.0313 tells rounding away from zero from rounding to even, which would give
// 1.0312.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeFormatWellFormed,
    ::testing::Values(
        // Template paths.
        FormatCase{"{0}/Level{1:000}", {"Levels", 1}, "Levels/Level001"},
        FormatCase{"{0}/Level{1:000}", {"Levels", 42}, "Levels/Level042"},
        FormatCase{"{0}/Level{1:000}", {"Levels", 1234}, "Levels/Level1234"},
        // At least n digits.
        FormatCase{"{0:D2}", {5}, "05"}, FormatCase{"{0:D2}", {123}, "123"},
        FormatCase{"{0:D2}", {-5}, "-05"}, FormatCase{"{0:d3}", {0}, "000"},
        FormatCase{"{0:D}", {0}, "0"},
        FormatCase{"{0:D2}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        FormatCase{"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        // Floats in "000" round half away from zero.
        FormatCase{"{0:000}", {2.5f}, "003"}, FormatCase{"{0:000}", {-2.5}, "-003"},
        FormatCase{"{0:000}", {999.5}, "1000"},
        // Four decimals.
        FormatCase{"{0:0.0000}", {1.0f}, "1.0000"}, FormatCase{"{0:0.0000}", {2.5}, "2.5000"},
        FormatCase{"{0:0.0000}", {-3}, "-3.0000"}, FormatCase{"{0:0.0000}", {0.1f}, "0.1000"},
        FormatCase{"{0:0.0000}", {1.03125}, "1.0313"},     // exact tie: away from zero
        FormatCase{"{0:0.0000}", {1.00004999}, "1.0000"},  // just below the tie
        FormatCase{"{0:0.0000}", {9.99996}, "10.0000"}, FormatCase{"{0:00.00}", {3.14159f}, "03.14"},
        FormatCase{"{0:0.0000}", {1e20}, "100000000000000000000.0000"},
        // No minus sign on a result that shows zero.
        FormatCase{"{0:0.0000}", {-0.0f}, "0.0000"}, FormatCase{"{0:0.0000}", {-0.00004f}, "0.0000"},
        FormatCase{"{0:000}", {-0.4}, "000"}, FormatCase{"{0}", {-0.0}, "0"},
        FormatCase{"{0:0.0000}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        FormatCase{"{0:0.0000}", {-std::numeric_limits<float>::infinity()}, "-Infinity"},
        // Plain.
        FormatCase{"{0}", {0.1f}, "0.1"}, FormatCase{"{0}", {2.5}, "2.5"}, FormatCase{"{0}", {1e20}, "1E+20"},
        FormatCase{"{0}", {-7}, "-7"}, FormatCase{"{0:}", {7}, "7"},
        // Order, reuse, escapes, text ignoring a numeric format.
        FormatCase{"{1}-{0}-{1}", {"a", "b"}, "b-a-b"}, FormatCase{"{{0}} is {0}", {3}, "{0} is 3"},
        FormatCase{"}}{{", {}, "}{"}, FormatCase{"{0:D2}", {"text"}, "text"},
        FormatCase{"no placeholders", {}, "no placeholders"}, FormatCase{"", {}, ""}));

struct BadCase {
  const char* format;
  std::vector<FormatArg> args;
  // Only the faulty placeholder stays as written; good ones around it are still filled, so
  // "x{3}y{0}" with "a" gives "x{3}ya".
  const char* expected;
  const char* problem;  // a fragment of the logged error
};

class CompositeFormatMalformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(CompositeFormatMalformed, CopiesThePlaceholderAndLogsOneError) {
  const BadCase& c = GetParam();
  LogCapture cap;
  EXPECT_EQ(CompositeFormatArgs(c.format, c.args), c.expected) << c.format;
  // This has to stop the test on failure, because the next lines read the first error.
  ASSERT_EQ(cap.Errors().size(), 1u) << c.format;
  EXPECT_NE(cap.Errors()[0].find(c.format), std::string::npos) << cap.Errors()[0];
  EXPECT_NE(cap.Errors()[0].find(c.problem), std::string::npos) << cap.Errors()[0];
}

// A placeholder left open ends where the next brace opens, so "{0 and {1}" still fills {1}. The
// 23-digit index is too large for 64 bits and must be reported as out of range, not wrap round to
// some valid index.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeFormatMalformed,
    ::testing::Values(BadCase{"Level{0", {1}, "Level{0", "not closed"},
                      BadCase{"{0 and {1}", {1, 2}, "{0 and 2", "not closed"},
                      BadCase{"x{3}y{0}", {"a"}, "x{3}ya", "out of range (1 argument)"},
                      BadCase{"{99999999999999999999999}", {1}, "{99999999999999999999999}", "out of range"},
                      BadCase{"{}", {1}, "{}", "not a number"}, BadCase{"{-1}", {1}, "{-1}", "not a number"},
                      BadCase{"{0,5}", {1}, "{0,5}", "alignment"}, BadCase{"{0:X4}", {255}, "{0:X4}", "unknown format"},
                      BadCase{"{0:0.}", {1.0}, "{0:0.}", "unknown format"},
                      BadCase{"{0:D100}", {1}, "{0:D100}", "unknown format"},
                      BadCase{"{0:D2}", {1.5f}, "{0:D2}", "integer argument"},
                      BadCase{"a}b", {}, "a}b", "lone"}, BadCase{"{", {}, "{", "not closed"}));

TEST(CompositeFormat, SeveralProblemsInOneCallLogOneLineThatCountsThem) {
  LogCapture cap;
  // With one argument, {5} and {6} are out of range and the last brace is never closed. That makes
  // three problems: the first is quoted with its offset, the other two are only counted.
  EXPECT_EQ(CompositeFormat("{5} {0} {6} {", "ok"), "{5} ok {6} {");
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(cap.Contains("\"{5}\" at offset 0"));
  EXPECT_TRUE(cap.Contains("and 2 more problems"));
}

TEST(CompositeFormat, VariadicFormTakesMixedArguments) {
  const std::string name = "Levels";
  EXPECT_EQ(CompositeFormat("{0}/Level{1:000}", name, 7), "Levels/Level007");
  EXPECT_EQ(CompositeFormat("{0:0.0000} {1:D2} {2}", 0.5f, size_t{3}, std::string_view("x")), "0.5000 03 x");
  EXPECT_EQ(CompositeFormat("plain"), "plain");
}

TEST(CompositeFormat, FormattingOverATextReplacesAllOfIt) {
  std::string text = "LEVEL 1234567 COMPLETED, and more text than the result";
  CompositeFormatTo(text, "LEVEL {0} COMPLETED", 12);
  EXPECT_EQ(text, "LEVEL 12 COMPLETED");
  // If the text were cleared before the argument was read, only "!" would be left.
  CompositeFormatTo(text, "{0}{1}", text, "!");  // an argument read from the text itself
  EXPECT_EQ(text, "LEVEL 12 COMPLETED!");
  CompositeFormatTo(text, "");
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace engine
