/*
 * Evaluates the few formula operations on cell values, with errors passed along as values instead
 * of thrown. Arithmetic goes through as_operand, which reads each operand as a number or yields an
 * error. Comparisons go through order, which ranks two values of any kind but error, and compare
 * deals with errors before calling it. The functions keep no state, so results can be nested
 * freely.
 */
#include "generation/formula_values.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

namespace tabrivo::generation::formula {
namespace {

using Kind = Value::Kind;

Value error(std::string_view code) { return Value::of_error(code); }
// Comparisons yield plain numbers, so choose can read them as an operand.
Value truth(bool value) { return number(value ? 1 : 0); }

// The number an arithmetic operator reads, or the error it gives.
bool as_operand(const Value& value, double& out, Value& failure) {
  switch (value.kind) {
    case Kind::None: out = 0; return true;
    case Kind::Number: out = value.number; return true;
    case Kind::Text: failure = error(kWrongType); return false;
    case Kind::Error: failure = value; return false;
  }
  return false;
}

template <typename Operation>
Value arithmetic(const Value& a, const Value& b, Operation operation) {
  double left = 0;
  double right = 0;
  Value failure;
  // The left operand is read first, so when both are bad the result is the left one's error.
  if (!as_operand(a, left, failure) || !as_operand(b, right, failure)) return failure;
  return number(operation(left, right));
}

// -1, 0 or 1 as a comparison orders a against b; errors are handled by the caller.
int order(const Value& a, const Value& b) {
  // An empty cell sides with its partner: it is a text beside a text, and 0 beside a number or
  // another empty cell.
  const bool a_text = a.kind == Kind::Text || (a.kind == Kind::None && b.kind == Kind::Text);
  const bool b_text = b.kind == Kind::Text || (b.kind == Kind::None && a.kind == Kind::Text);
  if (a_text && b_text) {
    if (a.text == b.text) return 0;
    const std::string left = folded(a.text);
    const std::string right = folded(b.text);
    // The lower-cased texts are ordered byte by byte, not by the rules of a language.
    return left < right ? -1 : (left == right ? 0 : 1);
  }
  if (a_text) return 1;
  if (b_text) return -1;
  const double left = a.kind == Kind::Number ? a.number : 0;
  const double right = b.kind == Kind::Number ? b.number : 0;
  return left < right ? -1 : (left == right ? 0 : 1);
}

template <typename Test>
Value compare(const Value& a, const Value& b, Test test) {
  // The error of `a` wins when both are errors.
  if (is_error(a)) return a;
  if (is_error(b)) return b;
  return truth(test(order(a, b)));
}

}  // namespace

std::string folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Plain ASCII is folded directly and skips the decoder.
    if (byte < 0x80) {
      out += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
      ++at;
      continue;
    }
    utf8proc_int32_t code_point = 0;
    const auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
    if (length <= 0) {
      // A byte that is not UTF-8 compares as it is.
      out += text[at++];
      continue;
    }
    utf8proc_uint8_t encoded[4];
    // The lower-case form may take a different number of bytes than the original, so `at` moves by
    // the length read, not the length written.
    const auto written = utf8proc_encode_char(utf8proc_tolower(code_point), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
    at += static_cast<std::size_t>(length);
  }
  return out;
}

Value equal(const Value& a, const Value& b) {
  return compare(a, b, [](int ordered) { return ordered == 0; });
}
Value greater(const Value& a, const Value& b) {
  return compare(a, b, [](int ordered) { return ordered > 0; });
}
Value less(const Value& a, const Value& b) {
  return compare(a, b, [](int ordered) { return ordered < 0; });
}

Value add(const Value& a, const Value& b) {
  return arithmetic(a, b, [](double left, double right) { return left + right; });
}
Value subtract(const Value& a, const Value& b) {
  return arithmetic(a, b, [](double left, double right) { return left - right; });
}
Value negate(const Value& a) {
  // The 0 is only a filler for the first operand. It lets negation share the handling of empty
  // cells, texts and errors.
  return arithmetic(number(0), a, [](double, double value) { return -value; });
}
Value absolute(const Value& a) {
  return arithmetic(number(0), a, [](double, double value) { return std::fabs(value); });
}

Value choose(const Value& condition, const Value& when_true, const Value& when_false) {
  double test = 0;
  Value failure;
  // An empty condition counts as false, a text gives #VALUE! and an error is passed on. The unused
  // branch has no effect, even when it is an error.
  if (!as_operand(condition, test, failure)) return failure;
  return test != 0 ? when_true : when_false;
}

Value stored(const Value& value) { return value.kind == Kind::None ? number(0) : value; }

}  // namespace tabrivo::generation::formula
