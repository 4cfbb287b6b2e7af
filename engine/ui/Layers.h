// Layer numbers and their names: "Default" 0, "UI" 5, "TopUI" 8 (UI that blocks aiming) and
// "Reflect" 11 (the surfaces the aim preview bounces on).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
public:
    static constexpr int kDefault = 0;
    static constexpr int kTransparentFX = 1;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kWater = 4;
    static constexpr int kUI = 5;
    static constexpr int kTopUI = 8;
    static constexpr int kReflect = 11;

    /// The layer number of a name, or -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    /// The name of a layer number, or "" for a number without a name.
    static std::string LayerToName(int layer);
    /// Bit mask with the bit of every named layer set (unknown names add nothing).
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
