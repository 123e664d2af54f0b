#pragma once
// Counts as the header and its dropdown show them: whole numbers with thousands separators
// ("56,789", "-1,234").
#include <cstdint>
#include <string>

namespace Obrin::QELWorld {

std::string FormatTokenCount(int64_t pCount);

}  // namespace Obrin::QELWorld
