/*
 * Decides whether an emission key belongs to one of six fixed lists, for cars and trucks of Euro 4
 * to 6. AddEntries upper-cases the entries and files them in two sets, one for exact keys and one
 * for patterns. A lookup upper-cases the key, tries the exact set and then walks the patterns.
 * FindPattern offers a more general search with '*', built on the mutually recursive Find and
 * MatchesAt.
 */
#include "Esnlist.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Encoding.h"

namespace {

QVStringA UpperAscii(const QVStringA& text) {
  QVStringA upper(text);
  for (QVStringA::size_type i = 0; i < upper.Length(); ++i)
    upper[i] = qvt::QVStringTraitsBasic<char>::ToUpper(upper[i]);
  return upper;
}

// Decodes UTF-8 into code points so that '?' stands for a character and not for a byte: "Ä" takes
// two bytes but gives one element. Undecodable input becomes U+FFFD. The loop advances only
// through DecodeUtf8, which therefore has to move pos even when it fails.
std::u32string Characters(const QVStringA& text) {
  std::u32string characters;
  const std::string_view bytes = text.View();
  char32_t c = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    if (!DecodeUtf8(bytes, pos, c)) c = U'\uFFFD';
    characters.push_back(c);
  }
  return characters;
}

// Declared ahead because Find and MatchesAt call each other.
bool MatchesAt(std::u32string_view key, size_t at, std::u32string_view pattern);

// The end position is tried as well, so an empty pattern matches there; a start beyond the end
// gives npos.
size_t Find(std::u32string_view key, std::u32string_view pattern, size_t start) {
  for (size_t at = start; at <= key.size(); ++at)
    if (MatchesAt(key, at, pattern)) return at;
  return std::u32string_view::npos;
}

bool MatchesAt(std::u32string_view key, size_t at, std::u32string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i, ++at) {
    // The rest of the pattern may match at this point or anywhere later. For key "ABCD" and
    // pattern "A*D", 'A' matches at 0, then "D" is sought from 1 and found at 3. A trailing '*'
    // leaves an empty rest, which matches at once.
    if (pattern[i] == U'*') return Find(key, pattern.substr(i + 1), at) != std::u32string_view::npos;
    // The bounds test comes first, so key[at] is not read past the end; '?' also needs a character
    // to stand for.
    if (at >= key.size() || (pattern[i] != U'?' && pattern[i] != key[at])) return false;
  }
  return true;
}

// AddEntries walks each array until the null pointer, so that must stay last when entries are
// added.
const char* const PKWEu4First[] = {
    "0400", "0401", "0402", "0403", "0404", "0405", "0406", "0407", "0408", "0409", "0410", "0411",
    "0412", "0413", "0414", "0415", "0416", "0417", "0418", "0419", "0420", "0421", "0422", "0423",
    "0424", "0425", "0426", "0427", "0428", "0429", "0430", "0431", "0432", "0433", "0434", "0435",
    "0436", "0437", "0438", "0439", "0440", "0441", "0442", "0443", "0444", "0445", "0446", "0471",
    "0472", "0473", "0474", "0475", "0477", "0488", "0498", "9991", "9992", nullptr};
const char* const PKWEu4Second[] = {"0447", "0448", "0449", "0450", "0451", "0452", "0453", "0454", "0455",
                                    "0456", "0457", "0458", "0459", "0460", "0461", "0462", "0463", "0464",
                                    "0465", "0466", "0467", "0468", "0469", "0470", nullptr};
const char* const LKWEu4First[] = {"0600", "0601", "0602", "0610", "0611", "0612", "0620", "0621", "0622",
                                   "0630", "0631", "0632", "0633", "0634", "0640", "0641", "0642", "0643",
                                   "0644", "0645", "0650", "0651", "0652", "0653", "0654", "0655", "0660",
                                   "0661", "0670", "0671", "0688", "0698", nullptr};
const char* const LKWEu4Second[] = {"0635", "0680", "0681", nullptr};
const char* const PKWEu5[] = {"35??", nullptr};
// The digit 0 and the letter O are different characters to the comparison, so each spelling to be
// accepted needs an entry of its own.
const char* const LKWEu5[] = {"0683", "0684", "0690", "0691", "O683", "O684",
                              "O690", "069O", "O69O", "O691", nullptr};
const char* const PKWEu6[] = {"30ZX", "30ZY", "30ZZ", "3OZX", "3OZY", "3OZZ", "30AX", "30AY",
                              "30AZ", "3OAX", "3OAY", "3OAZ", "36??", "37??", "38??", nullptr};
const char* const LKWEu6[] = {"66??", "67??", "68??", nullptr};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// The pattern matches the whole key, character for character. The lists'
// patterns are ASCII and hold no '*', so an ASCII key compares bytes.
bool WholeKeyMatches(const QVStringA& key, const QVStringA& pattern) {
  const std::string_view bytes = key.View();
  const std::string_view wildcards = pattern.View();
  if (IsAscii(bytes) && IsAscii(wildcards) && wildcards.find('*') == std::string_view::npos) {
    if (wildcards.size() != bytes.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (wildcards[i] != '?' && wildcards[i] != bytes[i]) return false;
    return true;
  }
  const std::u32string characters = Characters(key);
  const std::u32string wildcardCharacters = Characters(pattern);
  // The lengths must agree even when the pattern holds '*', which counts as one character: "A*"
  // matches "AB" but not "ABC".
  return wildcardCharacters.size() == characters.size() && Find(characters, wildcardCharacters, 0) == 0;
}

}  // namespace

ESNList::ESNList(const char* const* entries) { AddEntries(entries); }

ESNList::ESNList(const char* const* first, const char* const* second) {
  AddEntries(first);
  AddEntries(second);
}

// May be called repeatedly; entries accumulate, and a repeated one changes nothing because both
// are sets.
void ESNList::AddEntries(const char* const* entries) {
  for (; *entries; ++entries) {
    QVStringA entry = UpperAscii(*entries);
    if (entry.rfind("?", 1) != QVStringA::npos)
      patterns.insert(std::move(entry));
    else
      exactKeys.insert(std::move(entry));
  }
}

bool ESNList::Contains(const QVStringA& key) const { return ContainsUpperCased(UpperAscii(key)); }

QVStringA ESNList::UpperCased(const QVStringA& key) { return UpperAscii(key); }

// Stored entries are upper-cased, so a key that still has lower-case letters misses entries that
// hold letters. The set lookup comes first because the patterns have to be tried one by one.
bool ESNList::ContainsUpperCased(const QVStringA& upper) const {
  if (exactKeys.count(upper)) return true;
  for (const QVStringA& pattern : patterns)
    if (WholeKeyMatches(upper, pattern)) return true;
  return false;
}

QVStringA::size_type ESNList::FindPattern(const QVStringA& key, const QVStringA& pattern,
                                          QVStringA::size_type start) {
  // Both start and the result count characters, not bytes: "B" in "ÄB" is found at 1, although it
  // is the third byte.
  const size_t at = Find(Characters(key), Characters(pattern), start);
  return at == std::u32string_view::npos ? QVStringA::npos : static_cast<QVStringA::size_type>(at);
}

const ESNList& ESNListPKWEu4() {
  // Both arrays end up in one list. The static is initialised once, even if several threads make
  // the first call together.
  static const ESNList list(PKWEu4First, PKWEu4Second);
  return list;
}

const ESNList& ESNListLKWEu4() {
  static const ESNList list(LKWEu4First, LKWEu4Second);
  return list;
}

const ESNList& ESNListPKWEu5() {
  static const ESNList list(PKWEu5);
  return list;
}

const ESNList& ESNListLKWEu5() {
  static const ESNList list(LKWEu5);
  return list;
}

const ESNList& ESNListPKWEu6() {
  static const ESNList list(PKWEu6);
  return list;
}

const ESNList& ESNListLKWEu6() {
  // Lives until the program ends, so callers may keep the reference.
  static const ESNList list(LKWEu6);
  return list;
}
