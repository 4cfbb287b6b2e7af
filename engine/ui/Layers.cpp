// The table of named layers.
#include "engine/ui/Layers.h"

namespace engine {

namespace {
// Keeps the layer names and numbers in one table, which both lookups scan from the top; GetMask
// builds on the name lookup. Names must match exactly, including case.
struct NamedLayer {
    const char* name;
    int layer;
};
constexpr NamedLayer kLayers[] = {
    {"Default", LayerNames::kDefault},
    {"TransparentFX", LayerNames::kTransparentFX},
    {"Ignore Raycast", LayerNames::kIgnoreRaycast},
    {"Water", LayerNames::kWater},
    {"UI", LayerNames::kUI},
    {"TopUI", LayerNames::kTopUI},
    {"Reflect", LayerNames::kReflect},
};
}  // namespace

int LayerNames::NameToLayer(std::string_view name) {
    for (const auto& l : kLayers)
        if (name == l.name) return l.layer;
    return -1;
}

std::string LayerNames::LayerToName(int layer) {
    for (const auto& l : kLayers)
        if (layer == l.layer) return l.name;
    return {};
}

uint32_t LayerNames::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        // The test also keeps -1 out of the shift, which would be undefined. "UI" and "TopUI" give
        // 32 | 256 = 288.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace engine
