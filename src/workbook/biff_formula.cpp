/*
 * Evaluates a BIFF formula's token stream as a small stack machine. Each token either pushes a
 * constant or a referenced cell's text, or pops operands for concatenation, a comparison or one of
 * five functions. The single value left at the end is the result. EvaluateTextFormula builds one
 * Evaluator, runs it once and keeps the result only when it is text. An unknown token or function
 * id, a token cut short, a stack past kMaxStack values, or more or fewer than one value at the end
 * makes the whole formula give nullopt.
 */
#include "workbook/biff_formula.h"

#include <QtEndian>

#include <cstring>
#include <variant>
#include <vector>

namespace tavlo {

namespace {

using Value = std::variant<double, QString, bool>;

// Function ids as tFunc and tFuncVar tokens carry them; function() refuses every other id.
constexpr int kIf = 1;
constexpr int kLower = 112;
constexpr int kUpper = 113;
constexpr int kTrim = 118;
constexpr int kConcatenate = 336;
// A push past this many values fails the formula instead of growing the stack.
constexpr std::size_t kMaxStack = 64;

// Numbers keep up to 15 significant digits, so 0.1 + 0.2 reads "0.3" and 5 reads "5".
QString asText(const Value& value) {
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  if (const auto* truth = std::get_if<bool>(&value))
    return *truth ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  return QString::number(std::get<double>(value), 'g', 15);
}

// Zero and the empty text are false; any other number or text, and true, are true.
bool truthy(const Value& value) {
  if (const auto* truth = std::get_if<bool>(&value)) return *truth;
  if (const auto* number = std::get_if<double>(&value)) return *number != 0;
  return !std::get<QString>(value).isEmpty();
}

// -1, 0 or 1; numbers before texts before truth values, as spreadsheets compare them.
int compare(const Value& a, const Value& b) {
  // The variant's index orders the kinds (double, then QString, then bool), so 5 < "a" < FALSE
  // whatever the values are.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  if (const auto* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return *x < y ? -1 : *x > y ? 1 : 0;
  }
  // Texts compare without case, so "abc" equals "ABC".
  if (const auto* x = std::get_if<QString>(&a))
    return QString::compare(*x, std::get<QString>(b), Qt::CaseInsensitive) < 0   ? -1
           : QString::compare(*x, std::get<QString>(b), Qt::CaseInsensitive) > 0 ? 1
                                                                                 : 0;
  return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
}

class Evaluator {
 public:
  // tokens is a view and cell is held by reference, so both must outlive the evaluator.
  Evaluator(QByteArrayView tokens, bool biff8, const CellTextLookup& cell)
      : t_(tokens), biff8_(biff8), cell_(cell) {}

  // A valid formula leaves exactly one value, so an empty formula or one with operands left over
  // gives nullopt.
  std::optional<Value> run() {
    while (at_ < t_.size()) {
      if (!step()) return std::nullopt;
    }
    if (stack_.size() != 1) return std::nullopt;
    return stack_.back();
  }

 private:
  // u8 and u16 do no bounds check; every operand read below is preceded by has(), and the token
  // byte itself by the loop in run().
  bool has(qsizetype n) const { return at_ + n <= t_.size(); }
  quint8 u8() { return static_cast<quint8>(t_[at_++]); }
  quint16 u16() {
    const quint16 v = qFromLittleEndian<quint16>(t_.data() + at_);
    at_ += 2;
    return v;
  }
  bool push(Value value) {
    if (stack_.size() >= kMaxStack) return false;
    stack_.push_back(std::move(value));
    return true;
  }
  // An empty stack means an operator has too few operands, and that fails the step.
  bool pop(Value& value) {
    if (stack_.empty()) return false;
    value = std::move(stack_.back());
    stack_.pop_back();
    return true;
  }

  // Takes the top argc values as arguments in the order they were pushed, so args[0] is the first
  // argument. IF with two arguments gives FALSE when the condition fails. CONCATENATE takes any
  // count, none included.
  bool function(int id, int argc) {
    if (argc < 0 || static_cast<std::size_t>(argc) > stack_.size()) return false;
    std::vector<Value> args(stack_.end() - argc, stack_.end());
    stack_.resize(stack_.size() - static_cast<std::size_t>(argc));
    switch (id) {
      case kIf:
        if (argc < 2 || argc > 3) return false;
        return push(truthy(args[0]) ? args[1] : (argc == 3 ? args[2] : Value(false)));
      case kUpper:
        return argc == 1 && push(asText(args[0]).toUpper());
      case kLower:
        return argc == 1 && push(asText(args[0]).toLower());
      case kTrim:
        return argc == 1 && push(asText(args[0]).simplified());
      case kConcatenate: {
        QString text;
        for (const Value& arg : args) text += asText(arg);
        return push(text);
      }
      default:
        return false;
    }
  }

  bool step() {
    const quint8 ptg = u8();
    switch (ptg) {
      // One count byte in characters, then in BIFF8 a flag byte whose low bit means two bytes per
      // character. For example, count 3 with the flag set takes 6 bytes.
      case 0x17: {  // tStr
        if (!has(1)) return false;
        const int count = u8();
        bool wide = false;
        if (biff8_) {
          if (!has(1)) return false;
          wide = (u8() & 0x01) != 0;
        }
        const qsizetype bytes = wide ? 2 * count : count;
        if (!has(bytes)) return false;
        QString text;
        for (int i = 0; i < count; ++i)
          text += wide ? QChar(qFromLittleEndian<quint16>(t_.data() + at_ + 2 * i))
                       : QChar::fromLatin1(t_[at_ + i]);
        at_ += bytes;
        return push(text);
      }
      case 0x1E:  // tInt
        return has(2) && push(static_cast<double>(u16()));
      case 0x1F: {  // tNum
        if (!has(8)) return false;
        double value = 0;
        std::memcpy(&value, t_.data() + at_, sizeof value);
        at_ += 8;
        return push(qFromLittleEndian(value));
      }
      case 0x1D:  // tBool
        return has(1) && push(u8() != 0);
      // Postfix order already carries the grouping, so parentheses change nothing here.
      case 0x15:  // tParen
        return true;
      // A kind byte, then a data field (two bytes in BIFF8, one before). With bit 0x04 set, data +
      // 1 table entries follow and are skipped: data 3 in BIFF8 skips 8 bytes. Other kinds carry
      // nothing to evaluate.
      case 0x19: {  // tAttr: evaluation hints, a choice table for CHOOSE
        if (!has(biff8_ ? 3 : 2)) return false;
        const quint8 kind = u8();
        const quint16 data = biff8_ ? u16() : u8();
        if (kind & 0x04) {
          const qsizetype skip = (biff8_ ? 2 : 1) * (qsizetype{data} + 1);
          if (!has(skip)) return false;
          at_ += skip;
        }
        return true;
      }
      case 0x08: {  // tConcat
        Value a, b;
        if (!pop(b) || !pop(a)) return false;
        return push(asText(a) + asText(b));
      }
      // In order: less, less or equal, equal, greater or equal, greater, not equal. Each leaves a
      // bool.
      case 0x09:
      case 0x0A:
      case 0x0B:
      case 0x0C:
      case 0x0D:
      case 0x0E: {
        Value a, b;
        if (!pop(b) || !pop(a)) return false;
        const int c = compare(a, b);
        const bool result = ptg == 0x09   ? c < 0
                            : ptg == 0x0A ? c <= 0
                            : ptg == 0x0B ? c == 0
                            : ptg == 0x0C ? c >= 0
                            : ptg == 0x0D ? c > 0
                                          : c != 0;
        return push(result);
      }
      // Three token codes are read alike. BIFF8 gives a two-byte row and masks the top two bits
      // off the column. Older files mask the row instead and give a one-byte column. The cell's
      // text is pushed, so a referenced number compares as text.
      case 0x24:
      case 0x44:
      case 0x64: {  // tRef
        int row = 0, col = 0;
        if (biff8_) {
          if (!has(4)) return false;
          row = u16();
          col = u16() & 0x3FFF;
        } else {
          if (!has(3)) return false;
          row = u16() & 0x3FFF;
          col = u8();
        }
        return push(cell_(row, col).toString());
      }
      case 0x21:
      case 0x41:
      // Only UPPER, LOWER and TRIM get a fixed count of 1; any other id gets -1, which function()
      // refuses.
      case 0x61: {  // tFunc: fixed argument count
        if (!has(2)) return false;
        const int id = u16();
        const int argc = id == kUpper || id == kLower || id == kTrim ? 1 : -1;
        return function(id, argc);
      }
      case 0x22:
      case 0x42:
      // The argument count is in the low seven bits and the id in the low fifteen; the count is
      // read first because it comes first.
      case 0x62: {  // tFuncVar
        if (!has(3)) return false;
        const int argc = u8() & 0x7F;
        return function(u16() & 0x7FFF, argc);
      }
      default:
        return false;
    }
  }

  QByteArrayView t_;
  bool biff8_;
  const CellTextLookup& cell_;
  qsizetype at_ = 0;
  std::vector<Value> stack_;
};

}  // namespace

// A number or truth value as the result is refused as well, so the cached value stays.
std::optional<QString> EvaluateTextFormula(QByteArrayView tokens, bool biff8,
                                           const CellTextLookup& cell) {
  Evaluator evaluator(tokens, biff8, cell);
  const std::optional<Value> value = evaluator.run();
  if (!value) return std::nullopt;
  const auto* text = std::get_if<QString>(&*value);
  if (!text) return std::nullopt;
  return *text;
}

}  // namespace tavlo
