// The per-frame label queue of the diagnostics overlay.
#include "engine/render/ImmediateGui.h"

namespace engine {

static std::vector<GuiLabel>& Queue() {
    static std::vector<GuiLabel> labels;
    return labels;
}

void ImmediateGui::Label(std::string text, Color color, int fontSize) {
    Queue().push_back({std::move(text), color, fontSize});
}
const std::vector<GuiLabel>& ImmediateGui::Labels() {
    return Queue();
}
void ImmediateGui::Clear() {
    Queue().clear();
}

}  // namespace engine
