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
};
