// GameMain: the game controller and shared record. Holds the player's progress, the state
// and counters of the current run, the playfield geometry and the flags that the launcher,
// balls, blocks, line generator and screens read and write directly every frame.
//
// Sections of this header:
//   fields (declaration order is the record's order)
//   run lifecycle        GameMain.cpp
//   economy rules        GameMainRules.cpp
//   timed buffs          GameMainBuffs.cpp
//   playfield layout     GameMainLayout.cpp
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"
#include "game/GameTypes.h"

namespace engine {
class BoxCollider2D;
class GameObject;
class Transform;
}  // namespace engine
class QUIPanel;

class GameMain : public MonoSingleton<GameMain> {
    BS_COMPONENT(GameMain)
public:
    GameMain() = default;
    GameMain(const GameMain&) = default;

    // --- fields -----------------------------------------------------------------------
    int star = 0;                                  ///< star balance ("playerStar")
    int getCoin = 0;                               ///< a coin count of the design
    engine::Vector3 starGoPos{-2.1f, 3.5f, 0.0f};  ///< where the design flies stars to
    int currentScore = 0;                          ///< score of the current run
    int RecordScore = 0;                           ///< best score ("score")
    float buffTime = 0.0f;                         ///< a buff duration of the design
    std::vector<float> KValue;                     ///< line-value multipliers, by line number - 1
    int currentWave = 1;                           ///< wave of the run, +1 per wrap of LineNum
    int currentStar = 0;                           ///< stars collected in this run
    bool isCreateBall = false;                     ///< the launcher makes balls only while true
    bool isBuffCreated = false;                    ///< this wave's buff special has been placed
    bool isCol = false;                            ///< a block reached the fail line this run
    bool isReady = false;                          ///< the launcher accepts aiming while true
    bool isDoubleBuff = false;                     ///< one-run double attributes bought
    int reviveCredit = 0;                          ///< revives paid, not yet used ("ReviveCredit")
    int SignInTime = 0;                            ///< daily sign-ins ever made ("SigninTime")
    int ShootBallCount = 0;                        ///< balls of the volley in play
    int maxShootBallCount = 0;                     ///< balls per volley in this run
    int ballCount = 0;                             ///< ballCountLevel + 3
    int ballCountLevel = 0;                        ///< "ballCountLevel"
    int firepower = 0;                             ///< damage of one hit
    int firepowerLevel = 1;                        ///< "firepowerLevel"
    float ballSpeed = 0.0f;                        ///< ballSpeedLevel * 0.1 + 12.4 unless doubled
    int ballSpeedLevel = 1;                        ///< "ballSpeedLevel"
    float tempSpeed = 0.0f;                        ///< ball speed saved by a speed buff
    int tempFirePower = 0;                         ///< firepower saved by a firepower buff
    int tempSerial = 0;                            ///< kind applied by the running buff routine
    int tempFirePowerLv = 0;                       ///< firepower level at run start
    int tempSpeedLv = 0;                           ///< ball speed level at run start
    bool isFirsrGame = true;                       ///< no saved progress on this device yet
    float startX = 0.0f;                           ///< x of the first column in a line container
    BlockType2 bt = BlockType2::Common;            ///< a block kind of the design
    GameState gameState = GameState::start;        ///< state of the run
    float blockSetSpeed = 0.0f;                    ///< descent speed of the lines (units/s)
    int LineNum = 0;                               ///< line counter within the wave, 1..12
    int BlockCount = 0;                            ///< block count last drawn for a line
    bool isCreateGrid = false;                     ///< line generation enabled
    bool isUpgrade = false;                        ///< result of the last IsUpgrade
    bool isCreateBoss = false;                     ///< the line being generated is the boss line
    bool isOn_Sound = true;                        ///< sound effects on
    bool isOn_Music = true;                        ///< music on
    float stepX = 0.0f;                            ///< block edge in world units
    engine::Rect screenRect{};                     ///< visible world area
    float fieldTop = 0.0f;  ///< world y where the playfield starts: the top bar's lower edge
    bool GameStart = true;  ///< the run is in its opening lines
    engine::Ref<engine::GameObject> lastBlockSet;  ///< container of the newest line
    engine::Ref<QUIPanel> gameUiCtr;               ///< the in-game display, found by StartGame
    int numberOfColumn = 7;                        ///< columns per line
    /// The space between neighbouring blocks: a block's edge stepX is a column's width less
    /// this, and rows and columns lie stepX + kBlockGap apart.
    static constexpr float kBlockGap = 0.12f;
    int numberOfRow = 9;  ///< rows of the field in the design
    engine::Ref<engine::BoxCollider2D> leftWall;
    engine::Ref<engine::BoxCollider2D> rightWall;
    engine::Ref<engine::BoxCollider2D> bottomWall;
    engine::Ref<engine::BoxCollider2D> topWall;
    engine::Ref<engine::GameObject> background;
    engine::Vector3 bottomLimit{};      ///< reference height near the bottom of the screen
    BuffType bt1 = BuffType::BuffIce;   ///< buff in effect, none when none
    float Interval = 0.5f;              ///< seconds within which a second back press quits
    float firstClicked = 0.0f;          ///< real time that opened the double-press window
    float secondClicked = 0.0f;         ///< real time of the latest back press
    bool _backPressed = false;          ///< a press has opened a double-press window
    int uiLayerMask = 0;                ///< mask of the layer "TopUI"
    std::string poolName = "BallPool";  ///< name of the ball pool
    std::vector<int> coinArr = std::vector<int>(8, 0);  ///< star amounts paired with CoinWeights
    std::vector<std::string> pointList;                 ///< unlock names still marked new
    std::vector<float> weights1{0.6f, 0.3f, 0.1f};      ///< Cube, Circle, Hexagon weights
    std::vector<float> bossWeights{0.8f, 0.2f};
    std::vector<float> CoinWeights{0.01f, 0.01f, 0.03f, 0.05f, 0.3f, 0.3f, 0.2f, 0.1f};
    std::vector<engine::Color> newColor;  ///< colours of the skin last chosen in the skin screen

    /// Every field above, once: the scene configures the ones without kFieldState (a value
    /// there replaces the initial one), the state dump writes all but the kFieldNoDump ones,
    /// and the walks of FieldIO.h read, remap and dump them by this list. The kFieldUnused
    /// ones are kept in the record only because the design lists them.
    template <class F>
    static void Fields(F&& field) {
        using engine::kFieldNoDump, engine::kFieldState, engine::kFieldUnused;
        field("star", &GameMain::star);
        field("getCoin", &GameMain::getCoin, kFieldUnused);
        field("starGoPos", &GameMain::starGoPos, kFieldUnused);
        field("currentScore", &GameMain::currentScore);
        field("RecordScore", &GameMain::RecordScore);
        field("buffTime", &GameMain::buffTime, kFieldUnused);
        field("KValue", &GameMain::KValue);
        field("currentWave", &GameMain::currentWave);
        field("currentStar", &GameMain::currentStar);
        field("isCreateBall", &GameMain::isCreateBall);
        field("isBuffCreated", &GameMain::isBuffCreated);
        field("isCol", &GameMain::isCol);
        field("isReady", &GameMain::isReady);
        field("isDoubleBuff", &GameMain::isDoubleBuff);
        field("reviveCredit", &GameMain::reviveCredit, kFieldState | kFieldNoDump);
        field("SignInTime", &GameMain::SignInTime);
        field("ShootBallCount", &GameMain::ShootBallCount);
        field("maxShootBallCount", &GameMain::maxShootBallCount);
        field("ballCount", &GameMain::ballCount);
        field("ballCountLevel", &GameMain::ballCountLevel);
        field("firepower", &GameMain::firepower);
        field("firepowerLevel", &GameMain::firepowerLevel);
        field("ballSpeed", &GameMain::ballSpeed);
        field("ballSpeedLevel", &GameMain::ballSpeedLevel);
        field("tempSpeed", &GameMain::tempSpeed);
        field("tempFirePower", &GameMain::tempFirePower);
        field("tempSerial", &GameMain::tempSerial);
        field("tempFirePowerLv", &GameMain::tempFirePowerLv);
        field("tempSpeedLv", &GameMain::tempSpeedLv);
        field("isFirsrGame", &GameMain::isFirsrGame);
        field("startX", &GameMain::startX);
        field("bt", &GameMain::bt, kFieldState | kFieldUnused);
        field("gameState", &GameMain::gameState);
        field("blockSetSpeed", &GameMain::blockSetSpeed);
        field("LineNum", &GameMain::LineNum);
        field("BlockCount", &GameMain::BlockCount);
        field("isCreateGrid", &GameMain::isCreateGrid);
        field("isUpgrade", &GameMain::isUpgrade);
        field("isCreateBoss", &GameMain::isCreateBoss);
        field("isOn_Sound", &GameMain::isOn_Sound);
        field("isOn_Music", &GameMain::isOn_Music);
        field("stepX", &GameMain::stepX);
        field("screenRect", &GameMain::screenRect, kFieldState);
        field("fieldTop", &GameMain::fieldTop, kFieldState | kFieldNoDump);
        field("GameStart", &GameMain::GameStart);
        field("lastBlockSet", &GameMain::lastBlockSet);
        field("gameUiCtr", &GameMain::gameUiCtr, kFieldState);
        field("numberOfColumn", &GameMain::numberOfColumn);
        field("numberOfRow", &GameMain::numberOfRow, kFieldUnused);
        field("leftWall", &GameMain::leftWall);
        field("rightWall", &GameMain::rightWall);
        field("bottomWall", &GameMain::bottomWall);
        field("topWall", &GameMain::topWall);
        field("background", &GameMain::background);
        field("bottomLimit", &GameMain::bottomLimit);
        field("bt1", &GameMain::bt1);
        field("Interval", &GameMain::Interval);
        field("firstClicked", &GameMain::firstClicked, kFieldState);
        field("secondClicked", &GameMain::secondClicked, kFieldState);
        field("_backPressed", &GameMain::_backPressed, kFieldState | kFieldNoDump);
        field("uiLayerMask", &GameMain::uiLayerMask, kFieldState);
        field("poolName", &GameMain::poolName, kFieldState);
        field("coinArr", &GameMain::coinArr);
        field("pointList", &GameMain::pointList, kFieldState);
        field("weights1", &GameMain::weights1, kFieldState);
        field("bossWeights", &GameMain::bossWeights, kFieldState);
        field("CoinWeights", &GameMain::CoinWeights, kFieldState);
        field("newColor", &GameMain::newColor, kFieldState);
    }

    // --- component ----------------------------------------------------------------------
    void Configure(const engine::ConfigFields& fields) override;
    void Remap(const engine::CloneMap& map) override;
    /// Line trigger while playing, and the back key in every state.
    void Update() override;

    // --- run lifecycle ------------------------------------------------------------------
    /// Once at start-up: layout, first-launch detection, saved progress, walls, sign-ins.
    void Init();
    /// Reads the saved levels (repairing levels below 1), the record and the star balance.
    void SetData();
    /// Stores the balance and the three levels in one transaction (the run-start levels
    /// during a doubled run). Nothing before SetData has read the record.
    void Save();
    /// SetData has read the saved progress; until then nothing saves over it.
    bool IsRecordLoaded() const { return recordLoaded_; }
    /// Prepares a run (flags, counters, the one-run double attributes); state unchanged.
    void SetGame();
    /// Finds the in-game display and starts NextTurnRoutine.
    void StartGame();
    /// Three lines at once, then playing 0.5 s of game time later.
    engine::Routine NextTurnRoutine();
    /// A block reached the fail line: undo doubles, stop routines and balls, pop revive.
    void GameFailed();
    /// One second of game time, then the revive popup.
    engine::Routine DalayPop();
    /// The player leaves the run from the pause popup; every line is destroyed.
    void GameRestar();
    /// The revive purchase succeeded: resume with every line pushed up five rows.
    void Reborn();
    /// True when the pointer lies over an element on the layer "TopUI".
    bool IsPointerOverUIObject();
    /// Reads the saved sound switches into the fields and the sound settings.
    void LastSoundAndMusic();
    void MusicAndSoundController();
    /// Today has no sign-in yet (network time).
    bool IsFirstSignInThisDay() const;
    /// Today has no start-up yet (network time); nothing in the game asks.
    bool IsFirstPlayThisDay() const;
    /// The network clock's once-a-day rule applied to the last sign-in and to the last
    /// start-up. The network-time service lies above the game, so the composition root sets
    /// these to it; unset, a day counts as a first one (the rule's answer for no stored time).
    static inline std::function<bool()> judgeFirstSignInThisDay;
    static inline std::function<bool()> judgeFirstPlayThisDay;

    // --- economy rules --------------------------------------------------------------------
    // The upgrade rules of the current levels, by the upgrade table (UpgradeTrack).
    int UpgradeCountCost() const;  ///< ballCountLevel * 10
    int UpgradeFireCost() const;   ///< firepowerLevel * 10
    int UpgradeSpeedCost() const;  ///< ballSpeedLevel * 30 - 20
    int UpgradeCount() const;      ///< ballCountLevel + 3
    int UpgradeFire() const;       ///< firepowerLevel
    float UpgradeSpeed() const;    ///< ballSpeedLevel * 0.1 + 12.4
    /// Whether the balance pays the track's next level (1 count, 2 firepower, else speed)
    /// and there is one; also stored in isUpgrade.
    bool IsUpgrade(int upId);
    /// The run's strength: wave, balls, firepower and speed levels, rounded half to even.
    int NumCount() const;
    /// Total value of the line numbered LineNum; 0 outside 1..12.
    int SumBlockValue() const;
    /// Blocks in a line, 2..7; also stored in BlockCount.
    int CountCal();
    /// Special pieces in a line, by LineNum.
    int SetSpecialNum() const;
    /// An index drawn with the weights `prob`, from a fresh GUID-seeded generator.
    int Get(const std::vector<float>& prob) const;
    BlockType GetRandomItem() const;
    BlockType GetBossItem() const;
    int CoinNum() const;
    /// `count` shortened for display: 12345 -> "12.3k", 1500000 -> "1.5m".
    static std::string CountShowChange(int count);
    void SkinUnlock(int name);
    void BallUnlock(int name);
    /// Marks an unlocked item as new (the red point).
    void UnlockShow(const std::string& name);
    /// Clears an item's new mark.
    void UnlockHide(const std::string& name);
    std::vector<std::string> LoadPointList();
    void SavePoint();
    /// Lines made from now on use skin `temp`'s colours and break effects.
    void ShowSkin(int temp);
    /// Balls made from now on use ball skin `temp`.
    void ShowBall(int temp);

    // --- timed buffs ----------------------------------------------------------------------
    /// Ends the buff in effect, announces `buff` and runs it for `seconds` seconds.
    void Startbuff(BuffType buff, int seconds);
    /// Applies bt1, waits `seconds` game seconds, then ends whatever buff is in effect.
    engine::Routine BuffTimeReduce(int seconds);
    /// Restores what the buff in effect changed; bt1 = none.
    void StopBuff();

    // --- playfield layout -------------------------------------------------------------------
    /// screenRect from the main camera.
    void SetUpScreen();
    /// bottomLimit, fieldTop, the four walls, the background's scale, and the cut that
    /// keeps the lines below the top bar.
    void SetUpLevelBounds();
    /// Height of the in-run top bar in UI units of the 1080-wide reference canvas.
    static constexpr float kTopBarUnits = 160.0f;

    // --- blocks ---------------------------------------------------------------------------
    /// A copy of the effect template `Ego` at `tf`'s world position, tinted from `colors`
    /// (except skin 3), destroyed 1.5 s later.
    void OnDestroyEffect(const engine::GameObject* Ego, const engine::Transform* tf, int serial,
                         const std::vector<engine::Color>& colors);

private:
    /// One line request from the per-frame trigger, when the newest line has descended.
    void LineTrigger();
    void BackKey();
    /// Lays the playfield out again when the view changed its shape (a resized window, a
    /// turned phone) while no field stands; holds the view's shape while one does.
    void FollowView();
    /// Puts back the levels and attributes of the run's start (ends the doubles).
    void RestoreRunLevels();

    /// pointList has been read from the store (marks are never saved over unread ones).
    bool pointListLoaded_ = false;
    /// The saved progress has been read (SetData).
    bool recordLoaded_ = false;
    int layoutViewVersion_ = -1;  ///< Screen::viewVersion() the layout was made for (-1: none)
    /// This run plays on levels doubled by the one-run purchase; tempFirePowerLv and
    /// tempSpeedLv hold the real ones.
    bool runLevelsDoubled_ = false;
};
