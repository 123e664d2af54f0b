/*
 * Hashes a text with libsodium's SHA-256 and spells the digest out as hexadecimal text.
 */
#include "app/api/KeyHash.h"

#include <sodium.h>

namespace Obrin::QELWorld {

std::string Sha256Hex(std::string_view pText) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(pText.data()), pText.size());
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(sizeof digest * 2);
    for (unsigned char byte : digest) {
        // The high four bits go first: byte 0x3f gives '3', then 'f'.
        out.push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 15]);
    }
    return out;
}

}  // namespace Obrin::QELWorld
