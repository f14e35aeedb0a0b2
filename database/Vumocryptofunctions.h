#pragma once
// The vehicle catalogue stores its names enciphered (Blowfish, ECB, as hex).
#include <string>

// The plain text of a stored catalogue name, up to its first zero byte, as
// UTF-8 (the enciphered bytes are Windows-1252). The key's bytes up to its
// first zero byte are the Blowfish key. An empty text, or an empty key, gives
// empty text. Bytes that are no whole blocks, or a key of a length Blowfish
// does not take, give empty text too, and the first such name of the run
// tells the user in one German error box.
std::string DecryptCatalogText(const std::string& hexText, const std::string& key);

// The catalogue key: the registry value CatalogKey under
// "SOFTWARE\Brova Tellmar Solutions\VUDado\VUMO\"; it belongs to the
// installation's catalogue data. Empty when none is set.
std::string GetCatalogKey();

// The key the catalogue lookups decipher with. Without a usable key (none
// set, or one of a length Blowfish refuses) it is empty, so the names come
// out empty, and the first such call of the run tells the user in one German
// error box.
std::string GetCatalogLookupKey();

// Forgets that the missing key or a damaged name was told, as a new run does.
void ResetCatalogKeyNotice();
