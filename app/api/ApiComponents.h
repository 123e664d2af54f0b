#pragma once

namespace Obrin::QELWorld {

// Makes the connectivity check, the image cache and the promotions manager known to scenes by
// their class names ("ConnectionManager", "CachedImageManager", "PromoManager").
void RegisterApiComponents();

}  // namespace Obrin::QELWorld
