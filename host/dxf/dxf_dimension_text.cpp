// The value a DXF dimension's text shows (host/dxf/dxf_read.h): read from what the text
// shows once its codes are decoded, so that a format code, a character by number or a
// stack never hides the number, and a tolerance, a fit or a note after it never adds to it.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "host/dxf/dxf_read.h"

namespace yrlhost {
namespace {

bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }
bool ascii_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
bool foot_mark(char16_t c) { return c == u'\'' || c == u'\u2032'; }
bool inch_mark(char16_t c) { return c == u'"' || c == u'\u2033'; }
bool times_sign(char16_t c) { return c == u'x' || c == u'X' || c == u'\u00D7'; }

// A number as it stands in the text: digits with a decimal point or comma, after a sign,
// and an exponent.
struct Number {
  double value = 0;
  bool whole = true;    // no decimals
  bool signed_ = false;  // a + or - before it
};

// The pieces of one line of what a text shows, read from left to right.
class Cursor {
 public:
  Cursor(const std::vector<DxfShownPiece>& pieces, const std::vector<DxfStack>& stacks)
      : pieces_(&pieces), stacks_(&stacks) {}

  // The character k pieces on; 0 at the end or at a stack.
  char16_t peek(std::size_t k = 0) const {
    return at_ + k < pieces_->size() && (*pieces_)[at_ + k].stack < 0 ? (*pieces_)[at_ + k].character : 0;
  }
  const DxfStack* stack() const {
    return at_ < pieces_->size() && (*pieces_)[at_].stack >= 0
               ? &(*stacks_)[static_cast<std::size_t>((*pieces_)[at_].stack)]
               : nullptr;
  }
  void next(std::size_t k = 1) { at_ += k; }
  bool skip_blanks() {
    const std::size_t from = at_;
    while (blank(peek())) ++at_;
    return at_ > from;
  }

  // A number here, with its sign; the cursor after it.
  bool number(Number& out) {
    std::size_t k = 0;
    std::string text;
    if (peek() == u'+' || peek() == u'-') {
      out.signed_ = true;
      if (peek() == u'-') text += '-';
      ++k;
    }
    bool digits = false;
    while (digit(peek(k))) text += static_cast<char>(peek(k++)), digits = true;
    out.whole = true;
    if ((peek(k) == u'.' || peek(k) == u',') && (digits || digit(peek(k + 1)))) {
      text += '.';
      ++k;
      while (digit(peek(k))) text += static_cast<char>(peek(k++)), digits = true;
      out.whole = false;
    }
    if (!digits) return false;
    // An exponent, where digits follow it (1e-05): a number as a program printed it.
    const std::size_t sign = peek(k + 1) == u'+' || peek(k + 1) == u'-' ? 1 : 0;
    if ((peek(k) == u'e' || peek(k) == u'E') && digit(peek(k + 1 + sign))) {
      text += 'e';
      if (sign) text += static_cast<char>(peek(k + 1));
      k += 1 + sign;
      while (digit(peek(k))) text += static_cast<char>(peek(k++));
      out.whole = false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out.value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(out.value)) return false;
    next(k);
    return true;
  }

  // A text of its own (a stack's part) read as one number and nothing else.
  static bool number_alone(const std::u16string& text, Number& out) {
    std::vector<DxfShownPiece> pieces;
    for (char16_t c : text) pieces.push_back(DxfShownPiece{c, -1});
    static const std::vector<DxfStack> none;
    Cursor cursor(pieces, none);
    cursor.skip_blanks();
    if (!cursor.number(out)) return false;
    cursor.skip_blanks();
    return cursor.at_ == pieces.size();
  }

 private:
  const std::vector<DxfShownPiece>* pieces_;
  const std::vector<DxfStack>* stacks_;
  std::size_t at_ = 0;
};

// One value of a text: a number with the marks, fraction, unit or degree sign that go
// with it.
struct Item {
  double value = 0;
  DxfTextUnit unit = DxfTextUnit::file;
  bool count = false;    // a whole number without sign, fraction, mark or unit: it may count
  bool degrees = false;  // a length text's number with a degree sign (a chamfer's angle)
  DxfTextSign sign = DxfTextSign::none;  // the known sign before it
};

// A fraction parted by '/' or '#' of whole numbers, as stacked or written: a / b.
bool fraction_of(const Number& a, const Number& b, double& value) {
  if (!a.whole || !b.whole || b.signed_ || !(b.value > 0)) return false;
  value = a.value / b.value;
  return true;
}

bool stacked_fraction(const DxfStack* stack, double& value) {
  Number a, b;
  return stack && (stack->kind == u'/' || stack->kind == u'#') && Cursor::number_alone(stack->upper, a) &&
         !a.signed_ && Cursor::number_alone(stack->lower, b) && fraction_of(a, b, value);
}

// Limits stacked one over the other (40.1 over 39.9): their middle. A part with a sign
// is a tolerance, not a limit.
bool stacked_limits(const DxfStack* stack, double& value) {
  Number a, b;
  if (!stack || stack->kind != u'^' || !Cursor::number_alone(stack->upper, a) ||
      !Cursor::number_alone(stack->lower, b) || a.signed_ || b.signed_)
    return false;
  value = (a.value + b.value) / 2;
  return true;
}

// The known signs before a length's number, longest first: a diameter, a radius (also
// spherical and controlled), a square, a metric thread. Case does not matter for
// letters but the thread's M.
DxfTextSign known_sign(Cursor& cursor) {
  using enum DxfTextSign;
  static const struct {
    std::u16string text;
    DxfTextSign sign;
  } signs[] = {{u"S\u2300", diameter}, {u"S\u00D8", diameter}, {u"S\u00F8", diameter}, {u"S\u2205", diameter},
               {u"SR", radius},         {u"CR", radius},         {u"R", radius},          {u"M", other},
               {u"\u2300", diameter},   {u"\u00D8", diameter},   {u"\u00F8", diameter},   {u"\u2205", diameter},
               {u"\u25A1", other}};
  for (const auto& [sign, kind] : signs) {
    std::size_t k = 0;
    while (k < sign.size() && cursor.peek(k) != 0 &&
           (sign == u"M" ? cursor.peek(k) == sign[k] : upper(cursor.peek(k)) == sign[k]))
      ++k;
    if (k < sign.size()) continue;
    Cursor after = cursor;
    after.next(k);
    after.skip_blanks();
    // A sign stands before a number or a stacked one, never alone.
    if (digit(after.peek()) || after.peek() == u'.' || after.stack()) {
      cursor = after;
      return kind;
    }
  }
  return none;
}

// A unit named after a length (40 mm, 1.5 in): its factor into millimetres or inches.
bool unit_word(Cursor& cursor, Item& item) {
  static const struct {
    const char16_t* word;
    bool any_case;
    DxfTextUnit unit;
    double factor;
  } units[] = {{u"inches", true, DxfTextUnit::inch, 1}, {u"inch", true, DxfTextUnit::inch, 1},
               {u"in", true, DxfTextUnit::inch, 1},     {u"feet", true, DxfTextUnit::inch, 12},
               {u"ft", true, DxfTextUnit::inch, 12},    {u"mm", true, DxfTextUnit::mm, 1},
               {u"cm", true, DxfTextUnit::mm, 10},      {u"m", false, DxfTextUnit::mm, 1000}};
  Cursor at = cursor;
  at.skip_blanks();
  for (const auto& unit : units) {
    const std::u16string word = unit.word;
    std::size_t k = 0;
    while (k < word.size() && (unit.any_case ? upper(at.peek(k)) == upper(word[k]) : at.peek(k) == word[k])) ++k;
    // The whole word: "m6" is a fit, "mmm" no unit.
    if (k < word.size() || ascii_letter(at.peek(k)) || digit(at.peek(k))) continue;
    at.next(k);
    cursor = at;
    item.value *= unit.factor;
    item.unit = unit.unit;
    return true;
  }
  return false;
}

// After a whole number n: a fraction that adds to it, written (1 1/2, 1-1/2) or stacked
// (1\S1/2;). The cursor after it when there is one.
bool fraction_after(Cursor& cursor, double& value) {
  Cursor at = cursor;
  const bool set_off = at.skip_blanks();
  double fraction = 0;
  if (stacked_fraction(at.stack(), fraction)) {
    at.next();
  } else {
    if (!set_off && at.peek() == u'-') at.next();
    else if (!set_off) return false;
    Number a, b;
    if (!digit(at.peek()) || !at.number(a) || at.peek() != u'/') return false;
    at.next();
    if (!digit(at.peek()) || !at.number(b) || !fraction_of(a, b, fraction)) return false;
  }
  value += fraction;
  cursor = at;
  return true;
}

// A number, its fraction and its inch mark: the inches of feet-inches (6, 6 1/2, 6").
bool inches_of(Cursor& cursor, double& inches) {
  Number n;
  double fraction = 0;
  if (stacked_fraction(cursor.stack(), fraction)) {
    cursor.next();
    inches = fraction;
  } else {
    if (!digit(cursor.peek()) || !cursor.number(n)) return false;
    inches = n.value;
    if (n.whole && !n.signed_) {
      if (cursor.peek() == u'/') {
        Cursor at = cursor;
        at.next();
        Number b;
        if (digit(at.peek()) && at.number(b) && fraction_of(n, b, inches)) cursor = at;
      } else {
        fraction_after(cursor, inches);
      }
    }
  }
  if (inch_mark(cursor.peek())) cursor.next();
  return true;
}

// Stacked limits as the value: their middle.
bool limits_item(Cursor& cursor, Item& item) {
  double limits = 0;
  if (!stacked_limits(cursor.stack(), limits)) return false;
  cursor.next();
  item.value = limits;
  return true;
}

// An angle's number: degrees, with minutes and seconds after the degree sign (45°30').
bool angle_item(Cursor& cursor, Item& item) {
  if (limits_item(cursor, item)) return true;
  Number n;
  if (!cursor.number(n)) return false;
  item.value = n.value;
  item.count = n.whole && !n.signed_;
  if (cursor.peek() != u'\u00B0') return true;
  cursor.next();
  item.count = false;
  const double parts[2] = {60, 3600};
  for (int i = 0; i < 2; ++i) {
    Cursor at = cursor;
    Number part;
    if (!digit(at.peek()) || !at.number(part) || !(i == 0 ? foot_mark(at.peek()) : inch_mark(at.peek()))) break;
    at.next();
    item.value += (item.value < 0 ? -part.value : part.value) / parts[i];
    cursor = at;
  }
  return true;
}

// A length's number with what goes with it: a known sign, limits, a fraction, feet and
// inches, a unit, a degree sign.
bool length_item(Cursor& cursor, Item& item) {
  item.sign = known_sign(cursor);
  if (limits_item(cursor, item)) return true;
  double stacked = 0;
  Number n;
  if (stacked_fraction(cursor.stack(), stacked)) {
    cursor.next();
    n.value = stacked;
    n.whole = false;
  } else if (!cursor.number(n)) {
    return false;
  }
  item.value = n.value;
  bool plain = true;  // nothing but the number
  if (!n.signed_ && cursor.peek() == u'/') {
    // Whole numbers parted by a slash are a fraction (3/4), others limits (40.1/39.9).
    Cursor at = cursor;
    at.next();
    Number b;
    if (digit(at.peek()) && at.number(b)) {
      if (n.whole && b.whole) {
        if (fraction_of(n, b, item.value)) cursor = at, plain = false;
      } else {
        item.value = (n.value + b.value) / 2;
        cursor = at;
        plain = false;
      }
    }
  } else if (n.whole && !n.signed_) {
    plain = !fraction_after(cursor, item.value);
  }
  if (foot_mark(cursor.peek())) {
    // Feet, then inches after a blank or a dash: 1'-6", 1'6", 1' 6 1/2".
    cursor.next();
    Cursor at = cursor;
    at.skip_blanks();
    if (at.peek() == u'-') at.next(), at.skip_blanks();
    double inches = 0;
    if (inches_of(at, inches)) cursor = at;
    item.value = item.value * 12 + inches;
    item.unit = DxfTextUnit::inch;
  } else if (inch_mark(cursor.peek())) {
    cursor.next();
    item.unit = DxfTextUnit::inch;
  } else if (cursor.peek() == u'\u00B0') {
    cursor.next();
    item.degrees = true;
  } else if (unit_word(cursor, item)) {
  } else {
    item.count = plain && n.whole && !n.signed_ && item.sign == DxfTextSign::none;
  }
  return true;
}

bool item_of(Cursor& cursor, bool angle, Item& item) {
  return angle ? angle_item(cursor, item) : length_item(cursor, item);
}

// The value of a line whose first item was read: the item's, or the one after it where
// two are parted by a times sign.
std::optional<DxfTextValue> value_of(Cursor& cursor, bool angle, const Item& first) {
  // Two numbers parted by a times sign: a count (2x 40, 2X %%c10: the count right before
  // the sign, a blank or a sign after it) is followed by the value; of a chamfer (2 x 45°,
  // 45° x 2) the length is the value.
  const bool tight = !blank(cursor.peek());
  Cursor at = cursor;
  at.skip_blanks();
  if (times_sign(at.peek())) {
    at.next();
    const bool set_off = at.skip_blanks();
    Item second;
    if (item_of(at, angle, second)) {
      if (!angle && first.degrees && !second.degrees) return DxfTextValue{second.value, second.unit, second.sign};
      if (!angle && second.degrees && !first.degrees) return DxfTextValue{first.value, first.unit, first.sign};
      if (first.count && tight && (set_off || second.sign != DxfTextSign::none)) return DxfTextValue{second.value, second.unit, second.sign};
    }
  }
  // An angle on a length: no length.
  if (first.degrees) return std::nullopt;
  return DxfTextValue{first.value, first.unit, first.sign};
}

}  // namespace

std::optional<DxfTextValue> dxf_dimension_text_value(const std::u16string& text, bool angle) {
  const DxfShownText shown = dxf_text_shown(text, true);
  // The first line that shows anything.
  const std::vector<DxfShownPiece>* line = nullptr;
  for (const std::vector<DxfShownPiece>& pieces : shown.lines) {
    for (const DxfShownPiece& piece : pieces)
      if (piece.stack >= 0 || !blank(piece.character)) {
        line = &pieces;
        break;
      }
    if (line) break;
  }
  if (!line) return std::nullopt;
  Cursor cursor(*line, shown.stacks);
  cursor.skip_blanks();
  // A reference size in parentheses or brackets: (40), [40].
  while (cursor.peek() == u'(' || cursor.peek() == u'[') {
    cursor.next();
    cursor.skip_blanks();
  }
  Item first;
  if (!item_of(cursor, angle, first)) return std::nullopt;
  const std::optional<DxfTextValue> value = value_of(cursor, angle, first);
  if (value && !std::isfinite(value->value)) return std::nullopt;
  return value;
}

}  // namespace yrlhost

