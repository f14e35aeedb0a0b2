#pragma once
// The vehicle catalogue stores its names enciphered (Blowfish, ECB, as hex).
#include <string>

// The plain text of a stored catalogue name, up to its first zero byte, as
// UTF-8 (the enciphered bytes are Windows-1252). The key's bytes up to its
// first zero byte are the Blowfish key. Throws the cipher library's exception
// (CryptoPP::Exception, a std::exception) when the bytes are no whole blocks
// or the key has a length Blowfish does not take.
std::string DecryptCatalogText(const std::string& hexText, const std::string& key);

// The catalogue key: the registry value CatalogKey under
// "SOFTWARE\Brova Tellmar Solutions\VUDado\VUMO\"; it belongs to the
// installation's catalogue data. Empty when none is set.
std::string GetCatalogKey();
