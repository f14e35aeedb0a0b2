/*
 * Parses and evaluates the conditions of report projects, applies value maps, and takes
 * placeholder texts and stored dates apart. A condition passes two stages: TConditionParser reads
 * the text once and builds a tree of nodes, and Holds walks that tree at each evaluation, fetching
 * values through the caller's lookup. Syntax errors therefore surface while parsing, data errors
 * only when a value is really compared. Conditions and integer maps both read numbers through
 * ParseReportInteger, so they accept the same spellings.
 */
#include "ReportExpression.h"

#include "Strings.h"

#include <algorithm>
#include <cstring>

// The range is that of the int TryStrToInt fills; the result is only widened to long long. On
// failure value keeps what the caller put there.
bool ParseReportInteger(const std::string& text, long long& value) {
  int v = 0;
  if (!TryStrToInt(text, v)) return false;
  value = v;
  return true;
}

// One struct serves both sorts of node: nkOr, nkAnd and nkNot use children, comparisons use name
// and constant, plus value when number is set.
struct TReportCondition::TNode {
  enum TKind { nkOr, nkAnd, nkNot, nkEquals, nkDiffers, nkLess, nkLessEqual, nkGreater, nkGreaterEqual } kind;
  // Relies on the order of TKind: a new logical kind has to stand before nkEquals, a new
  // comparison after it.
  bool IsComparison() const { return kind >= nkEquals; }
  std::vector<std::shared_ptr<const TNode>> children;
  std::string name, constant;
  bool number = false;
  long long value = 0;
};

namespace {

using TNode = TReportCondition::TNode;
using TNodePtr = std::shared_ptr<const TNode>;

// Bytes from 0x80 up count as letters, so UTF-8 names with umlauts pass byte by byte. Digits and
// dots count only after the first character: "Globals.Jahr" is one name, "2019" is none.
bool NameChar(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80 || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return !first && ((c >= '0' && c <= '9') || c == '.');
}

// Recursive descent with one method per grammar level. s_ refers to the caller's string, which
// must outlive the parser; pos_ only moves forward and stops at the end of the text at the latest.
class TConditionParser {
 public:
  explicit TConditionParser(const std::string& text) : s_(text) {}

  TNodePtr Run() {
    TNodePtr node = Or();
    Blanks();
    // Without this check "A=1 B=2" would pass as "A=1" and the rest would be dropped silently.
    if (pos_ < s_.size()) Fail("unerwartet: \"" + s_.substr(pos_) + "\"");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReportSyntaxError("Bedingung \"" + s_ + "\": " + what);
  }

  void Blanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  // The keyword at pos_, as a whole word.
  bool Keyword(const char* word) {
    Blanks();
    const size_t n = std::char_traits<char>::length(word);
    if (s_.compare(pos_, n, word) != 0) return false;
    // Keeps "order" from being read as "or" followed by "der". pos_ moves past the word only on a
    // full match, so a failed try skips blanks at most.
    if (pos_ + n < s_.size() && NameChar(s_[pos_ + n], false)) return false;
    pos_ += n;
    return true;
  }

  // Puts a whole chain into one node: "a=1 or b=2 or c=3" gives one nkOr with three children.
  // Without the keyword the first operand comes back unwrapped.
  TNodePtr Join(TNode::TKind kind, TNodePtr first, const char* word, TNodePtr (TConditionParser::*next)()) {
    if (!Keyword(word)) return first;
    auto node = std::make_shared<TNode>();
    node->kind = kind;
    node->children.push_back(std::move(first));
    do node->children.push_back((this->*next)());
    while (Keyword(word));
    return node;
  }

  // The operands of "or" are complete "and" chains, so "a=1 or b=2 and c=3" means a=1 or (b=2 and
  // c=3).
  TNodePtr Or() { return Join(TNode::nkOr, And(), "or", &TConditionParser::And); }
  TNodePtr And() { return Join(TNode::nkAnd, Not(), "and", &TConditionParser::Not); }

  // Binds tighter than "and": "not a=1 and b=2" negates a=1 alone. Parentheses leave no node of
  // their own, they only steer how the tree nests.
  TNodePtr Not() {
    if (Keyword("not")) {
      auto node = std::make_shared<TNode>();
      node->kind = TNode::nkNot;
      node->children.push_back(Not());
      return node;
    }
    Blanks();
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      TNodePtr inner = Or();
      Blanks();
      if (pos_ >= s_.size() || s_[pos_] != ')') Fail("\")\" fehlt");
      ++pos_;
      return inner;
    }
    return Compare();
  }

  TNodePtr Compare() {
    auto node = std::make_shared<TNode>();
    Blanks();
    const size_t start = pos_;
    while (pos_ < s_.size() && NameChar(s_[pos_], pos_ == start)) ++pos_;
    if (pos_ == start)
      Fail(pos_ < s_.size() ? "Name erwartet bei \"" + s_.substr(pos_) + "\"" : "Name erwartet");
    node->name = s_.substr(start, pos_ - start);
    Blanks();
    // The first match wins, so "<=" and ">=" must stand before "<" and ">"; otherwise "A<=5" would
    // be split into "<" and a number starting with "=".
    static const struct {
      const char* op;
      TNode::TKind kind;
    } kOperators[] = {{"!=", TNode::nkDiffers}, {"<=", TNode::nkLessEqual}, {">=", TNode::nkGreaterEqual},
                      {"=", TNode::nkEquals},   {"<", TNode::nkLess},       {">", TNode::nkGreater}};
    const auto op = std::find_if(std::begin(kOperators), std::end(kOperators), [&](const auto& o) {
      return s_.compare(pos_, std::strlen(o.op), o.op) == 0;
    });
    if (op == std::end(kOperators))
      Fail("\"=\", \"!=\", \"<\", \"<=\", \">\" oder \">=\" nach " + node->name + " erwartet");
    node->kind = op->kind;
    pos_ += std::strlen(op->op);
    const bool ordered = node->kind != TNode::nkEquals && node->kind != TNode::nkDiffers;
    Blanks();
    if (pos_ < s_.size() && s_[pos_] == '\'') {
      // The text ends at the next quote and there is no escape, so a constant cannot contain a
      // single quote itself.
      const size_t close = s_.find('\'', pos_ + 1);
      if (close == std::string::npos) Fail("Text ohne schließendes '");
      if (ordered) Fail("\"<\", \"<=\", \">\" und \">=\" vergleichen nur mit ganzen Zahlen");
      node->constant = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return node;
    }
    const size_t numStart = pos_;
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    node->constant = s_.substr(numStart, pos_ - numStart);
    if (!ParseReportInteger(node->constant, node->value))
      Fail("ganze Zahl oder Text in '…' nach " + node->name + " erwartet");
    node->number = true;
    return node;
  }

  const std::string& s_;
  size_t pos_ = 0;
};

long long WholeNumber(const std::string& value, const std::string& name) {
  long long v = 0;
  if (!ParseReportInteger(value, v))
    throw EReportDataError("Der Wert \"" + value + "\" von " + name + " ist keine ganze Zahl.");
  return v;
}

// Evaluation stops at the first child that decides an "or" or "and". Later children are then
// neither looked up nor checked, so a text in a numeric comparison there raises no error.
bool Holds(const TNode& n, const TReportLookup& lookup) {
  switch (n.kind) {
    case TNode::nkOr:
      return std::any_of(n.children.begin(), n.children.end(),
                         [&](const TNodePtr& c) { return Holds(*c, lookup); });
    case TNode::nkAnd:
      return std::all_of(n.children.begin(), n.children.end(),
                         [&](const TNodePtr& c) { return Holds(*c, lookup); });
    case TNode::nkNot:
      return !Holds(*n.children.front(), lookup);
    case TNode::nkEquals:
    case TNode::nkDiffers: {
      const std::string value = lookup(n.name);
      bool equal;
      if (!n.number)
        equal = value == n.constant;
      else
        equal = !value.empty() && WholeNumber(value, n.name) == n.value;
      return equal == (n.kind == TNode::nkEquals);
    }
    case TNode::nkLess:
    case TNode::nkLessEqual:
    case TNode::nkGreater:
    case TNode::nkGreaterEqual: {
      // An empty value is no number: no order holds for it.
      const std::string value = lookup(n.name);
      // Also makes "not A < 5" differ from "A >= 5": for an empty A the first is true, the second
      // false.
      if (value.empty()) return false;
      const long long v = WholeNumber(value, n.name);
      switch (n.kind) {
        case TNode::nkLess:
          return v < n.value;
        case TNode::nkLessEqual:
          return v <= n.value;
        case TNode::nkGreater:
          return v > n.value;
        default:
          return v >= n.value;
      }
    }
  }
  return false;
}

// The linear search keeps the names in order of first appearance, which a sorted set would lose.
void CollectNames(const TNode& n, std::vector<std::string>& names) {
  if (n.IsComparison()) {
    if (std::find(names.begin(), names.end(), n.name) == names.end()) names.push_back(n.name);
    return;
  }
  for (const TNodePtr& c : n.children) CollectNames(*c, names);
}

}  // namespace

// An empty text is a syntax error here, since the parser wants a name; only a default-constructed
// condition is the one that always holds.
TReportCondition TReportCondition::Parse(const std::string& text) {
  TReportCondition c;
  c.text_ = text;
  c.root_ = TConditionParser(text).Run();
  return c;
}

bool TReportCondition::Evaluate(const TReportLookup& lookup) const { return !root_ || Holds(*root_, lookup); }

std::vector<std::string> TReportCondition::Names() const {
  std::vector<std::string> names;
  if (root_) CollectNames(*root_, names);
  return names;
}

// The first matching entry wins, so of two entries with the same value the later one is never
// reached.
std::string TReportMap::Apply(const std::string& value) const {
  const bool empty = value.empty();
  long long number = 0;
  if (integer && !empty && !ParseReportInteger(value, number))
    throw EReportDataError("Der Wert \"" + value + "\" passt nicht zur Zahlen-Zuordnung " + name + ".");
  for (const TReportMapEntry& e : entries) {
    // Integer maps compare numbers, not spellings. The test for an empty entry is needed because
    // its number stays 0 by default: without it the value "0" could take the text meant for the
    // empty value.
    const bool match =
        integer ? (empty ? e.value.empty() : !e.value.empty() && e.number == number) : e.value == value;
    if (match) return e.text;
  }
  return hasDefault ? defaultText : value;
}

TReportPlaceholder ParsePlaceholder(const std::string& inner) {
  TReportPlaceholder p;
  std::string expr = inner;
  // Splits at the first bar, before the name is examined, so the engine's own names can carry a
  // map too: "Page|Roman" gives pkPage with map "Roman".
  if (const size_t bar = inner.find('|'); bar != std::string::npos) {
    expr = inner.substr(0, bar);
    p.map = inner.substr(bar + 1);
    if (p.map.empty()) throw EReportSyntaxError("${" + inner + "}: nach \"|\" fehlt der Name der Zuordnung");
  }
  static const struct {
    const char* text;
    TReportPlaceholder::TKind kind;
  } fixed[] = {{"Page", TReportPlaceholder::pkPage},
               {"Pages", TReportPlaceholder::pkPages},
               {"JobPage", TReportPlaceholder::pkJobPage},
               {"JobPages", TReportPlaceholder::pkJobPages}};
  // Compared before any function prefix is cut off, so "sum:Page" is a sum over a value called
  // Page, not the page number.
  for (const auto& f : fixed)
    if (expr == f.text) {
      p.kind = f.kind;
      return p;
    }
  if (const size_t colon = expr.find(':'); colon != std::string::npos) {
    const std::string function = expr.substr(0, colon);
    if (function == "sum")
      p.kind = TReportPlaceholder::pkSum;
    else if (function == "running")
      p.kind = TReportPlaceholder::pkRunning;
    else
      throw EReportSyntaxError("${" + inner + "}: unbekannte Funktion \"" + function +
                               "\" (sum oder running)");
    expr = expr.substr(colon + 1);
  }
  if (expr.empty()) throw EReportSyntaxError("${" + inner + "}: der Name fehlt");
  p.name = expr;
  return p;
}

std::vector<std::string> PlaceholderTexts(const std::string& text) {
  std::vector<std::string> inner;
  // Reuses the scanner that does the real replacement, so both agree on what a placeholder is; the
  // expanded text is thrown away.
  ExpandPlaceholders(text, [&](const std::string& s) {
    inner.push_back(s);
    return std::string();
  });
  return inner;
}

std::string FormatReportDate(const std::string& value) {
  auto digits = [&](size_t from, size_t count) {
    return std::all_of(value.begin() + from, value.begin() + from + count,
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string date = value;
  // The length test must come first, as digits reads up to index 9 unchecked. Only the shape
  // counts, not the calendar: "2019-03-15 10:00" becomes "15.03.2019".
  if (value.size() >= 10 && digits(0, 4) && value[4] == '-' && digits(5, 2) && value[7] == '-' &&
      digits(8, 2) && (value.size() == 10 || value[10] == ' ' || value[10] == 'T'))
    date = value.substr(8, 2) + "." + value.substr(5, 2) + "." + value.substr(0, 4);
  // Tested after the conversion, so "1899-12-30" and an already written "30.12.1899" both end up
  // empty.
  return date == "30.12.1899" ? std::string() : date;
}
