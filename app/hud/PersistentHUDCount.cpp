#include "app/hud/PersistentHUDCount.h"

namespace Obrin::QELWorld {

std::string FormatTokenCount(int64_t pCount) {
    // Magnitude as unsigned, so that the smallest int64 has a text too.
    uint64_t magnitude = pCount < 0 ? 0 - static_cast<uint64_t>(pCount) : static_cast<uint64_t>(pCount);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (pCount < 0) out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace Obrin::QELWorld
