#pragma once
// The emission key lists that tell the Euro class and car or truck apart. An
// entry with '?' is a pattern in which each '?' stands for any one character;
// keys and entries compare upper-cased (ASCII letters fold), untrimmed, by
// characters.
#include <set>

#include "Qvstring.h"

using qvt::QVStringA;

class ESNList {
 public:
  // Arrays of entries ended by a null pointer; the first is added first.
  explicit ESNList(const char* const* entries);
  ESNList(const char* const* first, const char* const* second);

  void AddEntries(const char* const* entries);
  // An exact key, or a pattern of the key's length that matches it.
  bool Contains(const QVStringA& key) const;
  // The same for a key already upper-cased by UpperCased.
  bool ContainsUpperCased(const QVStringA& upper) const;
  // The key as the lists compare it: ASCII letters upper-cased.
  static QVStringA UpperCased(const QVStringA& key);

  // The first character position at or after start where the pattern matches
  // the key, or npos; '?' matches any one character, '*' the rest of the
  // pattern found again at or after that point.
  static QVStringA::size_type FindPattern(const QVStringA& key, const QVStringA& pattern,
                                          QVStringA::size_type start);

  std::set<QVStringA> exactKeys;
  std::set<QVStringA> patterns;
};

// Built on first use, read only.
const ESNList& ESNListPKWEu4();
const ESNList& ESNListLKWEu4();
const ESNList& ESNListPKWEu5();
const ESNList& ESNListLKWEu5();
const ESNList& ESNListPKWEu6();
const ESNList& ESNListLKWEu6();
