/*
 * Describes a progress snapshot as text by world and node index alone.
 */
#include "app/model/WorldProgressData.h"

namespace Obrin::QELWorld {

std::string WorldProgressData::ToString() const {
    return "WorldProgressData(world " + std::to_string(WorldIndex) + ", node " + std::to_string(NodeIndex) + ")";
}

}  // namespace Obrin::QELWorld
