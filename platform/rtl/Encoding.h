#pragma once
// The one codec between the program's UTF-8 text and the Windows-1252 bytes
// of the database, the shared files and the log.
#include <string>
#include <string_view>

// Unicode code point of one Windows-1252 byte. The five bytes Windows-1252
// leaves undefined map to the C1 controls of the same value, as Windows does,
// so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);

// Windows-1252 byte of a code point, or -1 when the code page cannot hold it.
int UnicodeToCp1252(char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view bytes);

// Characters Windows-1252 cannot hold, and broken UTF-8, become "?".
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-8 <-> UTF-16; broken input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Decodes one code point at pos and advances pos; false on broken UTF-8
// (pos then moves past one byte).
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
