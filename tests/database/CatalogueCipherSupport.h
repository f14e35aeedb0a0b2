#pragma once
// Catalogue names enciphered as the vehicle catalogue stores them, under a
// test key that a private registry stand-in hands to the look-ups. Tests
// that include this link Crypto++.
#include "Encoding.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <cstdlib>
#include <fstream>
#include <string>

// Windows-1252 bytes, Blowfish ECB with zero padding, hex.
inline std::string EncipherCatalogueName(const std::string& key, const std::string& utf8) {
  CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption encryption;
  encryption.SetKey(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
  std::string hex;
  CryptoPP::StringSource(Utf8ToCp1252(utf8), true,
                         new CryptoPP::StreamTransformationFilter(
                             encryption, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex)),
                             CryptoPP::BlockPaddingSchemeDef::ZEROS_PADDING));
  return hex;
}

// Points VUMO_REGISTRY_DIR at folder with CatalogKey = key; the destructor
// removes the variable again.
class TCatalogueKeyRegistry {
 public:
  TCatalogueKeyRegistry(const std::string& folder, const std::string& key) {
    setenv("VUMO_REGISTRY_DIR", folder.c_str(), 1);
    std::ofstream(folder + "/registry.ini") << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\n"
                                            << "CatalogKey=" << key << "\n";
  }
  ~TCatalogueKeyRegistry() { unsetenv("VUMO_REGISTRY_DIR"); }
  TCatalogueKeyRegistry(const TCatalogueKeyRegistry&) = delete;
  TCatalogueKeyRegistry& operator=(const TCatalogueKeyRegistry&) = delete;
};
