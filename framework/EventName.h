// EventName: the names of the event bus, each constant equal to its own name.
#pragma once

struct EventName {
    static constexpr const char* CoinsNumShow = "CoinsNumShow";
    static constexpr const char* ScoreNumShow = "ScoreNumShow";
    static constexpr const char* BeforeDead = "BeforeDead";
    static constexpr const char* UpdateBallCount = "UpdateBallCount";
    static constexpr const char* ShowBuffTime = "ShowBuffTime";  ///< float: the buff type
    static constexpr const char* ShowBreath = "ShowBreath";      ///< float: the buff type
    static constexpr const char* StopDeadBreath = "StopDeadBreath";
    static constexpr const char* UpdateCoinShow = "UpdateCoinShow";
    static constexpr const char* Reborn = "Reborn";
    static constexpr const char* ShowBtnState = "ShowBtnState";
    static constexpr const char* ShowDoubleBtnState = "ShowDoubleBtnState";
    static constexpr const char* GetCoinShow = "GetCoinShow";  ///< reserved, raised by nobody
    static constexpr const char* UpdateSkinBtnShow = "UpdateSkinBtnShow";
    // Raised by the game controller, which lies below the screens and opens none itself.
    static constexpr const char* OfferRevive = "OfferRevive";  ///< a failed run's revive offer
    static constexpr const char* AskQuit = "AskQuit";          ///< the back key: the quit popup
    static constexpr const char* ShowStopBg = "ShowStopBg";    ///< a revived run's tap-to-go-on
    /// Raised by the in-game display each time it is entered: the launcher re-arms.
    static constexpr const char* InGameEntered = "InGameEntered";
};
