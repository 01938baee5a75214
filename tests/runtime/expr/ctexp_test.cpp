// The expression service: the edge rows as one table, the evaluator's own rules on
// hand-built postfix lists, and a reference evaluator written here by recursive descent
// over the same grammar, compared on random expressions from a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/expr/ctexp.h"
#include "runtime/expr/ctexp_testing.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "tests/support/runtime_test.h"
#include "tests/support/ascii_text.h"

namespace {

using std::u16string;

// Widens each char to one UTF-16 unit by value, which keeps the text the same only for ASCII, as
// all texts here are.
u16string w(const std::string& s) { return u16string(s.begin(), s.end()); }
class CtexpTest : public yrltest::RuntimeTest {};

// One parse: its status, the value, and the caller's buffer as it reads afterwards, since the
// parser writes into the text it is given.
struct Parsed {
  int status;
  vek::CtexpValue value;
  std::string text_after;
};

// The text goes into a writable UTF-16 buffer because ctexp_parse_expr_static takes a non-const
// pointer. Narrowing it back afterwards shows any change the parse left, such as '!5' coming back
// as '-5'.
Parsed parse(const std::string& text) {
  u16string buffer = w(text);
  Parsed out{};
  out.status = vek::ctexp_parse_expr_static(buffer.data(), &out.value);
  out.text_after = yrltest::narrow(buffer);
  return out;
}

constexpr double kPi = 3.14159265358979323846;
// Short names for the value types used by the tables below.
constexpr int D = vek::CTEXP_DOUBLE, S = vek::CTEXP_STRING, B = vek::CTEXP_BOOL;

struct Row {
  std::string text;
  int status;
  int type;             // checked when status is 0
  double number;        // for doubles and booleans
  std::string string;   // for strings
  std::string after;    // the caller's text after the parse; empty: unchanged
};

// Each row parses one text and checks the status, the text left in the buffer and, on success, the
// typed value. 11 marks text the grammar refuses; 92 marks a fault in the values, such as tan(90),
// 0^0, 1/0, sqrt(-1), a non-boolean condition in if or a non-finite result.
TEST_F(CtexpTest, EdgeRows) {
  // A number literal may take 499 characters, leading zeros included: 498 zeros and a 7 read as 7,
  // and one zero more gives 11.
  const std::string literal_499 = std::string(498, '0') + "7";
  const std::string literal_500 = std::string(499, '0') + "7";
  // A quoted string may hold 80 characters; 81 gives 11.
  const std::string string_80 = "\"" + std::string(80, 'x') + "\"";
  const std::string string_81 = "\"" + std::string(81, 'x') + "\"";
  // Rows worth tracing: -2^2 is -4, so negation applies after the power; 2^3^2 is 64, so ^ groups
  // from the left as (2^3)^2; sin takes degrees; 1e32 and 1E-31 are read, 1e40 and 1e-32 refused;
  // itos(-2.5) gives "-3"; values within 1e-9 are equal, so 1 == 1.0000000001 holds and 1 <
  // 1.0000000001 does not.
  const Row rows[] = {
      {"-2^2", 0, D, -4, "", ""},
      {"2^-2", 0, D, 0.25, "", ""},
      {"2^3^2", 0, D, 64, "", ""},
      {"1 + * 2", 11, 0, 0, "", ""},
      {"3 * +2", 11, 0, 0, "", ""},
      {"+3", 0, D, 3, "", ""},
      {"*3", 11, 0, 0, "", ""},
      {"sin(30)", 0, D, 0.5, "", ""},
      {"SIN(30)", 0, D, 0.5, "", ""},
      {"sin 30", 11, 0, 0, "", ""},
      {"pi", 0, D, kPi, "", ""},
      {"2 * pi / 3", 0, D, 2 * kPi / 3, "", ""},
      {"d1 + 1", 11, 0, 0, "", ""},
      {"x + 1", 11, 0, 0, "", ""},
      {"min(3, 2)", 0, D, 2, "", ""},
      {"max(3,-2)", 0, D, 3, "", ""},
      {"if(1 < 2, 5, 6)", 0, D, 5, "", ""},
      {string_80, 0, S, 0, std::string(80, 'x'), ""},
      {string_81, 11, 0, 0, "", ""},
      {"\"ab\" + \"cd\"", 0, S, 0, "abcd", ""},
      {"\"ab\" == \"ab\"", 0, B, 1, "", ""},
      {"\"ab", 11, 0, 0, "", ""},
      {"1e40", 11, 0, 0, "", ""},
      {"1e32", 0, D, 1e32, "", ""},
      {"1E-31", 0, D, 1e-31, "", ""},
      {"1e-32", 11, 0, 0, "", ""},
      {"1e", 11, 0, 0, "", ""},
      {literal_499, 0, D, 7, "", ""},
      {literal_500, 11, 0, 0, "", ""},
      {".5 + 1.", 0, D, 1.5, "", ""},
      {"1 = 2", 11, 0, 0, "", ""},
      {"1 <> 2", 0, B, 1, "", ""},
      {"1 =< 2", 0, B, 1, "", ""},
      {"1 => 2", 0, B, 0, "", ""},
      {"1 ~= 1", 0, B, 0, "", ""},
      {"1 != 1", 0, B, 0, "", ""},
      {"-5", 0, D, -5, "", "-5"},
      {"!5", 0, D, -5, "", "-5"},
      {"1 * -2", 0, D, -2, "", ""},
      {"1 - -2", 0, D, 3, "", ""},
      {"  7 \\ * \t 2\nignored", 0, D, 14, "", ""},
      {"tan(90)", 92, 0, 0, "", ""},
      {"tan(-270)", 92, 0, 0, "", ""},
      {"tan(45)", 0, D, 1, "", ""},
      {"asin(2)", 92, 0, 0, "", ""},
      {"asin(1)", 0, D, 90, "", ""},
      {"0^0", 92, 0, 0, "", ""},
      {"(-8)^(1/3)", 92, 0, 0, "", ""},
      {"(-2)^3", 0, D, -8, "", ""},
      {"10^400", 92, 0, 0, "", ""},
      {"10^-400", 0, D, 0, "", ""},
      {"1/0", 92, 0, 0, "", ""},
      {"min(1, 1.0000000001)", 0, D, 1, "", ""},
      {"1 == 1.0000000001", 0, B, 1, "", ""},
      {"1 < 1.0000000001", 0, B, 0, "", ""},
      {"itos(-2.5)", 0, S, 0, "-3", ""},
      {"itos(12.4)", 0, S, 0, "12", ""},
      {"itos(-0.2)", 0, S, 0, "0", ""},
      {"if(1, 2, 3)", 92, 0, 0, "", ""},
      {"if(true, 2, 3)", 0, D, 2, "", ""},
      {"if(false, 2, \"no\")", 0, S, 0, "no", ""},
      {"true & false", 0, B, 0, "", ""},
      {"true | false", 0, B, 1, "", ""},
      {"~true", 0, B, 0, "", ""},
      {"1 & 2", 92, 0, 0, "", ""},
      {"1 2", 11, 0, 0, "", ""},
      {"", 11, 0, 0, "", ""},
      {")", 11, 0, 0, "", ""},
      {"atan2(1, 1)", 0, D, 45, "", ""},
      {"atan2(0, 0)", 0, D, 0, "", ""},
      {"exp(1)", 0, D, std::exp(1.0), "", ""},
      {"log(1000) + ln(1)", 0, D, 3, "", ""},
      {"sqrt(-1)", 92, 0, 0, "", ""},
      {"sinh(86)", 92, 0, 0, "", ""},
      {"abs(-3) * 2 - 1 < 5 == true", 0, B, 0, "", ""},
      // An unclosed '(' at the end of the text.
      {"(1 + 2", 11, 0, 0, "", ""},
      {"sin(30", 11, 0, 0, "", ""},
      // A ',' with no '(' on the operator stack.
      {"1, 2", 11, 0, 0, "", ""},
      {"2 * 3, -4", 11, 0, 0, "", ""},
      // Exponents whose digits overflow an int; long names.
      {"1e99999999999999999999", 11, 0, 0, "", ""},
      {"1e-2147483649", 11, 0, 0, "", ""},
      {"1e0000000000032", 0, D, 1e32, "", ""},
      {std::string(40, 'a') + "(1)", 11, 0, 0, "", ""},
      // Zero to a negative power.
      {"0^-1", 92, 0, 0, "", ""},
      {"0^2", 0, D, 0, "", ""},
      // Results that are not finite.
      {"exp(1000)", 92, 0, 0, "", ""},
      {"1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32", 92, 0, 0, "", ""},
      {"-1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32", 92, 0, 0, "", ""},
      // Doubles outside the int range.
      {"itos(3e9)", 92, 0, 0, "", ""},
      {"itos(2147483647.6)", 92, 0, 0, "", ""},
      {"itos(2147483647.4)", 0, S, 0, "2147483647", ""},
      {"tan(1e12)", 0, D, std::tan(1e12 * (std::atan(1.0) / 45)), "", ""},
      {"(-1)^3000000001", 0, D, -1, "", ""},
      {"(-1)^3000000000", 0, D, 1, "", ""},
      // A minus the parser marked is a negation even before '=': the parse fails and the
      // text reads as typed, not with a '!' left in it.
      {"1*-=2", 11, 0, 0, "", ""},
      {"1*-=2*-3", 11, 0, 0, "", ""},
      {"-=3", 11, 0, 0, "", ""},
      {"2 <-= 1", 11, 0, 0, "", ""},
      {"min(1, -=2)", 11, 0, 0, "", ""},
      {"1*-2", 0, D, -2, "", ""},
      {"1 != 2", 0, B, 1, "", ""},
      {"1 * !2", 0, D, -2, "", "1 * -2"},
  };
  for (const Row& row : rows) {
    // Only the first 60 characters go into the trace, as some rows are hundreds of characters
    // long.
    SCOPED_TRACE(row.text.substr(0, 60));
    int blocks_before = yrltest::live_blocks();
    Parsed p = parse(row.text);
    // The scanner keeps one block for long texts; nothing else stays.
    if (row.text.size() < 256) {
      EXPECT_EQ(yrltest::live_blocks(), blocks_before);
    }
    EXPECT_EQ(p.status, row.status);
    // An empty after means the buffer must read exactly as the row's text.
    EXPECT_EQ(p.text_after, row.after.empty() ? row.text : row.after);
    // The value is compared only when both the expected and the actual status are 0; a wrong
    // status has already failed above.
    if (p.status != 0 || row.status != 0) continue;
    EXPECT_EQ(p.value.type, row.type);
    if (row.type == D) {
      // Relative tolerance of 1e-12 times one plus the magnitude: about 1e20 for the 1e32 row,
      // about 1e-12 near zero.
      EXPECT_NEAR(p.value.v.d, row.number, 1e-12 * (1 + std::fabs(row.number)));
    }
    if (row.type == B) {
      // Booleans come back as 0 or 1 in v.b and are compared with the row's number.
      EXPECT_EQ(p.value.v.b, row.number);
    }
    if (row.type == S) {
      EXPECT_EQ(yrltest::narrow(p.value.v.s), row.string);
    }
  }
}

// ctexp_testing_parse_function_set reads 0 before the first ct_wstoexp and 1 after it. ct_wstoexp
// returns 1 and writes a numeric result. For a string, a boolean or a syntax fault, both it and
// ct_wsisexp return 0, and a null output pointer is then accepted. ctexp_parse_real gives 11 for a
// string result and 92 for 1/0.
TEST_F(CtexpTest, NumericEntryPoints) {
  EXPECT_EQ(vek::ctexp_testing_parse_function_set(), 0);
  u16string text = w("2 * pi / 3");
  double value = 0;
  EXPECT_EQ(vek::ct_wstoexp(text.data(), &value), 1);
  EXPECT_NEAR(value, 2 * kPi / 3, 1e-15);
  EXPECT_EQ(vek::ctexp_testing_parse_function_set(), 1);
  const std::string not_numbers[] = {"\"ab\" + \"cd\"", "1 < 2", "1 +", "sin 30"};
  for (const std::string& s : not_numbers) {
    u16string t = w(s);
    EXPECT_EQ(vek::ct_wsisexp(t.data()), 0) << s;
    EXPECT_EQ(vek::ct_wstoexp(t.data(), nullptr), 0) << s;
  }
  u16string string_text = w("\"ab\" + \"cd\"");
  EXPECT_EQ(vek::ctexp_parse_real(string_text.data(), &value), 11);
  u16string bad = w("1/0");
  EXPECT_EQ(vek::ctexp_parse_real(bad.data(), &value), 92);
}

// Per the rows, ct_wsisfloat takes a sign, '.5' but not '5.', an exponent (1e38 but not 1e039) and
// blanks around; ct_wsisinteger takes only an optional sign and digits, leading zeros included,
// between blanks.
TEST_F(CtexpTest, SyntaxChecks) {
  struct Check {
    const char* text;
    int is_float, is_integer;
  } rows[] = {
      {" -1.25E+3 ", 1, 0}, {"1e", 0, 0},     {"5.", 0, 0},    {"1e039", 0, 0},
      {"1e38", 1, 0},       {".5", 1, 0},     {"1.5e10", 1, 0}, {" 42\t", 1, 1},
      {"4 2", 0, 0},        {"+7", 1, 1},     {"-", 0, 0},     {"", 0, 0},
      {"-0012", 1, 1},      {"1.2.3", 0, 0},
  };
  for (const Check& row : rows) {
    u16string t = w(row.text);
    EXPECT_EQ(vek::ct_wsisfloat(t.c_str(), 0), row.is_float) << row.text;
    EXPECT_EQ(vek::ct_wsisinteger(t.c_str(), 0), row.is_integer) << row.text;
  }
  // Compares one UTF-16 unit with a narrow char.
  EXPECT_EQ(vek::ct_wc_eq_char(u'-', '-'), 1);
  EXPECT_EQ(vek::ct_wc_eq_char(u'+', '-'), 0);
}

// ctexp_getsym_n skips blanks, numbers and quoted strings and copies the first symbol, setting end
// just past it. Symbols may use '$', ':', '_' and digits after the first character. With no symbol
// it returns 4 and end is not checked. A symbol too long for the size, as 'abcdef' in 4, gives 109
// with 'abc' stored and end past the whole symbol.
TEST_F(CtexpTest, SymbolScanner) {
  struct Scan {
    const char* text;
    int size, status;
    const char* symbol;
    int end;
  } rows[] = {
      {"a+b", 32, 0, "a", 1},
      {"  $x1:y = 2", 32, 0, "$x1:y", 7},
      {"\"abc\" def", 32, 0, "def", 9},
      {"12 ab_9", 32, 0, "ab_9", 7},
      {"1.e5 q", 32, 0, "q", 6},
      {"/* x", 32, 4, "", 0},
      {"", 32, 4, "", 0},
      {"abcdef", 4, 109, "abc", 6},
  };
  for (const Scan& row : rows) {
    u16string t = w(row.text);
    VynWchar buffer[32] = {};
    int end = 0;
    EXPECT_EQ(vek::ctexp_getsym_n(t.c_str(), buffer, &end, row.size), row.status) << row.text;
    EXPECT_EQ(yrltest::narrow(buffer), row.symbol) << row.text;
    if (row.status != 4) {
      EXPECT_EQ(end, row.end) << row.text;
    }
  }
  // Digits may begin a symbol when letters need not come first.
  u16string t = w("+ 9x");
  VynWchar buffer[8] = {};
  int end = 0;
  int start = -1;
  // start receives 2, the index of the '9' after '+ '.
  EXPECT_EQ(vek::ctexp_getsym_n_pos_low(t.c_str(), buffer, &end, 8, 0, 1, &start, 0), 0);
  EXPECT_EQ(yrltest::narrow(buffer), "9x");
  EXPECT_EQ(start, 2);
}

// ctexp_find_prec gives an operator's precedence, and -1 for an id with none, such as 9. The
// ctexp_prec rows fit 1 meaning the first operator applies before the second: POW, POW gives 1,
// matching 2^3^2 = 64; NEG, POW gives 0, matching -2^2 = -4; NEG, NEG gives 0, so negations nest;
// an open parenthesis gives 0.
TEST_F(CtexpTest, PrecedenceTable) {
  EXPECT_EQ(vek::ctexp_find_prec(vek::CTEXP_POW), 2);
  EXPECT_EQ(vek::ctexp_find_prec(9), -1);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_NEG, vek::CTEXP_POW), 0);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_POW, vek::CTEXP_POW), 1);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_NEG, vek::CTEXP_NEG), 0);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_OPEN, vek::CTEXP_ADD), 0);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_MUL, vek::CTEXP_ADD), 1);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_LT, vek::CTEXP_EQ), 1);
  EXPECT_EQ(vek::ctexp_prec(vek::CTEXP_AND, vek::CTEXP_OR), 1);
  // ctexp_is_func_gen matches names in any case, returning 1 with the function id and whether the
  // name takes parentheses: atan2 does, pi does not, and cot is unknown.
  int id = 0, parentheses = 0;
  EXPECT_EQ(vek::ctexp_is_func_gen(u"AtAn2", &id, &parentheses), 1);
  EXPECT_EQ(id, 48);
  EXPECT_EQ(parentheses, 1);
  EXPECT_EQ(vek::ctexp_is_func_gen(u"PI", &id, &parentheses), 1);
  EXPECT_EQ(parentheses, 0);
  EXPECT_EQ(vek::ctexp_is_func_gen(u"cot", &id, &parentheses), 0);
}

// ---- The evaluator on hand-built lists.

vek::CtexpValue number(double d) {
  // These helpers build one typed operand each for the hand-built lists.
  vek::CtexpValue v{};
  v.type = D;
  v.v.d = d;
  return v;
}
vek::CtexpValue integer(int i) {
  vek::CtexpValue v{};
  v.type = vek::CTEXP_INT;
  v.v.i = i;
  return v;
}
vek::CtexpValue boolean(int b) {
  vek::CtexpValue v{};
  v.type = B;
  v.v.b = static_cast<std::int16_t>(b);
  return v;
}
vek::CtexpValue unknown(int type) {
  // An unknown value carries in v.i the type it would have; the cases below show how the evaluator
  // passes it on.
  vek::CtexpValue v{};
  v.type = vek::CTEXP_UNKNOWN;
  v.v.i = type;
  return v;
}
vek::CtexpValue word(int n) {
  vek::CtexpValue v{};
  v.type = vek::CTEXP_WORD;
  v.v.n = n;
  return v;
}

// Operands and operator ids in postfix order; an id of -1 takes the next operand.
int run(const std::vector<vek::CtexpValue>& operands, const std::vector<int>& ids,
        vek::CtexpValue* result) {
  // nodes owns the nodes; pointers into it are taken only after the last push_back, because a
  // growing vector may move its elements.
  std::vector<vek::CtexpNode> nodes;
  size_t next = 0;
  for (int id : ids) {
    vek::CtexpNode node{};
    node.id = id;
    if (id == vek::CTEXP_OPERAND) node.value = operands[next++];
    nodes.push_back(node);
  }
  // The list ends with a CTEXP_END node, counted in the length passed to ctexp_eval.
  vek::CtexpNode end{};
  end.id = vek::CTEXP_END;
  nodes.push_back(end);
  std::vector<vek::CtexpNode*> list;
  for (vek::CtexpNode& node : nodes) list.push_back(&node);
  return vek::ctexp_eval(list.data(), static_cast<int>(list.size()), result);
}

// Int times int stays int, int over int gives 3.5, and 2147483646 + 1 becomes a double, which fits
// ctexp_double_in_int_limits refusing 2147483646 below. Words compare only with words. An unknown
// operand gives an unknown of the result type unless the known side decides: unknown AND false is
// false, true OR unknown is true. A string in SUB or a double under NOT gives 92, as does id 99; a
// missing or leftover operand gives 11.
TEST_F(CtexpTest, EvaluatorTypesAndUnknownValues) {
  const int O = vek::CTEXP_OPERAND;
  struct Case {
    std::vector<vek::CtexpValue> operands;
    std::vector<int> ids;
    int status, type;
    double value;  // the number, the boolean, or the type of an unknown value
  } cases[] = {
      {{integer(2), integer(3)}, {O, O, vek::CTEXP_MUL}, 0, vek::CTEXP_INT, 6},
      {{integer(7), integer(2)}, {O, O, vek::CTEXP_DIV}, 0, D, 3.5},
      {{integer(2147483646), integer(1)}, {O, O, vek::CTEXP_ADD}, 0, D, 2147483647.0},
      {{integer(2), number(3)}, {O, O, vek::CTEXP_ADD}, 0, D, 5},
      {{word(5), word(5)}, {O, O, vek::CTEXP_EQ}, 0, B, 1},
      {{word(5), word(6)}, {O, O, vek::CTEXP_NE}, 0, B, 1},
      {{word(5), number(5)}, {O, O, vek::CTEXP_EQ}, 92, 0, 0},
      {{unknown(D), number(2)}, {O, O, vek::CTEXP_ADD}, 0, vek::CTEXP_UNKNOWN, D},
      {{unknown(vek::CTEXP_INT), number(2)}, {O, O, vek::CTEXP_MUL}, 0, vek::CTEXP_UNKNOWN, D},
      {{unknown(vek::CTEXP_UNKNOWN), number(2)}, {O, O, vek::CTEXP_LT}, 0, vek::CTEXP_UNKNOWN, B},
      {{unknown(B), boolean(0)}, {O, O, vek::CTEXP_AND}, 0, B, 0},
      {{unknown(B), boolean(1)}, {O, O, vek::CTEXP_AND}, 0, vek::CTEXP_UNKNOWN, B},
      {{boolean(1), unknown(B)}, {O, O, vek::CTEXP_OR}, 0, B, 1},
      {{unknown(D)}, {O, 9}, 0, vek::CTEXP_UNKNOWN, D},
      {{unknown(B)}, {O, vek::CTEXP_NOT}, 0, vek::CTEXP_UNKNOWN, B},
      {{unknown(S), number(1)}, {O, O, vek::CTEXP_SUB}, 92, 0, 0},
      {{unknown(D)}, {O, vek::CTEXP_NOT}, 92, 0, 0},
      {{number(1)}, {O, vek::CTEXP_ADD}, 11, 0, 0},
      {{}, {vek::CTEXP_NEG}, 11, 0, 0},
      {{number(1)}, {O, 99}, 92, 0, 0},
      {{number(1), number(2)}, {O, O}, 11, 0, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    vek::CtexpValue result{};
    EXPECT_EQ(run(c.operands, c.ids, &result), c.status);
    if (c.status) continue;
    EXPECT_EQ(result.type, c.type);
    if (c.type == D) {
      EXPECT_DOUBLE_EQ(result.v.d, c.value);
    }
    if (c.type == vek::CTEXP_INT) {
      EXPECT_EQ(result.v.i, c.value);
    }
    if (c.type == B) {
      EXPECT_EQ(result.v.b, c.value);
    }
    if (c.type == vek::CTEXP_UNKNOWN) {
      EXPECT_EQ(result.v.i, c.value);
    }
  }
  // No case, failed or not, leaves a block allocated.
  EXPECT_EQ(yrltest::live_blocks(), 0);
}

// ctexp_double_in_int_limits accepts 2147483645 but not 2147483646 or -2147483647.
// ctexp_floating_equal takes 1e-31 and -1e-40 as equal but not 1e-31 and 1e-20, and compares
// larger values relatively: 1e-13 apart at 1.0 is equal, 1e-11 apart is not.
TEST_F(CtexpTest, SupportFunctions) {
  EXPECT_EQ(vek::ctexp_double_in_int_limits(2147483645.0), 1);
  EXPECT_EQ(vek::ctexp_double_in_int_limits(2147483646.0), 0);
  EXPECT_EQ(vek::ctexp_double_in_int_limits(-2147483647.0), 0);
  EXPECT_EQ(vek::ctexp_floating_equal(1e-31, -1e-40), 1);
  EXPECT_EQ(vek::ctexp_floating_equal(1e-31, 1e-20), 0);
  EXPECT_EQ(vek::ctexp_floating_equal(1.0, 1.0 + 1e-13), 1);
  EXPECT_EQ(vek::ctexp_floating_equal(1.0, 1.0 + 1e-11), 0);
  vek::CtexpValue work{};
  VynWchar a[81], b[81];
  for (int i = 0; i < 40; ++i) a[i] = b[i] = u'z';
  a[40] = 0;
  b[40] = 0;
  // With id 0, two 40-character strings give status 0. With b one character longer, the
  // 81-character result is refused with 92 and work holds 80 characters, the string limit also
  // seen in EdgeRows.
  EXPECT_EQ(vek::ctexp_eval_ss_to_s(0, &work, a, b), 0);
  b[40] = u'z';
  b[41] = 0;
  EXPECT_EQ(vek::ctexp_eval_ss_to_s(0, &work, a, b), 92);
  EXPECT_EQ(std::u16string(work.v.s).size(), 80u);
}

// min and max take two values within 1e-9 as equal and give the left one.
TEST_F(CtexpTest, MinAndMaxEqualWithinTheTolerance) {
  // The rows show 49 acting as min and 50 as max: at a difference of exactly 1e-9 the left value
  // comes back, and at 2e-9 the smaller or larger one.
  const struct {
    int id;
    double a, b, result;
  } rows[] = {
      {49, 1e-9, 0, 1e-9}, {49, 2e-9, 0, 0},  {49, 0, 1e-9, 0},
      {50, 0, 1e-9, 0},    {50, 0, 2e-9, 2e-9}, {50, 1e-9, 0, 1e-9},
  };
  for (const auto& row : rows) {
    vek::CtexpValue work{};
    EXPECT_EQ(vek::ctexp_eval_dd_to_d(row.id, &work, row.a, row.b), 0);
    // Exact comparison is right here, as the result is one of the two inputs.
    EXPECT_EQ(work.v.d, row.result) << row.id << " " << row.a << " " << row.b;
  }
}

// Texts longer than the postfix list, the operator stack or the value stack can hold
// are refused with 11; the process goes on and nothing stays allocated.
TEST_F(CtexpTest, TextsBeyondTheStacksAreRefused) {
  // repeat builds n copies of piece, reserving the whole length first, since one text runs to over
  // a million characters.
  auto repeat = [](const std::string& piece, int n) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  // The rows are sized from these counts: values - 1 nested '1+(' groups around a 1 sum to values
  // and are accepted, while one group more, or as many nested min calls, gives 11.
  const int values = vek::xar_max_count_get(static_cast<int>(sizeof(vek::CtexpValue)));
  const int operators = vek::xar_max_count_get(static_cast<int>(sizeof(int)));
  const struct {
    const char* what;
    std::string text;
    int status;
    double value;
  } rows[] = {
      {"50,000 terms", repeat("1+", 49999) + "1", 0, 50000},
      {"200,000 terms", repeat("1+", 199999) + "1", 11, 0},
      {"600,000 parentheses", repeat("(", 600000) + "1" + repeat(")", 600000), 11, 0},
      // The operator after a full stack of parentheses is refused once it has marked the
      // minus after it: the text reads as typed all the same.
      {"a marked minus after a full stack", repeat("(", operators) + "1*-2", 11, 0},
      {"a full value stack", repeat("1+(", values - 1) + "1" + repeat(")", values - 1), 0,
       static_cast<double>(values)},
      {"one value more", repeat("1+(", values) + "1" + repeat(")", values), 11, 0},
      {"functions as deep", repeat("min(1,", values) + "1" + repeat(")", values), 11, 0},
  };
  // Blocks are counted once before the loop, so every row, refused or not, must leave the count as
  // it found it.
  const int blocks_before = yrltest::live_blocks();
  for (const auto& row : rows) {
    Parsed p = parse(row.text);
    EXPECT_EQ(p.status, row.status) << row.what;
    EXPECT_TRUE(p.text_after == row.text) << row.what;
    if (row.status == 0) {
      EXPECT_EQ(p.value.v.d, row.value) << row.what;
    }
    EXPECT_EQ(yrltest::live_blocks(), blocks_before) << row.what;
  }
}

// ---- Reference: recursive descent over the same grammar, numbers and booleans only.

struct RefValue {
  // For booleans, d holds 0 or 1.
  bool is_bool;
  double d;
};

// One method per level, from loosest to tightest: logic (& and | alike, left to right), equality,
// relation, additive, term, unary, power, primary. A value fault clears ok_ and a syntax fault
// clears syntax_ok_; parsing goes on after either, and neither is set back. Only spaces are
// skipped, the only blank the generator emits.
class Reference {
 public:
  explicit Reference(const std::string& text) : s_(text) {}
  // 0 with the value, 92 for a domain or type fault, 11 for a syntax fault.
  int run(RefValue* out) {
    RefValue v = logic();
    skip();
    // A syntax fault or leftover text wins over a value fault, so '1/0 )' gives 11, not 92.
    if (!syntax_ok_ || at_ < s_.size()) return 11;
    if (!ok_) return 92;
    *out = v;
    return 0;
  }

 private:
  std::string s_;
  size_t at_ = 0;
  bool ok_ = true;
  bool syntax_ok_ = true;

  void skip() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  // Matches a prefix with no word boundary, so callers must try longer tokens first, as relation
  // does with '<=' before '<'.
  bool eat(const char* token) {
    skip();
    size_t n = std::strlen(token);
    if (s_.compare(at_, n, token) == 0) {
      at_ += n;
      return true;
    }
    return false;
  }
  // Returns a number 0 so that parsing goes on and can still find a later syntax fault.
  RefValue fail() {
    ok_ = false;
    return {false, 0};
  }
  // Any non-finite result is a value fault, matching 92 for exp(1000).
  RefValue num(double d) {
    if (!std::isfinite(d)) return fail();
    return {false, d};
  }
  // Returns false for a boolean operand, and also once any fault has been seen, so every later
  // operation fails too; the outcome is 92 either way.
  bool need_numbers(const RefValue& a, const RefValue& b) {
    if (a.is_bool || b.is_bool) ok_ = false;
    return ok_;
  }

  RefValue logic() {
    RefValue a = equality();
    for (;;) {
      bool is_and = false;
      if (eat("&"))
        is_and = true;
      else if (!eat("|"))
        return a;
      RefValue b = equality();
      // & and | need two booleans.
      if (!a.is_bool || !b.is_bool) {
        a = fail();
        continue;
      }
      a = {true, static_cast<double>(is_and ? (a.d == 1 && b.d == 1) : (a.d == 1 || b.d == 1))};
    }
  }
  RefValue equality() {
    RefValue a = relation();
    for (;;) {
      bool eq = false;
      if (eat("=="))
        eq = true;
      else if (!eat("!="))
        return a;
      RefValue b = relation();
      // Booleans compare exactly and numbers within 1e-9; a boolean against a number is a value
      // fault.
      if (a.is_bool != b.is_bool) {
        a = fail();
        continue;
      }
      bool same = a.is_bool ? a.d == b.d : std::fabs(a.d - b.d) < 1e-9;
      a = {true, static_cast<double>(same == eq)};
    }
  }
  RefValue relation() {
    RefValue a = additive();
    for (;;) {
      int op;
      if (eat("<="))
        op = 2;
      else if (eat(">="))
        op = 3;
      else if (eat("<"))
        op = 0;
      else if (eat(">"))
        op = 1;
      else
        return a;
      RefValue b = additive();
      if (!need_numbers(a, b)) {
        a = fail();
        continue;
      }
      // Values within 1e-9 are equal, so < and > are false for them and <= and >= are true.
      bool eq = std::fabs(a.d - b.d) < 1e-9;
      bool r = op == 0 ? a.d < b.d && !eq : op == 1 ? a.d > b.d && !eq
             : op == 2 ? a.d < b.d || eq : a.d > b.d || eq;
      a = {true, static_cast<double>(r)};
    }
  }
  RefValue additive() {
    RefValue a = term();
    for (;;) {
      bool plus;
      if (eat("+"))
        plus = true;
      else if (eat("-"))
        plus = false;
      else
        return a;
      RefValue b = term();
      a = need_numbers(a, b) ? num(plus ? a.d + b.d : a.d - b.d) : fail();
    }
  }
  RefValue term() {
    RefValue a = unary();
    for (;;) {
      bool times;
      if (eat("*"))
        times = true;
      else if (eat("/"))
        times = false;
      else
        return a;
      RefValue b = unary();
      // Division by an exact zero is a value fault, as 1/0 is in EdgeRows.
      if (!need_numbers(a, b) || (!times && b.d == 0)) {
        a = fail();
        continue;
      }
      a = num(times ? a.d * b.d : a.d / b.d);
    }
  }
  // Negation takes a whole chain of powers: -2^2 is -(2^2), 2^-2^2 is 2^(-(2^2)).
  RefValue unary() {
    // Both unary operators recurse, so they chain as in --2 or ~~true; ~ turns 0 into 1 and back
    // and needs a boolean.
    if (eat("-")) {
      RefValue a = unary();
      return a.is_bool ? fail() : num(-a.d);
    }
    if (eat("~")) {
      RefValue a = unary();
      return a.is_bool ? RefValue{true, 1 - a.d} : fail();
    }
    return power();
  }
  RefValue power() {
    RefValue a = primary();
    while (eat("^")) {
      // The exponent is read by unary, which allows 2^-2; the loop groups ^ from the left, 2^3^2 =
      // (2^3)^2 = 64.
      RefValue b = unary();
      a = need_numbers(a, b) ? pow(a.d, b.d) : fail();
    }
    return a;
  }
  RefValue pow(double a, double b) {
    // A base within 1e-9 of zero gives 0, but 0^0 and zero to a negative power are value faults.
    if (std::fabs(a) < 1e-9) return std::fabs(b) < 1e-9 || b < 0 ? fail() : num(0);
    // For 10^400, ln 10 times 400 is about 921, above 85, with base above 1 and a positive power,
    // so it is a value fault; 10^-400 falls the other way and gives 0.
    if (std::fabs(std::log(std::fabs(a))) * std::fabs(b) > 85) {
      bool tiny = (std::fabs(a) < 1 && b > 0) || (std::fabs(a) > 1 && b < 0);
      return tiny ? num(0) : fail();
    }
    if (a > 0) return num(std::pow(a, b));
    // A negative base needs an exponent within 1e-4 of an integer, and the sign follows that
    // integer's parity: (-2)^3 gives n = 3, r = 8, result -8, while (-8)^(1/3) fails.
    double n = std::trunc(b);
    if (std::fabs(b - n) >= 1e-4) return fail();
    double r = std::pow(-a, b);
    return num(std::fmod(n, 2) != 0 ? -r : r);
  }
  // A missing parenthesis is a syntax fault, as in 'sin 30'.
  std::vector<RefValue> arguments() {
    std::vector<RefValue> args;
    if (!eat("(")) {
      syntax_ok_ = false;
      return args;
    }
    do args.push_back(logic());
    while (eat(","));
    if (!eat(")")) syntax_ok_ = false;
    return args;
  }
  RefValue primary() {
    skip();
    if (eat("(")) {
      RefValue v = logic();
      if (!eat(")")) syntax_ok_ = false;
      return v;
    }
    // std::stod reads as much of a number as it can, exponent included, and at_ advances by the
    // characters it used.
    if (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.')) {
      size_t used = 0;
      double d = std::stod(s_.substr(at_), &used);
      at_ += used;
      return num(d);
    }
    // deg is pi/180, since sin and cos take degrees, as sin(30) = 0.5 shows.
    const double deg = std::atan(1.0) / 45;
    if (eat("true")) return {true, 1};
    if (eat("false")) return {true, 0};
    if (eat("pi")) return num(4 * std::atan(1.0));
    if (eat("abs")) return one(arguments(), [](double x) { return std::fabs(x); });
    if (eat("sqrt")) {
      std::vector<RefValue> a = arguments();
      // The square root of a negative number is a value fault, tested before std::sqrt runs.
      if (a.size() == 1 && !a[0].is_bool && a[0].d < 0) return fail();
      return one(a, [](double x) { return std::sqrt(x); });
    }
    if (eat("sin")) return one(arguments(), [deg](double x) { return std::sin(x * deg); });
    if (eat("cos")) return one(arguments(), [deg](double x) { return std::cos(x * deg); });
    // min and max need exactly two numbers; within 1e-9 the left one is returned unchanged, as
    // MinAndMaxEqualWithinTheTolerance expects.
    bool is_min = eat("min");
    if (is_min || eat("max")) {
      std::vector<RefValue> a = arguments();
      if (a.size() != 2) {
        syntax_ok_ = false;
        return {false, 0};
      }
      if (!need_numbers(a[0], a[1])) return fail();
      if (std::fabs(a[0].d - a[1].d) <= 1e-9) return a[0];
      return num(is_min == (a[0].d < a[1].d) ? a[0].d : a[1].d);
    }
    if (eat("if")) {
      std::vector<RefValue> a = arguments();
      if (a.size() != 3) {
        syntax_ok_ = false;
        return {false, 0};
      }
      if (!a[0].is_bool) return fail();
      // The branch taken is returned whatever its type, so the branches may differ in type.
      return a[0].d == 1 ? a[1] : a[2];
    }
    // Any other word or character is a syntax fault.
    syntax_ok_ = false;
    return {false, 0};
  }
  template <typename F>
  RefValue one(const std::vector<RefValue>& a, F f) {
    // Any count other than one argument is a syntax fault, and a boolean argument is a value
    // fault.
    if (a.size() != 1) {
      syntax_ok_ = false;
      return {false, 0};
    }
    return a[0].is_bool ? fail() : num(f(a[0].d));
  }
};

// A random expression of the grammar; most operators without parentheses so that the
// precedence decides.
class Generator {
 public:
  explicit Generator(unsigned seed) : gen_(seed) {}
  // At depth 0 only literals, pi and booleans come out. Otherwise 5 of the 16 picks join two
  // subexpressions with a binary operator, and the rest add negation, parentheses, ~, a function,
  // min or max, if, or a parenthesised power with a literal exponent.
  std::string expression(int depth) {
    int pick = below(depth <= 0 ? 4 : 16);
    switch (pick) {
      case 0: return literal();
      case 1: return literal();
      case 2: return below(3) == 0 ? "pi" : literal();
      case 3: return below(2) ? "true" : "false";
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: {
        // +, * and - appear twice among the 16, so they are drawn more often.
        static const char* ops[] = {"+", "-", "*", "/", "^", "<", ">", "<=", ">=",
                                    "==", "!=", "&", "|", "+", "*", "-"};
        std::string op = ops[below(16)];
        return expression(depth - 1) + space() + op + space() + expression(depth - 1);
      }
      case 9: return "-" + expression(depth - 1);
      case 10: return "(" + expression(depth - 1) + ")";
      case 11: return "~" + expression(depth - 1);
      case 12: {
        static const char* fns[] = {"abs", "sqrt", "sin", "cos"};
        return std::string(fns[below(4)]) + "(" + expression(depth - 1) + ")";
      }
      case 13:
        return std::string(below(2) ? "min" : "max") + "(" + expression(depth - 1) + "," +
               space() + expression(depth - 1) + ")";
      case 14:
        return "if(" + expression(depth - 1) + ", " + expression(depth - 1) + ", " +
               expression(depth - 1) + ")";
      default: return "(" + expression(depth - 1) + space() + "^" + space() + literal() + ")";
    }
  }

 private:
  std::mt19937 gen_;
  int below(int n) { return static_cast<int>(gen_() % static_cast<unsigned>(n)); }
  // A space two times in three, so operators are read both with and without blanks.
  std::string space() { return below(3) ? " " : ""; }
  std::string literal() {
    // 0 among the literals brings divisions by zero and 0^x; 1e3 brings the exponent form.
    static const char* values[] = {"0", "1", "2", "3", "0.5", "10", "2.25", "7", "1e3", "0.1"};
    return values[below(10)];
  }
};

// The fixed seed makes every run draw the same 4000 expressions, with depths cycling from 1 to 5.
// Both ctexp and Reference parse each one; status and text must match, and for valid ones type and
// value. ASSERT stops at the first status or type mismatch.
TEST_F(CtexpTest, MatchesReferenceOnRandomExpressions) {
  Generator generator(20261211);
  int compared_values = 0;
  for (int n = 0; n < 4000; ++n) {
    std::string text = generator.expression(1 + n % 5);
    SCOPED_TRACE(text);
    RefValue expected{};
    int expected_status = Reference(text).run(&expected);
    Parsed p = parse(text);
    ASSERT_EQ(p.status, expected_status);
    EXPECT_EQ(p.text_after, text);
    if (expected_status != 0) continue;
    ++compared_values;
    // A boolean must come back as CTEXP_BOOL and a number as CTEXP_DOUBLE; numbers are compared
    // within a relative 1e-9.
    ASSERT_EQ(p.value.type, expected.is_bool ? B : D);
    if (expected.is_bool)
      EXPECT_EQ(p.value.v.b, expected.d);
    else
      EXPECT_NEAR(p.value.v.d, expected.d, 1e-9 * (1 + std::fabs(expected.d)));
  }
  // The draw gives a fair share of valid expressions.
  EXPECT_GT(compared_values, 1000);
  EXPECT_EQ(yrltest::live_blocks(), 0);
}

}  // namespace
