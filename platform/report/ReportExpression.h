#pragma once
// The declarative parts of report projects: conditions on values (if=),
// value maps (<Map>) and the placeholders of texts (${…}). None of them runs
// code: a condition only compares values with constants, joined by and, or
// and not; a map only looks a value up.
#include "Exceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A value of the data that does not fit the project: a text where a sum, an
// integer map or a comparison with a number wants a whole number.
class EReportDataError : public Exception {
 public:
  using Exception::Exception;
};

// A condition, a map or a placeholder that is not written as the format wants.
class EReportSyntaxError : public Exception {
 public:
  using Exception::Exception;
};

// The text of a name ("" for a name without a value).
using TReportLookup = std::function<std::string(const std::string& name)>;

// Whole numbers of the data: an optional sign and digits (32 bits), nothing else.
bool ParseReportInteger(const std::string& text, long long& value);

// Grammar:  or := and {"or" and};  and := not {"and" not};
//           not := "not" not | "(" or ")" | Name ("=" | "!=") Constant
//                  | Name ("<" | "<=" | ">" | ">=") Number
// Constant: a whole number (the value is compared as a number; a value that
// is no number is an error, an empty one equals no number and holds no
// order) or a text in single quotes, compared exactly ('' tests for an
// empty value).
class TReportCondition {
 public:
  TReportCondition() = default;  // no condition: always true
  // Throws EReportSyntaxError.
  static TReportCondition Parse(const std::string& text);

  bool Empty() const { return !root_; }
  const std::string& Text() const { return text_; }
  // Throws EReportDataError.
  bool Evaluate(const TReportLookup& lookup) const;
  // The names it compares, in order, each once.
  std::vector<std::string> Names() const;

  struct TNode;

 private:
  std::shared_ptr<const TNode> root_;
  std::string text_;
};

struct TReportMapEntry {
  std::string value;  // an integer map keeps its number as written, "" for the empty value
  long long number = 0;
  std::string text;
};

// <Map name= type="integer|text" default=>: a value becomes the text of its
// entry; a value without an entry stays as it is, or becomes default.
struct TReportMap {
  std::string name;
  bool integer = false;
  std::vector<TReportMapEntry> entries;
  bool hasDefault = false;
  std::string defaultText;

  // Throws EReportDataError when an integer map gets a value that is no
  // whole number (an empty value is none: it takes the entry value="").
  std::string Apply(const std::string& value) const;
};

// format="date": a date as stored ("yyyy-mm-dd", a time after it dropped)
// becomes "dd.mm.yyyy"; the zero date (30.12.1899) becomes ""; any other
// text stays as it is.
std::string FormatReportDate(const std::string& value);

// ${Name}, ${Name|Map}, ${sum:Name}, ${running:Name}, and the engine's own
// ${Page}, ${Pages} (of the part) and ${JobPage}, ${JobPages} (of the whole
// printed document).
struct TReportPlaceholder {
  enum TKind { pkValue, pkSum, pkRunning, pkPage, pkPages, pkJobPage, pkJobPages };
  TKind kind = pkValue;
  std::string name;  // the value's name (pkValue, pkSum, pkRunning)
  std::string map;   // "" for none
};

// Throws EReportSyntaxError for an unknown function or an empty name.
TReportPlaceholder ParsePlaceholder(const std::string& inner);

// The texts between "${" and "}" in text, in order; an unclosed "${" is text.
std::vector<std::string> PlaceholderTexts(const std::string& text);

// text with every ${…} replaced by lookup(inner text); an unclosed "${" stays.
template <class Lookup>
std::string ExpandPlaceholders(const std::string& text, Lookup&& lookup) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find("${", pos);
    const size_t close = open == std::string::npos ? open : text.find('}', open + 2);
    if (close == std::string::npos) {
      out.append(text, pos, std::string::npos);
      break;
    }
    out.append(text, pos, open - pos);
    out += lookup(text.substr(open + 2, close - open - 2));
    pos = close + 1;
  }
  return out;
}
