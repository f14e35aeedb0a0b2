/*
 * Tests the byte string, its wide counterpart and the free path and conversion functions, largely
 * through tables of inputs and expected results. Lengths and positions count bytes of UTF-8, so an
 * umlaut takes two. Short and long texts are both used, since short ones are kept in an inline
 * buffer. Searches and comparisons have their own rules for order, letter case and limits, and the
 * tables pin these down.
 */
#include "Qvstring.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "Qvexception.h"

using qvt::QVStringA;
using qvt::QVStringW;
constexpr auto npos = QVStringA::npos;

namespace {

// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(QVString, OrdersByLengthFirstThenUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"z", "aa", -1},                                                 // shorter first, whatever the letters
      {"ab", "ac", -1},        {"ac", "ab", 1}, {"\x7F", "\x80", -1},  // bytes compare unsigned
      {"Prüfer", "Prüfer", 0}, {"", "a", -1},
  };
  for (const auto& c : cases) {
    const QVStringA a(c.a), b(c.b);
    EXPECT_EQ(Sign(a.Compare(b)), c.expected) << c.a << " vs " << c.b;
    // Operator < and == are checked against the same expected value, so they cannot drift apart
    // from Compare.
    EXPECT_EQ(a < b, c.expected < 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a == b, c.expected == 0) << c.a << " vs " << c.b;
  }
}

TEST(QVString, OrderedMapUsesLengthFirst) {
  // "bb" comes before "ccc" by length, and "ab" before "bb" by its bytes.
  std::map<QVStringA, int> m{{"bb", 1}, {"a", 2}, {"ccc", 3}, {"ab", 4}};
  std::string order;
  for (const auto& [key, value] : m) order += key.StdStr() + ",";
  EXPECT_EQ(order, "a,ab,bb,ccc,");
}

TEST(QVString, EqualTextsCompareEqualWhateverTheirSize) {
  const QVStringA longText("a text that is longer than the inline buffer");
  QVStringA built;
  // Grown one byte at a time, this string passes from the inline buffer to a larger one. How it
  // got there must not influence the comparison.
  for (char c : longText.StdStr()) built.Append(&c, 1);
  EXPECT_TRUE(built == longText);
  EXPECT_EQ(built.Compare(longText), 0);
}

TEST(QVString, ConstructionFromNullAndCounts) {
  // The cast selects the const char* constructor; null gives an empty string.
  EXPECT_TRUE(QVStringA(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(QVStringA("").IsEmpty());
  EXPECT_EQ(QVStringA("abcdef", 3).StdStr(), "abc");
  EXPECT_EQ(QVStringA("abc").Length(), 3u);
  // M, r and z take one byte each and ä takes two.
  EXPECT_EQ(QVStringA("März").Length(), 5u);  // bytes of UTF-8
}

TEST(QVString, CopiesAreIndependent) {
  // One text fits the inline buffer and one does not. A copy that shared storage with its source
  // would show up in the second.
  for (const char* text : {"short", "a text longer than sixteen characters"}) {
    QVStringA original(text);
    QVStringA copy(original);
    copy.Append("!");
    copy[0] = 'X';
    EXPECT_EQ(original.StdStr(), text);
    QVStringA assigned;
    assigned = original;
    assigned.Clear();
    EXPECT_EQ(original.StdStr(), text);
    EXPECT_TRUE(assigned.IsEmpty());
  }
}

TEST(QVString, EmptyIsOneSharedObject) {
  // Each thread writes its own slot, and the slots are read only after both joins.
  const QVStringA* seen[2] = {};
  std::thread t1([&] { seen[0] = &QVStringA::Empty(); });
  std::thread t2([&] { seen[1] = &QVStringA::Empty(); });
  t1.join();
  t2.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &QVStringA::Empty());
  EXPECT_TRUE(QVStringA::Empty().IsEmpty());
}

TEST(QVString, RangeErrors) {
  QVStringA s("abc");
  const QVStringA other("xyz");
  auto expectRangeError = [&](const char* name, auto op) {
    try {
      op();
      ADD_FAILURE() << name << " did not throw";
    } catch (const qvt::QVERangeError& e) {
      EXPECT_STREQ(e.what(), "invalid string position") << name;
    }
    // A refused operation must leave the text as it was, not half changed.
    EXPECT_EQ(s.StdStr(), "abc") << name << " changed the string";
  };
  // Start 4 lies beyond the three characters of other.
  expectRangeError("append beyond other", [&] { s.Append(other, 4, 1); });
  // 3 + (npos - 3) is npos, which is not allowed as a length. The check has to come before
  // copying, as the count is far larger than the literal.
  expectRangeError("append reaching npos", [&] { s.Append("x", npos - s.Length()); });
  expectRangeError("insert reaching npos", [&] { s.Insert(0, "x", npos - 1); });
  expectRangeError("reserve npos", [&] { s.Reserve(npos); });
  expectRangeError("resize npos", [&] { s.Resize(npos); });
  expectRangeError("throw", [&] { s.ThrowRangeError(); });
}

TEST(QVString, ErrorsAreCaughtAsQVException) {
  try {
    QVStringA().ThrowRangeError();
  } catch (const qvt::QVException& e) {
    // Caught through the base class, so callers need to handle only QVException.
    EXPECT_STREQ(e.what(), "invalid string position");
  }
  try {
    QVStringA().ThrowConvertError();
  } catch (const qvt::QVException& e) {
    EXPECT_STREQ(e.what(), "invalid argument in string");
    // The dynamic type survives the catch by reference and still tells the kinds of error apart.
    EXPECT_NE(dynamic_cast<const qvt::QVEConvertError*>(&e), nullptr);
  }
}

TEST(QVString, AppendAndInsert) {
  QVStringA s("Prüf");
  // From position 3 only "icht" is left of "bericht".
  s.Append(QVStringA("bericht"), 3, npos);  // count cut to what is there
  EXPECT_EQ(s.StdStr(), "Prüficht");
  // The source lies in the string being changed, so growing it must not lose the bytes still to be
  // copied.
  s.Append(s, 0, 2);  // a part of itself
  EXPECT_EQ(s.StdStr(), "PrüfichtPr");
  // 100 is cut to the current length of 11 bytes, so the dash goes to the end.
  s.Insert(100, "-", 1);  // position cut to the length
  s.Insert(0, "[", 1);
  EXPECT_EQ(s.StdStr(), "[PrüfichtPr-");
  s.Append("", 0);
  s.Append(static_cast<const char*>(nullptr));
  // 5 for "Prüf", 4 for "icht", 2 for "Pr" and one for each bracket and dash. Empty and null text
  // add nothing.
  EXPECT_EQ(s.Length(), 13u);
}

TEST(QVString, ReserveAndResize) {
  QVStringA s("ab");
  s.Reserve(100);
  EXPECT_GT(s.Capacity(), 100u);
  EXPECT_EQ(s.StdStr(), "ab");
  s.Resize(1);
  EXPECT_EQ(s.StdStr(), "a");
  s.Resize(3);
  // The content of the two new characters is not fixed here, only the length and the terminator
  // behind them.
  EXPECT_EQ(s.Length(), 3u);
  EXPECT_EQ(s.CStr()[3], '\0');
}

TEST(QVString, ConcatenationFamily) {
  // Named strings, temporaries and plain literals are combined on both sides below, because each
  // pairing may pick another overload.
  const QVStringA left("AU-"), right("Plakette");
  EXPECT_EQ((left + right).StdStr(), "AU-Plakette");
  EXPECT_EQ(("AU-" + right).StdStr(), "AU-Plakette");
  EXPECT_EQ((left + "Plakette").StdStr(), "AU-Plakette");
  EXPECT_EQ((left + QVStringA("Plakette")).StdStr(), "AU-Plakette");
  EXPECT_EQ(("AU-" + QVStringA("Plakette")).StdStr(), "AU-Plakette");
  EXPECT_EQ((QVStringA("AU-") + right).StdStr(), "AU-Plakette");
  EXPECT_EQ((QVStringA("AU-") + "Plakette").StdStr(), "AU-Plakette");
  EXPECT_EQ((QVStringA("AU-") + static_cast<const char*>(nullptr)).StdStr(), "AU-");
  // 3 + 21 = 24 characters, so the result outgrows the short text it starts with.
  EXPECT_EQ((QVStringA("abc") + QVStringA("a string of twenty ch")).StdStr(), "abca string of twenty ch");
  // The operands must be unchanged after all these additions.
  EXPECT_EQ(left.StdStr(), "AU-");
  EXPECT_EQ(right.StdStr(), "Plakette");
}

TEST(QVString, Find) {
  struct Case {
    const char* text;
    const char* sought;
    QVStringA::size_type pos;
    QVStringA::size_type expected;
  };
  // Results are positions in the whole text, not distances from the start: "a" sought in "aXa"
  // from 1 gives 2.
  const Case cases[] = {
      {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abcabc", "bcd", 4, npos},  // longer than the rest
      {"abc", "", 2, 2},                                                           // count 0 gives pos
      {"abc", "a", 4, npos},                                                       // pos beyond the length
      {"abc", "", 3, 3},      {"aXa", "a", 1, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVStringA(c.text).find(c.sought, std::strlen(c.sought), c.pos), c.expected)
        << c.text << " / " << c.sought << " from " << c.pos;
}

TEST(QVString, FindIgnoringCase) {
  struct Case {
    const char* text;
    const char* sought;
    QVStringA::size_type plain, noCase, locale;
  };
  // find_nocase folds only ASCII letters, find_nocase_locale umlauts as well. The 6 for "Maße
  // MÄRZ" is a byte position: M, a, two for ß, e and the blank.
  const Case cases[] = {
      {"xaBy", "AB", npos, 1, 1},           {"Größe", "GRÖSSE", npos, npos, npos},  // ß does not expand
      {"Maße MÄRZ", "märz", npos, npos, 6},  // umlauts fold by the locale only
      {"über", "ÜBER", npos, npos, 0},      {"Ölwechsel", "öl", npos, npos, 0},    {"abc", "ABC", npos, 0, 0},
  };
  for (const auto& c : cases) {
    const QVStringA s(c.text);
    const auto n = static_cast<QVStringA::size_type>(std::strlen(c.sought));
    EXPECT_EQ(s.find(c.sought, n), c.plain) << c.text;
    EXPECT_EQ(s.find_nocase(c.sought, n), c.noCase) << c.text;
    EXPECT_EQ(s.find_nocase_locale(c.sought, n), c.locale) << c.text;
  }
}

TEST(QVString, ReverseFind) {
  struct Case {
    const char* text;
    const char* sought;
    QVStringA::size_type pos;
    QVStringA::size_type expected;
  };
  // Here pos limits where the match ends, while in std::string::rfind it limits where the match
  // begins. In "a.b.c" the dot at 3 ends at 4, so pos 4 finds it and pos 3 falls back to the dot
  // at 1.
  const Case cases[] = {
      {"a.b.c", ".", npos, 3},   {"a.b.c", ".", 4, 3},  // that occurrence ends at 4
      {"a.b.c", ".", 3, 1},      {"a.b.c", ".", 1, npos}, {"a.b.c", ".", 0, npos},  // pos below the count
      {"a.b.c", "", 2, 2},       {"a.b.c", "", npos, 5},  {"abab", "ab", npos, 2},
      {"abab", "ab", 5, 2},       // never compares past the end
      {"abab", "ab", 100, npos},  // a start beyond the length
      {"ab", "abc", npos, npos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVStringA(c.text).rfind(c.sought, std::strlen(c.sought), c.pos), c.expected)
        << c.text << " / " << c.sought << " up to " << c.pos;
}

TEST(QVString, Replace) {
  using namespace qvt;
  struct Case {
    const char* name;
    const char* text;
    const char* sought;
    const char* by;
    unsigned flags;
    QVStringA::size_type start;
    const char* expected;
  };
  // The search goes on behind each replacement: "aaaa" has hits at 0 and 2 and becomes "aa", which
  // is not searched again. With start 1 the hit at 0 is missed and the one at 2 replaced. When
  // both case flags are given, the locale one applies. An empty sought text changes nothing.
  const Case cases[] = {
      {"all", "abab", "ab", "x", 0, 0, "xx"},
      {"once", "abab", "ab", "x", ReplaceOnce, 0, "xab"},
      {"from start 1", "abab", "ab", "x", 0, 1, "abx"},
      {"no overlap, no rescan", "aaaa", "aa", "a", 0, 0, "aa"},
      {"grows", "a-b-c", "-", "--", 0, 0, "a--b--c"},
      {"removes", "AB-12-3", "-", "", 0, 0, "AB123"},
      {"to empty", "--", "-", "", 0, 0, ""},
      {"none found", "abc", "x", "y", 0, 0, "abc"},
      {"start beyond", "abc", "a", "y", 0, 9, "abc"},
      {"ignore case", "xaBy", "AB", "-", ReplaceIgnoreCase, 0, "x-y"},
      {"ignore case is ascii", "März", "ÄR", "-", ReplaceIgnoreCase, 0, "März"},
      {"locale case", "März MÄRZ", "märz", "Mai", ReplaceIgnoreCaseLocale, 0, "Mai Mai"},
      {"locale wins", "Öl öl", "ÖL", "x", ReplaceIgnoreCase | ReplaceIgnoreCaseLocale, 0, "x x"},
      {"locale once", "Öl öl", "ÖL", "x", ReplaceIgnoreCaseLocale | ReplaceOnce, 0, "x öl"},
      {"empty sought", "abc", "", "x", 0, 0, "abc"},
  };
  for (const auto& c : cases) {
    QVStringA s(c.text);
    s.Replace(c.sought, std::strlen(c.sought), c.by, std::strlen(c.by), c.flags, c.start);
    EXPECT_EQ(s.StdStr(), c.expected) << c.name;
  }
  QVStringA empty;
  EXPECT_TRUE(empty.Replace("a", 1, "b", 1).IsEmpty());
}

TEST(QVString, TrimRightAndLeft) {
  struct Case {
    const char* text;
    const char* set;
    const char* right;
    const char* left;
  };
  // Without a set, blanks, tabs, line ends and other control characters below 32 are trimmed. A
  // given set is added to these and does not replace them: with ".;" the blank between the two
  // pairs in ".; .;abc" goes as well.
  const Case cases[] = {
      {"abc \t\r\n", nullptr, "abc", "abc \t\r\n"},
      {" \t\x01"
       "abc ",
       nullptr,
       " \t\x01"
       "abc",
       "abc "},
      {"abc.;", nullptr, "abc.;", "abc.;"},
      {".; .;abc.; .;", ".;", ".; .;abc", "abc.; .;"},
      {"a b ", nullptr, "a b", "a b "},
      {"   ", nullptr, "", ""},
      {"\xC2\xA0x\xC2\xA0", nullptr, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // bytes above 127 stay
      {"Maß\xC3\x9F", nullptr, "Maß\xC3\x9F", "Maß\xC3\x9F"},
      {"\x7F x \x7F", nullptr, "\x7F x \x7F", "\x7F x \x7F"},  // DEL stays
      {"", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // A null set goes with length 0, since strlen must not be called on null.
    const unsigned setLength = c.set ? std::strlen(c.set) : 0;
    QVStringA right(c.text), left(c.text);
    EXPECT_EQ(right.TrimRight(c.set, setLength).StdStr(), c.right) << '"' << c.text << '"';
    EXPECT_EQ(left.TrimLeft(c.set, setLength).StdStr(), c.left) << '"' << c.text << '"';
  }
  // The count keeps the leading NUL in the std::string; without it the text would end at once.
  std::string withNul("\0 a", 3);
  EXPECT_EQ(QVStringA(withNul).TrimLeft().Length(), 3u);  // NUL stops the trim
}

TEST(QVString, PrintfStyleFormat) {
  QVStringA s;
  s.Format("%s-%05d-%s", "Prüfbericht", 42, "012345678901234567890");
  // 12 bytes for "Prüfbericht", 5 for the number, 21 for the digits and 2 dashes.
  EXPECT_EQ(s.Length(), 40u);
  EXPECT_GT(s.Capacity(), 40u);
  EXPECT_EQ(s.StdStr(), "Prüfbericht-00042-012345678901234567890");
  s.Format("%u", 7u);  // replaces, does not append
  EXPECT_EQ(s.StdStr(), "7");
  QVStringA big;
  // A result of 299 blanks and a 1, much longer than the empty string's buffer, so Format has to
  // make room first.
  big.Format("%300d", 1);
  EXPECT_EQ(big.Length(), 300u);
  EXPECT_EQ(big[299], '1');
}

TEST(QVString, PathFunctions) {
  struct Case {
    const char* path;
    const char* filePath;
    const char* name;
    const char* nameNoExt;
    const char* ext;
  };
  // Both slash kinds separate folders. ExtractFileExt looks for the last dot in the whole path,
  // whereas the name without extension is cut within the file name only, so "/opt/dir.x/file"
  // gives ".x/file" but "file".
  const Case cases[] = {
      {"/opt/vumo/vumo.log", "/opt/vumo/", "vumo.log", "vumo", ".log"},
      {"/opt/dir.x/file", "/opt/dir.x/", "file", "file",
       ".x/file"},  // a dot in a folder counts for the extension
      {"D:\\dir\\name.txt", "D:\\dir\\", "name.txt", "name", ".txt"},
      {"file.txt", "", "file.txt", "file", ".txt"},
      {"/opt/dir/", "/opt/dir/", "", "", ""},
      {"archive.tar.gz", "", "archive.tar.gz", "archive.tar", ".gz"},
  };
  for (const auto& c : cases) {
    const QVStringA path(c.path);
    EXPECT_EQ(qvt::ExtractFilePath(path).StdStr(), c.filePath) << c.path;
    EXPECT_EQ(qvt::ExtractFileName(path, true).StdStr(), c.name) << c.path;
    EXPECT_EQ(qvt::ExtractFileName(path, false).StdStr(), c.nameNoExt) << c.path;
    EXPECT_EQ(qvt::ExtractFileExt(path).StdStr(), c.ext) << c.path;
  }
}

TEST(QVString, ChangeExtensionAndTrailingSeparator) {
  EXPECT_EQ(qvt::ChangeFileExt("log.txt", ".QVLog").StdStr(), "log.QVLog");
  // With no extension to replace, the new one is appended.
  EXPECT_EQ(qvt::ChangeFileExt("log", ".QVLog").StdStr(), "log.QVLog");
  EXPECT_EQ(qvt::IncludeTrailingBackslash("/opt/vumo").StdStr(), "/opt/vumo/");
  EXPECT_EQ(qvt::IncludeTrailingBackslash("/opt/vumo/").StdStr(), "/opt/vumo/");
  EXPECT_EQ(qvt::IncludeTrailingBackslash("D:\\dir\\").StdStr(), "D:\\dir\\");
  // An empty path stays empty; adding a separator would turn it into the root folder.
  EXPECT_EQ(qvt::IncludeTrailingBackslash("").StdStr(), "");
  EXPECT_EQ(qvt::IncludeTrailingChar("a;b", ';').StdStr(), "a;b;");
  EXPECT_EQ(qvt::IncludeTrailingChar("a;", ';').StdStr(), "a;");
  // The set comes first, then the text: the semicolon at 3 lies behind the dot at 1.
  EXPECT_EQ(qvt::FindLastOf(".;", "a.b;c"), 3u);
  EXPECT_EQ(qvt::FindLastOf(".;", "abc"), npos);
}

TEST(QVString, Conversions) {
  const QVStringA maerz("März");
  EXPECT_EQ(qvt::ToUnicodeString(maerz), u"März");
  EXPECT_EQ(qvt::ToAnsiString(maerz), "März");

  const QVStringW wide(u"März €");
  QVStringA out("old");
  EXPECT_TRUE(qvt::WideToMultiByte(wide, qvt::CodePageAnsi, out));
  // In Windows-1252 ä is the single byte E4 and the euro sign is 80.
  EXPECT_EQ(out.StdStr(), "M\xE4rz \x80");
  EXPECT_TRUE(qvt::ToUTF8(wide, out));
  EXPECT_EQ(out.StdStr(), "März €");
  EXPECT_EQ(qvt::UTF8Encode(wide).StdStr(), "März €");

  // The old text is put in before the call so that it shows whether the output is really cleared,
  // on success as well as on failure.
  out = "old";
  EXPECT_TRUE(qvt::ToUTF8(QVStringW(), out));
  EXPECT_TRUE(out.IsEmpty());
  out = "old";
  EXPECT_FALSE(qvt::WideToMultiByte(wide, 437, out));  // a code page this platform does not have
  EXPECT_TRUE(out.IsEmpty());
}

TEST(QVString, WideComparePart) {
  struct Case {
    const char16_t* self;
    const char16_t* other;
    QVStringW::size_type n, pos;
    int exact, noCase;
  };
  // n units of this string from pos are compared with the beginning of the other: "Prüfer" from 1
  // for 3 is "rüf". In the exact comparison "R" sorts before "r", hence -1 for "PRÜFER".
  const Case cases[] = {
      {u"Prüfer", u"rüf", 3, 1, 0, 0},
      {u"PRÜFER", u"rüf", 3, 1, -1, 0},
      {u"abc", u"abcd", 4, 0, -1, -1},  // this side is shorter
      {u"abd", u"abc", 3, 0, 1, 1},
  };
  for (const auto& c : cases) {
    const QVStringW self(c.self), other(c.other);
    EXPECT_EQ(Sign(self.Compare(other, c.n, c.pos)), c.exact);
    EXPECT_EQ(Sign(self.CompareNoCase(other, c.n, c.pos)), c.noCase);
  }
  // Position 3 lies beyond the two characters, which is an error and not an empty comparison.
  EXPECT_THROW(QVStringW(u"ab").Compare(QVStringW(u"a"), 1, 3), qvt::QVERangeError);
}
