#include "Vumocryptofunctions.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <cstring>

#include "Encoding.h"
#include "Registry.h"
#include "Tvumoconfiguration.h"

std::string DecryptCatalogText(const std::string& hexText, const std::string& key) {
  std::string cipherText;
  CryptoPP::StringSource(hexText, true,
                         new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipherText)));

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

std::string GetCatalogKey() {
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly(kVumoRegistryKey)) return "";
  return registry.ReadString("CatalogKey");
}
