// SaveKeys: every key the game keeps in the preference store, with its type and the value
// a read gives when the key is absent. The strings are stored as they stand (some are
// Chinese); changing one loses the players' saved value.
#pragma once

#include <string>

namespace SaveKeys {

/// int, absent on a first launch. Only its presence is tested; the stored value is 0.
inline constexpr const char* FirstOpenGame = "第一次打开游戏";
/// int, default 0: the star balance, GameMain.star.
inline constexpr const char* PlayerStar = "playerStar";
/// int, default 0 (0 or below reads as level 1): ball count upgrade level.
inline constexpr const char* BallCountLevel = "ballCountLevel";
/// int, default 0 (0 or below reads as level 1): firepower upgrade level.
inline constexpr const char* FirepowerLevel = "firepowerLevel";
/// int, default 0 (0 or below reads as level 1): ball speed upgrade level.
inline constexpr const char* BallSpeedLevel = "ballSpeedLevel";
/// int, default 0: best score ever, GameMain.RecordScore.
inline constexpr const char* Score = "score";
/// int, default 0: number of daily sign-ins ever made, GameMain.SignInTime.
inline constexpr const char* SigninTime = "SigninTime";
/// int, default 0: the chosen block-colour skin, 0 to 8.
inline constexpr const char* Used = "used";
/// int, default 0: the chosen ball skin, 0 to 5.
inline constexpr const char* BallUsed = "ballUsed";
/// string, absent reads as an empty list: XML text of the list of unlock names still
/// marked new ("skin1", "ball2"), written through StateStorage.
inline constexpr const char* PointList = "pointList";
/// int, default 0: sound effects switch, stored inverted: 0 on, 1 off.
inline constexpr const char* IsOnSound = "isOnSound";
/// int, default 0: music switch: 0 on, any other value off.
inline constexpr const char* IsOnMusic = "isOnMusic";
/// string, default "": exactly "true" once the permanent double-coin purchase succeeded.
inline constexpr const char* DoubleCoin = "DoubleCoin";
/// string, default "": time text of the last start-up ("y|m|d|h|m|s").
inline constexpr const char* LastLoginTime = "上次登陆时间";
/// string, default "": time text of the last sign-in ("y|m|d|h|m|s").
inline constexpr const char* LastSignInTime = "上次签到时间";
/// int, default 0: 1 while a bought one-run doubling of the attributes waits for the run
/// that uses it (GameMain.isDoubleBuff); the run's start sets it back to 0.
inline constexpr const char* DoubleAttribute = "DoubleAttribute";
/// int, default 0: revives paid for whose answer came after their popup had closed; the next
/// revive popup offers one free.
inline constexpr const char* ReviveCredit = "ReviveCredit";
/// int, default 1 (Chinese): the chosen text language, an eLanguageType value.
inline constexpr const char* LanguageType = "_keyLanguageType";

/// Block-colour skins are numbered 0 to 8, ball skins 0 to 5.
inline constexpr int kSkinCount = 9;
inline constexpr int kBallCount = 6;

/// "skin" + n: the unlock name of block-colour skin n (red-point entries and item names).
inline std::string SkinName(int n) {
    return "skin" + std::to_string(n);
}
/// "ball" + n: the unlock name of ball skin n.
inline std::string BallName(int n) {
    return "ball" + std::to_string(n);
}
/// int, default 0: 1 when block-colour skin n is unlocked. The key is the unlock name.
inline std::string SkinUnlock(int n) {
    return SkinName(n);
}
/// int, default 0: 1 when ball skin n is unlocked. The key is the unlock name.
inline std::string BallUnlock(int n) {
    return BallName(n);
}

}  // namespace SaveKeys
