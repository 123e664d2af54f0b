#pragma once
// Preference keys that stand for a member use a hash of the member's e-mail hash, so that the
// preference file holds no credential.
#include <string>
#include <string_view>

namespace Obrin::QELWorld {

// SHA-256 of the text as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view pText);

}  // namespace Obrin::QELWorld
