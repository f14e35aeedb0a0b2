/*
 * Turns the enciphered names of the vehicle catalogue into UTF-8 text with a key read from the
 * registry. A caller gets the key from GetCatalogLookupKey and passes it to DecryptCatalogText; an
 * unusable key arrives there as empty text and yields empty names without a second message. Two
 * flags, one for the key and one for damaged names, limit each error box to one per run until
 * ResetCatalogKeyNotice clears both.
 */
#include "Vumocryptofunctions.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <cstring>

#include "Encoding.h"
#include "Registry.h"
#include "Tvumoconfiguration.h"
#include "UserInterface.h"

namespace {

bool catalogKeyNoticeShown = false;

}  // namespace

namespace {

bool damagedNameNoticeShown = false;

std::string Deciphered(const std::string& hexText, const std::string& key) {
  std::string cipherText;
  // With true the source pumps everything inside its constructor, so cipherText is complete after
  // this statement. The source owns the decoder and sink created here and deletes them.
  CryptoPP::StringSource(hexText, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipherText)));

  CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Decryption decryption;
  decryption.SetKey(reinterpret_cast<const CryptoPP::byte*>(key.c_str()), std::strlen(key.c_str()));

  std::string plain;
  CryptoPP::StringSource(
      cipherText, true,
      new CryptoPP::StreamTransformationFilter(decryption, new CryptoPP::StringSink(plain),
                                               CryptoPP::BlockPaddingSchemeDef::ZEROS_PADDING));
  // The last block is filled with zero bytes.
  return Cp1252ToUtf8(std::string_view(plain.c_str()));
}

}  // namespace

std::string DecryptCatalogText(const std::string& hexText, const std::string& key) {
  if (hexText.empty() || key.empty() || key[0] == '\0') return std::string();
  try {
    return Deciphered(hexText, key);
  } catch (const CryptoPP::Exception&) {
    // A stored name that is no whole cipher text: empty, told once a run.
    if (!damagedNameNoticeShown) {
      damagedNameNoticeShown = true;
      MessageDlg("Einträge des Fahrzeugkatalogs sind beschädigt.\nSie werden ohne Namen angezeigt.", mtError,
                 mbOK);
    }
    return std::string();
  }
}

std::string GetCatalogKey() {
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly(kVumoRegistryKey)) return "";
  return registry.ReadString("CatalogKey");
}

std::string GetCatalogLookupKey() {
  const std::string key = GetCatalogKey();
  const size_t length = std::strlen(key.c_str());
  // Measured up to the first zero byte, just as Deciphered measures it, so a key accepted here
  // does not make SetKey throw.
  if (length >= CryptoPP::Blowfish::MIN_KEYLENGTH && length <= CryptoPP::Blowfish::MAX_KEYLENGTH) return key;
  if (!catalogKeyNoticeShown) {
    // Set before the box opens, since lookups that run while it is showing would otherwise open
    // another.
    catalogKeyNoticeShown = true;
    MessageDlg(
        "Der Schlüssel des Fahrzeugkatalogs (CatalogKey) fehlt in der Systemkonfiguration oder ist "
        "ungültig.\nHersteller, Fahrzeugarten und Typen aus dem Fahrzeugkatalog können daher nicht "
        "angezeigt werden.",
        mtError, mbOK);
  }
  return std::string();
}

void ResetCatalogKeyNotice() {
  catalogKeyNoticeShown = false;
  damagedNameNoticeShown = false;
}
