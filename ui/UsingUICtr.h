// UsingUICtr: the reward display popup. Shows the ball or block skin just won in the daily
// sign-in and offers to put it on and start a run at once.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class UsingUICtr : public QUIPanel {
    BS_COMPONENT(UsingUICtr)
public:
    UsingUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    UsingUICtr(const UsingUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Text> txt_item;       ///< "txtItem": caption of the won item
    engine::Ref<engine::Button> btn_play;     ///< "btnPlay": put it on and play
    engine::Ref<engine::Button> btn_bg;       ///< "imgBg": closes the display
    engine::Ref<engine::Image> img_itemShow;  ///< "imgItemShow": picture of the won item
    int temp = 0;                             ///< sign-in count read on Enter

    static constexpr float kBallPictureSize = 80.0f;

    void Init() override;
    void End() override;
    /// Shows the display with the item of the current sign-in count.
    void Enter() override;
    void Exit() override;

    /// Puts the item on, closes the display and starts a run.
    void OnClickPlay();
    /// Closes the display without putting anything on.
    void OnClickNext();

private:
    /// Picture and caption of the item for `temp`; with `resize` also the picture's size.
    void ShowItem(bool resize);
};
