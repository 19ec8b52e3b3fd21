// The numeric primitives. Operations that fold their inputs left to right (sums,
// differences, products, quotients, powers, two-input arctangents) share foldNumbers;
// those that take integer inputs only (remainder, modulo, bit operations, shifts) share
// foldIntegers; the rest take one number.
#include "prims/arithmetic.h"
#include "core/errors.h"
#include "core/primitive_table.h"
#include "prims/primitives.h"
#include "prims/readers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrel {

namespace {

// Computes Logo arithmetic on nodes, keeping 32-bit integers where an operation allows it and the
// result is exact, and using doubles otherwise. A number operation turns an input into a number
// node, stops if that threw, copies the value out and then frees the node if nothing else holds
// it; an error must be raised before that release, since it names the node. Operations with
// several inputs carry an accumulator along the input list, while the others apply one function.
// The integer pair shortcuts at the end reuse the same integer steps and decline what those cannot
// finish.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kLargestInteger = 2147483647.0; // the integer range used for turning back
constexpr std::int32_t kSmallFactor = 16382;     // products of these never overflow

enum class Fold {
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    ArcTan,
    RadArcTan,
    Remainder,
    Modulo,
    BitAnd,
    BitOr,
    BitXor,
    AShift,
    LShift,
};

// An accumulator: an integer while every step was exact and fit, otherwise a double.
struct Number {
    // Tells which of the two values below counts. The setters change flag and value together and
    // leave the other value stale, so test the flag or go through asDouble.
    bool isInteger = true;
    std::int32_t integer = 0;
    double real = 0;

    double asDouble() const { return isInteger ? double(integer) : real; }
    void setInteger(std::int32_t v) {
        isInteger = true;
        integer = v;
    }
    void setReal(double v) {
        isInteger = false;
        real = v;
    }
};

Number numberOf(NodeRef n) {
    Number x;
    // Whatever is not an Integer node is read as a float, so the node must already be a number, as
    // numberInput provides.
    if (nodeType(n) == Integer)
        x.setInteger(integerValue(n));
    else
        x.setReal(floatValue(n));
    return x;
}

NodeRef makeResult(const Number& x) {
    if (x.isInteger) return makeInteger(x.integer);
    // NaN leaves as 0, but an infinity is passed on unchanged.
    return makeFloat(std::isnan(x.real) ? 0.0 : x.real);
}

// The range is symmetric, so -2147483648 does not fit although an int32 could hold it. NaN fails
// both comparisons and does not fit either.
bool fitsInteger(double d) {
    return d >= -kLargestInteger && d <= kLargestInteger;
}

// A number input: the node itself when it is a number (the common case on hot paths),
// otherwise the converted word or the error action's replacement.
NodeRef numberInput(NodeRef value) {
    if (isNumber(value)) return value;
    // The conversion can throw, so callers test throwingNow() before they look at the node. It can
    // also yield a node nobody else holds, which is why they end with freeIfUnreferenced.
    return readNumber(value);
}

NodeRef badInput(NodeRef culprit) {
    // The value raiseError gives is dropped: unlike a word that fails to convert, a failed
    // calculation does not go on with a replacement.
    raiseError(ErrorKind::BadInput, culprit);
    return gUnbound;
}

// ---- folding number inputs ------------------------------------------------------------

enum class Step { Done, GiveUp, Failed };

Step multiplyIntegers(std::int32_t& acc, std::int32_t x) {
    // With both factors in this range the product is at most 16382 * 16382 = 268369924, so plain
    // integer multiplication is enough.
    if (acc >= -kSmallFactor && acc <= kSmallFactor && x >= -kSmallFactor && x <= kSmallFactor) {
        acc *= x;
        return Step::Done;
    }
    // A product inside the integer range is exact in a double, so the cast back loses nothing.
    // 65536 * 65536 = 4294967296 gives up with acc untouched.
    double product = double(acc) * double(x);
    if (!fitsInteger(product)) return Step::GiveUp;
    acc = std::int32_t(product);
    return Step::Done;
}

Step divideIntegers(std::int32_t& acc, std::int32_t x, NodeRef operand) {
    if (x == 0) {
        badInput(operand);
        return Step::Failed;
    }
    // The quotient of the most negative integer by -1 does not fit: redone in doubles.
    if (x == -1 && acc == std::numeric_limits<std::int32_t>::min()) return Step::GiveUp;
    // Only an exact quotient stays an integer: 8 / 2 becomes 4, while 7 / 2 gives up and is redone
    // in doubles as 3.5.
    if (acc % x != 0) return Step::GiveUp;
    acc /= x;
    return Step::Done;
}

// Done leaves the result in acc. GiveUp asks the caller to redo the step in doubles from the old
// operands. Failed means the error has already been raised.
Step integerStep(Fold op, std::int32_t& acc, std::int32_t x, NodeRef operand) {
    switch (op) {
    // On overflow the builtin still writes the wrapped sum to acc, so after GiveUp the caller must
    // not use it.
    case Fold::Add: return __builtin_add_overflow(acc, x, &acc) ? Step::GiveUp : Step::Done;
    case Fold::Subtract: return __builtin_sub_overflow(acc, x, &acc) ? Step::GiveUp : Step::Done;
    case Fold::Multiply: return multiplyIntegers(acc, x);
    case Fold::Divide: return divideIntegers(acc, x, operand);
    // Powers and arctangents end here even for two integers, so 2 to the power 3 is the float 8.
    default: return Step::GiveUp;
    }
}

// A finite step that gives an infinite or undefined result is a floating-point fault.
bool faulted(double acc, double x, double result) {
    // Only a fault born in this step counts: 1e308 * 10 is one, as is -8 to the power 0.5, but an
    // infinity that came in as an operand may pass through.
    return !std::isfinite(result) && std::isfinite(acc) && std::isfinite(x);
}

bool doubleStep(Fold op, double& acc, double x, NodeRef operand) {
    double result = 0;
    switch (op) {
    case Fold::Add: result = acc + x; break;
    case Fold::Subtract: result = acc - x; break;
    case Fold::Multiply: result = acc * x; break;
    case Fold::Divide:
        // Zero is tested before dividing because the fault test below ignores a step whose
        // accumulator is already infinite or NaN.
        if (x == 0) {
            badInput(operand);
            return false;
        }
        result = acc / x;
        break;
    case Fold::Power: result = std::pow(acc, x); break;
    // The accumulator is the x coordinate and the new operand is y, the reverse of atan2's
    // argument order: inputs 0 and 1 give 90 degrees.
    case Fold::ArcTan: result = std::atan2(x, acc) * kDegreesPerRadian; break;
    case Fold::RadArcTan: result = std::atan2(x, acc); break;
    default: result = acc; break; // integer-only operations never reach the double rule
    }
    if (faulted(acc, x, result)) {
        badInput(operand);
        return false;
    }
    acc = result;
    return true;
}

bool foldStep(Fold op, Number& acc, NodeRef operand) {
    Number x = numberOf(operand);
    if (acc.isInteger && x.isInteger) {
        // The integer step works on a copy, because an overflow spoils it. For 2147483647 + 1 the
        // accumulator still holds 2147483647 and the step is redone below as 2147483648.0.
        std::int32_t value = acc.integer;
        Step step = integerStep(op, value, x.integer, operand);
        if (step == Step::Failed) return false;
        if (step == Step::Done) {
            acc.setInteger(value);
            return true;
        }
    }
    double value = acc.asDouble();
    if (!doubleStep(op, value, x.asDouble(), operand)) return false;
    // Once real, the accumulator stays real for the rest of the fold, even if a later result is
    // whole: 0.5 + 0.5 + 1 ends as the float 2.
    acc.setReal(value);
    return true;
}

// The first input is the accumulator; each further input is combined with it in turn.
NodeRef foldNumbers(Fold op, NodeRef inputs, std::int32_t identity) {
    Number acc;
    // The identity is the answer for an empty input list, such as 0 for a sum and 1 for a product.
    // A first input replaces it and is not combined with it, so a difference of 10, 3 and 2 is 10
    // - 3 - 2 = 5.
    acc.setInteger(identity);
    for (bool firstInput = true; inputs; inputs = rest(inputs), firstInput = false) {
        NodeRef operand = numberInput(first(inputs));
        if (throwingNow()) return gUnbound;
        bool ok = true;
        if (firstInput)
            acc = numberOf(operand);
        else
            ok = foldStep(op, acc, operand);
        // Released only after the step, which may have to name the operand in an error. The
        // accumulator holds a copied value, not the node.
        freeIfUnreferenced(operand);
        if (!ok) return gUnbound;
    }
    return makeResult(acc);
}

// ---- folding integer inputs -----------------------------------------------------------

std::int32_t shifted(std::int32_t value, std::int32_t count, bool arithmetic) {
    std::uint32_t bits = std::uint32_t(value);
    if (count < 0) {
        // Negating as unsigned is defined even for the most negative count. The mask keeps the
        // shift below 32, so a count of -33 shifts right by 1 and -32 leaves the value as it is.
        unsigned by = (0u - std::uint32_t(count)) & 31u;
        // The arithmetic shift copies the sign and the logical one brings in zeros: -8 with count
        // -1 gives -4 or 2147483644.
        return arithmetic ? std::int32_t(value >> by) : std::int32_t(bits >> by);
    }
    // Left shifts are the same for both kinds. Working on unsigned bits lets the high ones drop
    // out without signed overflow: 1 shifted by 31 gives -2147483648.
    return std::int32_t(bits << (unsigned(count) & 31u));
}

// The remainder with the dividend's sign; by -1 it is 0 (the processor's division would
// fault on the most negative integer).
std::int32_t remainderOf(std::int32_t acc, std::int32_t x) {
    // The divisor must not be 0; both callers' paths turn that away first.
    return x == -1 ? 0 : acc % x;
}

std::int32_t moduloOf(std::int32_t acc, std::int32_t x) {
    std::int32_t r = remainderOf(acc, x);
    // Moves the result to the divisor's sign: -7 modulo 3 goes from -1 to 2, and 7 modulo -3 from
    // 1 to -2. The two have opposite signs here, so the addition cannot overflow.
    if (r != 0 && (r < 0) != (x < 0)) r += x;
    return r;
}

bool integerOnlyStep(Fold op, std::int32_t& acc, std::int32_t x) {
    switch (op) {
    case Fold::Remainder:
    case Fold::Modulo:
        if (x == 0) {
            // Only the plain value reaches this function, so a 0 node is made for the error to
            // name and released afterwards.
            NodeRef divisor = makeInteger(0);
            badInput(divisor);
            freeIfUnreferenced(divisor);
            return false;
        }
        acc = op == Fold::Remainder ? remainderOf(acc, x) : moduloOf(acc, x);
        return true;
    case Fold::BitAnd: acc &= x; return true;
    case Fold::BitOr: acc |= x; return true;
    case Fold::BitXor: acc ^= x; return true;
    case Fold::AShift: acc = shifted(acc, x, true); return true;
    case Fold::LShift: acc = shifted(acc, x, false); return true;
    default: return true;
    }
}

NodeRef foldIntegers(Fold op, NodeRef inputs, std::int32_t identity) {
    std::int32_t acc = identity;
    for (bool firstInput = true; inputs; inputs = rest(inputs), firstInput = false) {
        NodeRef value = first(inputs);
        std::optional<std::int32_t> x;
        // Integer nodes skip the reader; other inputs must convert to an integer, and one that
        // does not ends the whole operation.
        if (nodeType(value) == Integer)
            x = integerValue(value);
        else
            x = readInteger(value);
        if (!x) return gUnbound;
        if (firstInput)
            acc = *x;
        else if (!integerOnlyStep(op, acc, *x))
            return gUnbound;
    }
    return makeInteger(acc);
}

// ---- one-input operations -------------------------------------------------------------

NodeRef negate(NodeRef inputs) {
    NodeRef operand = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    Number x = numberOf(operand);
    freeIfUnreferenced(operand);
    // The most negative integer has no positive partner in 32 bits, so its negation becomes the
    // float 2147483648.
    if (x.isInteger && x.integer != std::numeric_limits<std::int32_t>::min())
        x.setInteger(-x.integer);
    else
        x.setReal(-x.asDouble());
    return makeResult(x);
}

NodeRef reciprocal(NodeRef inputs) {
    NodeRef operand = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    double x = numberOf(operand).asDouble();
    // The operand is named in the error before it is released; on the normal path the value is
    // already copied.
    if (x == 0) {
        badInput(operand);
        freeIfUnreferenced(operand);
        return gUnbound;
    }
    freeIfUnreferenced(operand);
    Number result;
    // The result is a float even for 1, unlike a two-input quotient, which keeps exact integers.
    result.setReal(1.0 / x);
    return makeResult(result);
}

// Chooses what a function's undefined result means: with None the arcsine of 2 comes out as 0,
// with DomainAndRange the square root of -1 is an error naming the input.
enum class Check {
    None,          // a NaN result is output as 0
    DomainAndRange // a finite input with an infinite or NaN result is error kind 4
};

template <typename Function> NodeRef applyMath(NodeRef inputs, Function function, Check check) {
    NodeRef operand = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    double x = numberOf(operand).asDouble();
    // The input is widened to a double and the result stays a float even when whole: the square
    // root of 9 is the float 3.
    double y = function(x);
    if (check == Check::DomainAndRange && std::isfinite(x) && !std::isfinite(y)) {
        badInput(operand);
        freeIfUnreferenced(operand);
        return gUnbound;
    }
    freeIfUnreferenced(operand);
    Number result;
    result.setReal(y);
    return makeResult(result);
}

// Whole doubles inside the integer range become integers; beyond it they stay floats.
NodeRef wholeNumber(double whole) {
    // The range test must come before the cast, which is undefined for a double outside the
    // integer range. NaN fails the test and leaves below as 0.
    if (fitsInteger(whole)) return makeInteger(std::int32_t(whole));
    return makeFloat(std::isnan(whole) ? 0.0 : whole);
}

template <typename Cut> NodeRef cutToWhole(NodeRef inputs, Cut cut) {
    NodeRef operand = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    // An integer is already whole, so its node is itself the result and must not be released here.
    if (nodeType(operand) == Integer) return operand;
    double x = floatValue(operand);
    freeIfUnreferenced(operand);
    return wholeNumber(cut(x));
}

// ---- the primitives ---------------------------------------------------------------------

NodeRef primSum(NodeRef inputs) {
    return foldNumbers(Fold::Add, inputs, 0);
}

// `difference`, `minus`, `-` and `--`: with one input the negation.
NodeRef primDifference(NodeRef inputs) {
    // An empty rest means exactly one input. The test takes for granted that the list has at least
    // one.
    if (rest(inputs) == kNil) return negate(inputs);
    return foldNumbers(Fold::Subtract, inputs, 0);
}

NodeRef primProduct(NodeRef inputs) {
    return foldNumbers(Fold::Multiply, inputs, 1);
}

NodeRef primQuotient(NodeRef inputs) {
    if (rest(inputs) == kNil) return reciprocal(inputs);
    return foldNumbers(Fold::Divide, inputs, 1);
}

NodeRef primPower(NodeRef inputs) {
    return foldNumbers(Fold::Power, inputs, 1);
}

NodeRef primRemainder(NodeRef inputs) {
    return foldIntegers(Fold::Remainder, inputs, 0);
}
NodeRef primModulo(NodeRef inputs) {
    return foldIntegers(Fold::Modulo, inputs, 0);
}
NodeRef primBitand(NodeRef inputs) {
    // With all bits set, -1 is the value that leaves the other operand of an AND unchanged; it is
    // the answer when there are no inputs.
    return foldIntegers(Fold::BitAnd, inputs, -1);
}
NodeRef primBitor(NodeRef inputs) {
    return foldIntegers(Fold::BitOr, inputs, 0);
}
NodeRef primBitxor(NodeRef inputs) {
    return foldIntegers(Fold::BitXor, inputs, 0);
}
NodeRef primAshift(NodeRef inputs) {
    return foldIntegers(Fold::AShift, inputs, 0);
}
NodeRef primLshift(NodeRef inputs) {
    return foldIntegers(Fold::LShift, inputs, 0);
}

// The complement is defined on integers only; a float is refused outright.
NodeRef primBitnot(NodeRef inputs) {
    NodeRef operand = numberInput(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    if (nodeType(operand) != Integer) {
        badInput(operand);
        freeIfUnreferenced(operand);
        return gUnbound;
    }
    std::int32_t x = integerValue(operand);
    freeIfUnreferenced(operand);
    // In two's complement the complement of x is -x - 1, so 5 gives -6 and no input overflows.
    return makeInteger(~x);
}

NodeRef primSin(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::sin(x * kRadiansPerDegree); }, Check::None);
}
NodeRef primCos(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::cos(x * kRadiansPerDegree); }, Check::None);
}
NodeRef primTan(NodeRef inputs) {
    // 90 degrees becomes a double just short of a right angle, so the result is a huge finite
    // number and not an infinity.
    return applyMath(
        inputs, [](double x) { return std::tan(x * kRadiansPerDegree); }, Check::None);
}
NodeRef primRadsin(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::sin(x); }, Check::None);
}
NodeRef primRadcos(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::cos(x); }, Check::None);
}
NodeRef primRadtan(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::tan(x); }, Check::None);
}
NodeRef primArcsin(NodeRef inputs) {
    // Outside -1 to 1 the NaN survives the scaling to degrees and is output as 0.
    return applyMath(
        inputs, [](double x) { return std::asin(x) * kDegreesPerRadian; }, Check::None);
}
NodeRef primArccos(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::acos(x) * kDegreesPerRadian; }, Check::None);
}
NodeRef primRadarcsin(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::asin(x); }, Check::None);
}
NodeRef primRadarccos(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::acos(x); }, Check::None);
}

// With two inputs the angle of the point (x, y), taken from the positive x axis.
NodeRef primArctan(NodeRef inputs) {
    // Two inputs keep the quadrant: x = -1 and y = 1 give 135 degrees, where the arctangent of
    // their quotient would give -45.
    if (rest(inputs) != kNil) return foldNumbers(Fold::ArcTan, inputs, 0);
    return applyMath(
        inputs, [](double x) { return std::atan(x) * kDegreesPerRadian; }, Check::None);
}
NodeRef primRadarctan(NodeRef inputs) {
    if (rest(inputs) != kNil) return foldNumbers(Fold::RadArcTan, inputs, 0);
    return applyMath(
        inputs, [](double x) { return std::atan(x); }, Check::None);
}

NodeRef primSqrt(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::sqrt(x); }, Check::DomainAndRange);
}
NodeRef primExp(NodeRef inputs) {
    // An input of 1000 overflows and is an error, while -1000 underflows to 0, which is finite and
    // passes.
    return applyMath(
        inputs, [](double x) { return std::exp(x); }, Check::DomainAndRange);
}
NodeRef primLn(NodeRef inputs) {
    // Zero gives minus infinity and a negative input NaN; both are reported as errors.
    return applyMath(
        inputs, [](double x) { return std::log(x); }, Check::DomainAndRange);
}
NodeRef primLog10(NodeRef inputs) {
    return applyMath(
        inputs, [](double x) { return std::log10(x); }, Check::DomainAndRange);
}

NodeRef primInt(NodeRef inputs) {
    // Cuts toward zero: -2.7 becomes the integer -2. A value such as 3e10 is too large for an
    // integer and stays a float.
    return cutToWhole(inputs, [](double x) { return std::trunc(x); });
}

// Halves round away from zero. std::round does so exactly, where adding 0.5 before
// cutting would round the largest double below 0.5 up to 1.
NodeRef primRound(NodeRef inputs) {
    return cutToWhole(inputs, [](double x) { return std::round(x); });
}

// ---- shortcuts for two integer inputs -------------------------------------------------

template <Fold op> IntegerAnswer integerPair(std::int32_t a, std::int32_t b, std::int32_t& value) {
    // Add, Subtract and Multiply are the operations bound here, and they never look at the operand
    // node, so kNil will do. The step changes the local a, so value stays untouched when the pair
    // is declined.
    if (integerStep(op, a, b, kNil) != Step::Done) return IntegerAnswer::Declined;
    value = a;
    return IntegerAnswer::Integer;
}

IntegerAnswer remainderPair(std::int32_t a, std::int32_t b, std::int32_t& value) {
    if (b == 0) return IntegerAnswer::Declined; // the full primitive reports the zero divisor
    value = remainderOf(a, b);
    return IntegerAnswer::Integer;
}

void bindIntegerPairs() {
    // Just the listed names get a shortcut; "minus" and "--" are bound to the full primitive
    // alone.
    for (const char* name : {"sum", "+"})
        bindIntegerPair(name, integerPair<Fold::Add>);
    for (const char* name : {"difference", "-"})
        bindIntegerPair(name, integerPair<Fold::Subtract>);
    for (const char* name : {"product", "*"})
        bindIntegerPair(name, integerPair<Fold::Multiply>);
    bindIntegerPair("remainder", remainderPair);
}

} // namespace

void registerArithmeticPrimitives() {
    bindIntegerPairs();
    for (const char* name : {"sum", "+"})
        bindPrimitive(name, primSum);
    for (const char* name : {"difference", "minus", "-", "--"})
        bindPrimitive(name, primDifference);
    for (const char* name : {"product", "*"})
        bindPrimitive(name, primProduct);
    for (const char* name : {"quotient", "/"})
        bindPrimitive(name, primQuotient);
    bindPrimitive("power", primPower);
    bindPrimitive("remainder", primRemainder);
    bindPrimitive("modulo", primModulo);
    bindPrimitive("bitand", primBitand);
    bindPrimitive("bitor", primBitor);
    bindPrimitive("bitxor", primBitxor);
    bindPrimitive("bitnot", primBitnot);
    bindPrimitive("ashift", primAshift);
    bindPrimitive("lshift", primLshift);
    bindPrimitive("sin", primSin);
    bindPrimitive("cos", primCos);
    bindPrimitive("tan", primTan);
    bindPrimitive("radsin", primRadsin);
    bindPrimitive("radcos", primRadcos);
    bindPrimitive("radtan", primRadtan);
    bindPrimitive("arcsin", primArcsin);
    bindPrimitive("arccos", primArccos);
    bindPrimitive("arctan", primArctan);
    bindPrimitive("radarcsin", primRadarcsin);
    bindPrimitive("radarccos", primRadarccos);
    bindPrimitive("radarctan", primRadarctan);
    bindPrimitive("sqrt", primSqrt);
    bindPrimitive("exp", primExp);
    bindPrimitive("ln", primLn);
    bindPrimitive("log10", primLog10);
    bindPrimitive("int", primInt);
    bindPrimitive("round", primRound);
    // This call brings in the comparison and random primitives too, so whoever registers
    // arithmetic gets them along with it.
    registerComparisonPrimitives();
    registerRandomPrimitives();
}

} // namespace kestrel
