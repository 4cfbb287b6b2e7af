// Bot: a player for the whole app, through the real input path only: it holds and moves the
// pointer in window pixels to aim, and taps widgets by name to start runs, decline or buy
// revives, resume, buy upgrades on the settlement screen and leave it. It never writes to
// the game: stars are spent by tapping the upgrade buttons, so the balance, the levels and
// the store stay as the game's own screens keep them.
//
// A career is run after run until the asked number of runs (or game hours) is reached; the
// app then ends. Each run gives a RunRecord, each sample of play a Sample (RunLog.h), and the
// bot checks after every settlement that the balance and levels agree with the store and
// with its own ledger (what the settlement paid minus what the upgrades cost).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/bot/Aim.h"
#include "app/bot/BotOptions.h"
#include "app/bot/FieldView.h"
#include "app/bot/RunLog.h"
#include "app/bot/Spending.h"
#include "engine/app/InputDriver.h"
#include "engine/core/Math.h"

namespace bot {

class Bot : public engine::InputDriver {
public:
    Bot(BotOptions options, uint64_t seed);

    /// Opens the CSV files; false with `error` when one cannot be written.
    bool Open(std::string& error);

    bool BeforeFrame(double now, std::string& error) override;
    bool finished() const override { return finished_; }
    void End() override;

    /// Runs settled so far.
    int runsDone() const { return runsDone_; }

private:
    // The screens.
    bool OnPopup(const std::string& popup, std::string& error);
    bool OnMenu(std::string& error);
    bool OnPlay(std::string& error);
    bool OnRevive(std::string& error);
    bool OnSettlement(std::string& error);

    // Input, as a player gives it.
    bool Tap(const std::string& widget, std::string& error);
    void AimAt(const FieldView& view, float degrees);
    void Release();

    // What a run shows.
    void BeginRun();
    /// Checks the settled run against the store and the ledger and writes its row.
    void FinishRun();
    void Observe();
    void WriteSample(const FieldView& view);
    bool CheckStore(std::string& why) const;

    BotOptions options_;
    uint64_t seed_;
    std::unique_ptr<AimStrategy> aim_;
    CsvFile runs_, timeline_;

    // Input state.
    bool held_ = false;
    engine::Vector2 heldAt_{};
    float heldDegrees_ = 0.0f;  ///< the aim the held pointer gives
    bool upPending_ = false;
    engine::Vector2 upAt_{};
    int waitFrames_ = 0;

    // Career.
    bool finished_ = false;
    int runsDone_ = 0;

    // The run under way.
    bool inRun_ = false;       ///< between the start tap and the settlement
    bool playing_ = false;     ///< the run reached the playing state (at least once)
    bool settled_ = false;     ///< the settlement of this run has been recorded
    bool rowPending_ = false;  ///< settled and left: checked and written on the start menu
    RunRecord run_;
    double lastTime_ = 0.0;  ///< game time at the last observation
    int lastState_ = -1;
    double failedAt_ = -1.0;
    double resumedAt_ = -1.0;
    bool awaitingLine_ = false;  ///< revived: the next new line closes the gap
    int revivesLeft_ = 0;
    double purchaseAt_ = -1.0;  ///< unscaled time of a revive purchase tap
    double nextSample_ = 0.0;
    int lineValue_ = 0;
    int64_t incoming_ = 0;
    std::unordered_set<uint64_t> seenLines_;
    struct Known {
        SpecialType special;
        BuffType buff;
        bool boss;
    };
    std::unordered_map<uint64_t, Known> blocks_;

    int starsAtFailure_ = 0;
    bool readReviveBuff_ = false;
    FieldView view_;  ///< the field as the last observation saw it

    // Spending on the settlement screen.
    bool doneSpending_ = false;
    bool buying_ = false;
    Track buyingTrack_ = Track::Count;
    int buyStars_ = 0, buyLevel_ = 0, buyCost_ = 0;
    double now_ = 0.0;
};

}  // namespace bot
