// The drawing cut of a world subtree.
#include "engine/render/WorldClip.h"

#include "engine/core/Config.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

BS_REGISTER_COMPONENT(WorldClip);

void WorldClip::Configure(const ConfigFields& fields) {
    fields.Get("top", top);
}

}  // namespace engine
