// ImmediateGui: labels that code asks for every frame (a diagnostics overlay), drawn on top
// of everything at the top left, one under the other, without background.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GuiLabel {
    std::string text;
    Color color;
    int fontSize;  ///< in reference units (1080 wide); scaled to the window when drawn
};

class ImmediateGui {
public:
    /// Queues a label for the current frame. Call it every frame the label should show.
    static void Label(std::string text, Color color, int fontSize);
    static const std::vector<GuiLabel>& Labels();
    /// Forgets the labels; the render module calls it at the start of every frame.
    static void Clear();
};

}  // namespace engine
