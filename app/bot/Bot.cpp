// The bot: screen by screen, what a player does there, and the records of each run.
#include "app/bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIHitTest.h"
#include "framework/ui/QUISingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/UpgradeTrack.h"
#include "ui/InGameUICtr.h"

namespace bot {

namespace {

/// Frames to let a tap's click take effect before the next action (down, up, then the
/// screen's answer).
constexpr int kSettleFrames = 2;
/// Start-up opens the sign-in popup half a second after the menu; the first run waits for it.
constexpr double kStartupSeconds = 1.0;
/// A revive purchase that has not come through after this long is given up.
constexpr double kPurchaseSeconds = 1.0;
/// Distances from the launcher at which the pointer is held, nearest last: the first that
/// is not over the top bar is used.
constexpr float kHoldDistances[] = {3.0f, 2.2f, 1.5f, 0.8f};

/// The bot's tracks are the upgrade table's, in the same (screen) order.
const UpgradeTrack& TrackOf(Track t) {
    return UpgradeTrack::All()[static_cast<size_t>(t)];
}

int LevelOf(const GameMain& gm, Track t) {
    return TrackOf(t).Level(gm);
}

Shop ShopOf(const GameMain& gm) {
    Shop s;
    s.stars = gm.star;
    for (Track t : {Track::Count, Track::Fire, Track::Speed}) {
        s.level[static_cast<int>(t)] = LevelOf(gm, t);
        s.cost[static_cast<int>(t)] = TrackOf(t).Cost(gm);
    }
    return s;
}

/// Where a finger would press the widget `name`: its centre when the widget can be pressed
/// there, else the point nearest the centre, on a grid over the widget, that nothing drawn
/// above it covers (a background behind a card is pressed beside the card).
bool PressPoint(const std::string& name, engine::Vector2& px) {
    engine::GameObject* go = engine::UIHitTest::FindWidget(name);
    if (!go) return false;
    engine::Selectable* target = go->GetComponent<engine::Selectable>();
    const engine::Transform& t = go->transform();
    // Without a Selectable, a rect or a scene the hit test below cannot be asked, so the plain
    // centre has to do.
    if (!target || !t.isRect() || !go->scene())
        return engine::UIHitTest::FindWidgetCentre(name, px);
    float x, y, w, h;
    t.LocalRect(x, y, w, h);
    const engine::CameraView view = engine::CameraView::Current();
    constexpr int kGrid = 12;
    bool found = false;
    float bestDistance = 0.0f;
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
            // The 13 steps run from 2% to 98% of the widget, which stays off its edges; step 6
            // falls on 50%, so the centre itself is among the points.
            const float u = 0.02f + 0.96f * static_cast<float>(i) / kGrid;
            const float v = 0.02f + 0.96f * static_cast<float>(j) / kGrid;
            const float distance = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f);
            // Skipped before the hit test, since a point no nearer than the best one cannot
            // replace it.
            if (found && distance >= bestDistance) continue;
            const engine::Vector2 p = view.WorldToScreen(t.TransformPoint({x + w * u, y + h * v}));
            // The point counts when the press would go to this very widget, not to one drawn over
            // it.
            if (engine::UIEventSystem::SelectableAt(*go->scene(), p) != target) continue;
            found = true;
            bestDistance = distance;
            px = p;
        }
    return found;
}

}  // namespace

// The strategy is made from options_, not from the parameter, which has been moved from by then;
// this relies on options_ being declared before aim_. An unknown name leaves aim_ null, which Open
// turns into an error, so Open must succeed before the first frame.
Bot::Bot(BotOptions options, uint64_t seed)
    : options_(std::move(options)), seed_(seed), aim_(MakeStrategy(options_.strategy)) {}

// Both names are checked before a file is touched, so a mistyped option creates no CSV. If the run
// file fails to open, the timeline is not tried.
bool Bot::Open(std::string& error) {
    if (!aim_) {
        error = "unknown strategy \"" + options_.strategy + "\"";
        return false;
    }
    if (!IsPolicy(options_.policy)) {
        error = "unknown policy \"" + options_.policy + "\"";
        return false;
    }
    return runs_.Open(options_.csvPath, RunRecord::Header(), error) &&
           timeline_.Open(options_.timelinePath, Sample::Header(), error);
}

// Plays one step of the bot. The order matters: a pending lift goes first, then the run is
// observed, then waiting frames are counted down, and after that the frontmost concern is handled,
// popups before windows. At most one pointer event goes out in a frame. False comes back when a
// tap finds no place to press, with the reason in error.
bool Bot::BeforeFrame(double now, std::string& error) {
    now_ = now;
    // The second half of a tap begun on the previous frame. This frame is not observed, but no
    // time is lost, because Observe measures from its own last call.
    if (upPending_) {
        engine::Input::InjectPointerUp(upAt_);
        upPending_ = false;
        waitFrames_ = kSettleFrames;
        return true;
    }
    QUISingleton* ui = QUISingleton::Instance();
    if (!ui->isLoadFinish) return true;
    const std::string window = ui->WindowName();
    if (window.empty()) return true;
    // Comes before the wait below so that survival time and broken blocks are followed while a tap
    // settles.
    if (inRun_) Observe();
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    const std::vector<std::string> popups = ui->PopupNames();
    if (!popups.empty()) {
        // The aiming pointer has to be lifted before a tap can press anywhere else; the popup is
        // answered on a later frame.
        if (held_) {
            Release();
            return true;
        }
        return OnPopup(popups.back(), error);
    }
    if (window == "InGameUICtr") return OnPlay(error);
    // The same lift for windows outside play, where no aim is held.
    if (held_) {
        Release();
        return true;
    }
    if (window == "SettlementUICtr") return OnSettlement(error);
    if (window == "StartUICtr") return OnMenu(error);
    // Any other screen (upgrades, skins): its background leads back to the start menu.
    return Tap("imgBg", error);
}

void Bot::End() {
    // The app may end after the settlement was left but before the menu was handled; the row is
    // still written here. FinishRun clears inRun_, so the message below is not logged for that
    // run.
    if (rowPending_) FinishRun();
    if (inRun_ && !settled_)
        engine::Log::Info("bot: the app ended during run " + std::to_string(run_.run) +
                          ", which is not recorded");
}

// --- input ------------------------------------------------------------------------------

bool Bot::Tap(const std::string& widget, std::string& error) {
    engine::Vector2 centre;
    if (!PressPoint(widget, centre)) {
        error = "no active widget named \"" + widget + "\" where a tap reaches it";
        return false;
    }
    // The press goes out now and BeforeFrame sends the lift on its next call, at the same point,
    // so that the two make a click. No aim may be held at this time.
    engine::Input::InjectPointerDown(centre);
    upPending_ = true;
    upAt_ = centre;
    return true;
}

void Bot::AimAt(const FieldView& view, float degrees) {
    // A finger holds still between small corrections: a quarter of a degree is finer than
    // the field's geometry needs.
    degrees = std::round(degrees * 4.0f) / 4.0f;
    // Both sides are multiples of a quarter, which a float holds exactly, so the comparison is
    // reliable: 37.3 and 37.2 both become 37.25 and send nothing.
    if (held_ && degrees == heldDegrees_) return;
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // A point on the aim line, clear of the top bar (a press there does not aim).
    engine::Vector2 px{};
    // If every distance is over the top bar, the last and shortest one is used all the same.
    for (float r : kHoldDistances) {
        px = camera->WorldToScreenPoint(view.launcher + DirectionOf(degrees) * r);
        if (!engine::UIHitTest::IsOverLayer(px, engine::LayerNames::kTopUI)) break;
    }
    heldDegrees_ = degrees;
    // The first aim presses the pointer down; later ones drag it, and a move too small to matter
    // is not sent.
    if (!held_) {
        engine::Input::InjectPointerDown(px);
        held_ = true;
        heldAt_ = px;
    } else if ((px - heldAt_).SqrMagnitude() > 1e-6f) {
        engine::Input::InjectPointerMove(px);
        heldAt_ = px;
    }
}

void Bot::Release() {
    // Callers may release without checking, as OnPlay does on each frame of a failed run.
    if (!held_) return;
    engine::Input::InjectPointerUp(heldAt_);
    held_ = false;
    // Gives the game a frame to take the lift before the next action.
    waitFrames_ = 1;
}

// --- screens ----------------------------------------------------------------------------

bool Bot::OnPopup(const std::string& popup, std::string& error) {
    // The one popup whose answer depends on the run, through the revives still allowed.
    if (popup == "RestarUICtr") return OnRevive(error);
    if (popup == "PauseUICtr") return Tap("btnNext", error);
    if (popup == "QuitUICtr") return Tap("btnCancle", error);
    // The sign-in calendar, the shop and anything else: closed without taking anything, so
    // that a career's stars come from its runs alone.
    if (engine::UIHitTest::FindWidget("btnClose")) return Tap("btnClose", error);
    return Tap("imgBg", error);
}

bool Bot::OnMenu(std::string& error) {
    // Must come before the limit check, because FinishRun raises runsDone_. Otherwise one run too
    // many would start.
    if (rowPending_) FinishRun();
    if (engine::Time::time() < kStartupSeconds) return true;
    // Zero or negative hours mean no time limit; 2 hours stop the career at 7200 s. The limit is
    // tested on the menu alone, so a run under way is played to its end.
    const bool outOfTime = options_.hours > 0.0 && engine::Time::time() >= options_.hours * 3600.0;
    if (runsDone_ >= options_.runs || outOfTime) {
        finished_ = true;
        return true;
    }
    // The record takes its starting levels and stars here, before the tap lets the game change
    // anything.
    BeginRun();
    return Tap("btnStart", error);
}

bool Bot::OnPlay(std::string& error) {
    GameMain* gm = GameMain::Instance();
    const InGameUICtr* display = QUISingleton::Instance()->TryGetUI<InGameUICtr>();
    const engine::Button* overlay = display ? display->btn_StopBG.get() : nullptr;
    if (overlay && overlay->gameObject()->activeInHierarchy()) {
        // Revived: the tap-to-continue overlay resumes the run.
        if (held_) {
            Release();
            return true;
        }
        // A pending purchase together with this overlay means that the revive came through.
        // Clearing purchaseAt_ counts it once, even if the overlay stays for several frames.
        // Without a pending purchase the overlay is tapped away and not counted.
        if (purchaseAt_ >= 0.0) {
            purchaseAt_ = -1.0;
            ++run_.revives;
            awaitingLine_ = true;
            readReviveBuff_ = true;
        }
        // The start of the wait that Observe measures up to the next new line.
        resumedAt_ = engine::Time::time();
        return Tap("btnStopBG", error);
    }
    if (!gm->isReady || gm->gameState == GameState::failed) {
        Release();
        return true;
    }
    if (!inRun_) return true;
    // The view comes from Observe, called earlier in BeforeFrame. Survival serves as the clock, so
    // the strategies stand still while the run is not playing.
    AimAt(view_, aim_->Aim(view_, run_.survival));
    return true;
}

bool Bot::OnRevive(std::string& error) {
    if (purchaseAt_ >= 0.0) {
        // Bought and still here: the purchase did not come through (a host that cancels).
        if (now_ - purchaseAt_ < kPurchaseSeconds) return true;
        purchaseAt_ = -1.0;
        return Tap("imgBg", error);
    }
    // The allowance is spent at the tap, so a purchase that fails uses it up too. The time is kept
    // in purchaseAt_, by which later frames tell a purchase under way from a fresh popup.
    if (revivesLeft_ > 0) {
        --revivesLeft_;
        purchaseAt_ = now_;
        return Tap("btnWatchAd", error);
    }
    return Tap("imgBg", error);
}

// Works through the screen over several frames: the first call records the result, each later one
// confirms the previous purchase and taps the next, and when the policy wants nothing more the bot
// leaves.
bool Bot::OnSettlement(std::string& error) {
    GameMain* gm = GameMain::Instance();
    // No run is being recorded, so there is nothing to note and the screen is just left.
    if (!inRun_) return Tap("imgBg", error);
    // Done once per run, before the first purchase lowers the balance that these figures are read
    // from.
    if (!settled_) {
        settled_ = true;
        run_.score = gm->currentScore;
        run_.wave = gm->currentWave;
        run_.line = gm->LineNum;
        run_.ballsEnd = gm->maxShootBallCount;
        run_.recordScore = gm->RecordScore;
        run_.starsAfterRun = gm->star;
        run_.starsEarned = gm->star - run_.starsBefore;
        const bool doubled =
            engine::PlayerPrefs::GetString(SaveKeys::DoubleCoin) == std::string("true");
        // A run that collected 12 stars should pay 12, or 24 with doubling on.
        const int expected = starsAtFailure_ * (doubled ? 2 : 1);
        if (run_.starsEarned != expected) {
            run_.consistent = false;
            engine::Log::Warning("bot: the settlement paid " + std::to_string(run_.starsEarned) +
                                 " stars for a run that collected " +
                                 std::to_string(starsAtFailure_));
        }
        doneSpending_ = false;
        buying_ = false;
    }
    // Judges the tap of an earlier frame. From 50 stars at a cost of 20 the balance must now be
    // exactly 30 and the level one higher; anything else is not entered in the ledger.
    if (buying_) {
        buying_ = false;
        const int level = LevelOf(*gm, buyingTrack_);
        if (gm->star == buyStars_ - buyCost_ && level == buyLevel_ + 1) {
            ++run_.bought[static_cast<int>(buyingTrack_)];
            run_.spent += buyCost_;
        } else {
            run_.consistent = false;
            // A purchase that went wrong ends the spending, since the policy could otherwise ask
            // for the same button without end.
            doneSpending_ = true;
            engine::Log::Warning(std::string("bot: tapping ") + ButtonOf(buyingTrack_) + " at " +
                                 std::to_string(buyStars_) + " stars (cost " +
                                 std::to_string(buyCost_) + ") left " + std::to_string(gm->star) +
                                 " stars and level " + std::to_string(level));
        }
    }
    if (!doneSpending_) {
        const Shop shop = ShopOf(*gm);
        if (std::optional<Track> next = NextPurchase(options_.policy, shop)) {
            buying_ = true;
            buyingTrack_ = *next;
            // The state before the tap, against which the next visit checks the result.
            buyStars_ = gm->star;
            buyLevel_ = LevelOf(*gm, *next);
            buyCost_ = shop.cost[static_cast<int>(*next)];
            return Tap(ButtonOf(*next), error);
        }
        doneSpending_ = true;
    }

    const Shop shop = ShopOf(*gm);
    run_.starsLeft = gm->star;
    std::optional<Track> want = Target(options_.policy, shop);
    // When the policy names no target, the cost of the ball count track is recorded.
    run_.nextCost = shop.cost[static_cast<int>(want.value_or(Track::Count))];
    run_.careerTime = engine::Time::time();
    // Leaving the screen saves the progress; the run is checked against the store and
    // written once that has happened, on the start menu.
    rowPending_ = true;
    return Tap("imgBg", error);
}

// --- records ----------------------------------------------------------------------------

void Bot::FinishRun() {
    rowPending_ = false;
    const GameMain* gm = GameMain::Instance();
    // What the settlement left, less what the bot's confirmed purchases cost.
    const int expected = run_.starsAfterRun - run_.spent;
    if (expected != gm->star) {
        run_.consistent = false;
        engine::Log::Warning("bot: the balance is " + std::to_string(gm->star) +
                             " stars where the runs and purchases give " +
                             std::to_string(expected));
    }
    std::string why;
    if (!CheckStore(why)) {
        run_.consistent = false;
        engine::Log::Warning("bot: " + why);
    }
    runs_.Write(run_.Row());
    char line[256];
    std::snprintf(line, sizeof line,
                  "bot: run %d (%s): %.1f s, wave %d line %d, score %d, +%d stars, bought "
                  "%d/%d/%d, %d stars left%s",
                  run_.run, options_.strategy.c_str(), run_.survival, run_.wave, run_.line,
                  run_.score, run_.starsEarned, run_.bought[0], run_.bought[1], run_.bought[2],
                  run_.starsLeft, run_.consistent ? "" : " (inconsistent)");
    engine::Log::Info(line);
    ++runsDone_;
    inRun_ = false;
}

// Sets back everything that belongs to one run. It must be called before the start button is
// tapped, while the game still holds the values the run begins with.
void Bot::BeginRun() {
    const GameMain* gm = GameMain::Instance();
    run_ = RunRecord{};
    run_.seed = seed_;
    run_.strategy = options_.strategy;
    run_.policy = options_.policy;
    run_.run = runsDone_ + 1;
    run_.countLevel = gm->ballCountLevel;
    run_.fireLevel = gm->firepowerLevel;
    run_.speedLevel = gm->ballSpeedLevel;
    run_.ballsStart = gm->ballCount;
    run_.starsBefore = gm->star;
    inRun_ = true;
    playing_ = false;
    settled_ = false;
    lastTime_ = engine::Time::time();
    // Matches no game state, so the first observation adds no survival time.
    lastState_ = -1;
    failedAt_ = resumedAt_ = -1.0;
    awaitingLine_ = false;
    readReviveBuff_ = false;
    revivesLeft_ = options_.revives;
    purchaseAt_ = -1.0;
    // The first playing frame gives the first sample.
    nextSample_ = 0.0;
    lineValue_ = 0;
    incoming_ = 0;
    starsAtFailure_ = 0;
    seenLines_.clear();
    blocks_.clear();
    aim_->Reset();
}

// Reads the game once a frame and derives events by comparing it with the previous look: time
// survived, failures, new lines and vanished blocks. The earlier state is kept in lastState_,
// blocks_ and seenLines_, each brought up to date after it has been compared.
void Bot::Observe() {
    GameMain* gm = GameMain::Instance();
    const double t = engine::Time::time();
    const double dt = t - lastTime_;
    lastTime_ = t;
    const int state = static_cast<int>(gm->gameState);
    const bool isPlaying = gm->gameState == GameState::playing;
    const bool wasPlaying = lastState_ == static_cast<int>(GameState::playing);
    // Time counts when both ends of the step were playing, which leaves out pauses, popups and the
    // wait for a revive.
    if (isPlaying && wasPlaying) run_.survival += dt;
    // The moment of the change into failure, not a later frame spent in it.
    if (wasPlaying && gm->gameState == GameState::failed) failedAt_ = t;
    // What the settlement should pay: the run's stars as the last frame before it showed
    // them (a block hit just before the failure may still break, and pay, after it).
    if (!settled_ && gm->currentStar > starsAtFailure_) starsAtFailure_ = gm->currentStar;
    lastState_ = state;
    if (isPlaying) playing_ = true;
    // Before play begins the field is looked at in the start state alone, where the opening lines
    // can already be counted.
    if (!playing_ && gm->gameState != GameState::start) return;

    view_ = FieldView::Look();
    // New lines, with the value they carry when they appear.
    for (const auto& [number, ref] : CreateCtr::Instance()->gridDic) {
        const engine::GameObject* container = ref.get();
        // insert reports whether the container is new, so a line is counted on the first look that
        // finds it and skipped on later ones.
        if (!container || !seenLines_.insert(container->InstanceId()).second) continue;
        int value = 0;
        const engine::Transform& ct = container->transform();
        for (int i = 0; i < ct.childCount(); ++i)
            if (const Block* b = ct.GetChild(i)->gameObject()->GetComponent<Block>())
                value += std::max(0, b->Count());
        ++run_.lines;
        // The total over the run, while lineValue_ keeps the latest line alone.
        incoming_ += value;
        lineValue_ = value;
        if (awaitingLine_) {
            awaitingLine_ = false;
            // Just the first revive's gap is kept. Failing at 40 s, resuming at 43 s and seeing a
            // line at 45 s gives a gap of 5 and a wait of 2.
            if (run_.reviveGap < 0.0) {
                run_.reviveGap = t - failedAt_;
                run_.reviveWait = t - resumedAt_;
            }
        }
    }
    // The buff may show some frames after the revive, so the flag stays up until there is one to
    // count.
    if (readReviveBuff_ && gm->bt1 != BuffType::none) {
        readReviveBuff_ = false;
        ++run_.buffs[static_cast<int>(gm->bt1)];
    }
    if (!isPlaying) return;

    // Blocks gone since the last look broke (nothing else removes blocks during play).
    std::unordered_map<uint64_t, Known> now;
    now.reserve(view_.blocks.size());
    for (const SeenBlock& b : view_.blocks) now[b.id] = {b.special, b.buff, b.boss};
    for (const auto& [id, k] : blocks_) {
        if (now.count(id)) continue;
        // The boss test comes first, so a boss that also carries a special is counted as a boss
        // and nothing else. Plain blocks are not counted.
        if (k.boss)
            ++run_.bosses;
        else if (k.special == SpecialType::star)
            ++run_.starPickups;
        else if (k.special == SpecialType::ball)
            ++run_.ballPickups;
        else if (k.special == SpecialType::buff && k.buff != BuffType::none)
            ++run_.buffs[static_cast<int>(k.buff)];
    }
    // This look becomes the baseline for the next playing frame.
    blocks_.swap(now);

    // The small margin absorbs the rounding of the many steps summed into survival.
    if (timeline_.open() && run_.survival + 1e-9 >= nextSample_) {
        WriteSample(view_);
        // Advances the schedule, not the time just sampled: at an interval of 5 s, a sample taken
        // at 5.02 s is still followed by one due at 10 s.
        nextSample_ += options_.sampleSeconds;
    }
}

void Bot::WriteSample(const FieldView& v) {
    const GameMain* gm = GameMain::Instance();
    Sample s;
    s.seed = seed_;
    s.strategy = options_.strategy;
    s.policy = options_.policy;
    s.run = run_.run;
    s.t = run_.survival;
    s.wave = gm->currentWave;
    s.line = gm->LineNum;
    s.lines = run_.lines;
    s.lineValue = lineValue_;
    s.incoming = incoming_;
    // The total value still standing, as against incoming, which counts all that has appeared.
    for (const SeenBlock& b : v.blocks) s.field += b.count;
    s.score = gm->currentScore;
    s.balls = gm->maxShootBallCount;
    s.firepower = gm->firepower;
    // Capped to keep very large margins out of the column.
    s.margin = std::min(v.Margin(), 99.0f);
    s.buff = ToString(gm->bt1);
    timeline_.Write(s.Row());
}

// Compares the saved values with the live ones and stops at the first difference, which alone is
// named in why. It makes sense after the settlement has been left, as that is when the progress is
// saved.
bool Bot::CheckStore(std::string& why) const {
    const GameMain* gm = GameMain::Instance();
    struct Pair {
        const char* key;
        int value;
    };
    const Pair pairs[] = {{SaveKeys::PlayerStar, gm->star},
                          {SaveKeys::BallCountLevel, gm->ballCountLevel},
                          {SaveKeys::FirepowerLevel, gm->firepowerLevel},
                          {SaveKeys::BallSpeedLevel, gm->ballSpeedLevel}};
    for (const Pair& p : pairs) {
        // A missing key reads as -1, so it cannot pass for a stored 0.
        const int stored = engine::PlayerPrefs::GetInt(p.key, -1);
        if (stored != p.value) {
            why = std::string("the store holds ") + p.key + " = " + std::to_string(stored) +
                  " where the game has " + std::to_string(p.value);
            return false;
        }
    }
    return true;
}

}  // namespace bot
