// GameMain: the economy rules: upgrade costs, the strength measure and line values, block
// counts and specials, weighted picks, number texts, unlocks and the new-item marks.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/storage/StateStorage.h"
#include "game/CreateCtr.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/SetColor.h"
#include "game/Tuning.h"
#include "game/UpgradeTrack.h"

int GameMain::UpgradeCountCost() const {
    return UpgradeTrack::Of(UpgradeId::Count).Cost(*this);
}
int GameMain::UpgradeFireCost() const {
    return UpgradeTrack::Of(UpgradeId::Fire).Cost(*this);
}
int GameMain::UpgradeSpeedCost() const {
    return UpgradeTrack::Of(UpgradeId::Speed).Cost(*this);
}
int GameMain::UpgradeCount() const {
    return UpgradeTrack::BallCountOf(ballCountLevel);
}
int GameMain::UpgradeFire() const {
    return UpgradeTrack::FirepowerOf(firepowerLevel);
}
float GameMain::UpgradeSpeed() const {
    return UpgradeTrack::BallSpeedOf(ballSpeedLevel);
}

bool GameMain::IsUpgrade(int upId) {
    isUpgrade = UpgradeTrack::Of(upId).CanBuy(*this);
    return isUpgrade;
}

int GameMain::NumCount() const {
    const Tuning& tuning = Tuning::Current();
    const double exponent = tuning.strengthExponent;
    if (exponent != 1.0 || tuning.speedPerLevel != Tuning{}.speedPerLevel) {
        // A balance experiment: the lasting part of the strength (the ball count, firepower
        // and speed levels) counts relative to a first run's, raised to the exponent, so
        // upgrades gain ground on the lines; the balls picked up in the run still count in
        // full, as shipped.
        constexpr double kFirstRun = 4.0 * 1250.0 / 992.0;
        if (ballCount <= 0) return 0;
        // 100 x the ball speed of the level, as the shipped term (level x 10 + 1240) is.
        const double lasting = static_cast<double>(ballCount) * firepowerLevel * 100.0 *
                               tuning.BallSpeedOf(ballSpeedLevel) / 992.0;
        const double pickedUp = static_cast<double>(maxShootBallCount) / ballCount;
        if (lasting <= 0.0 || pickedUp <= 0.0) return 0;
        const double wave = static_cast<double>(currentWave) * currentWave + 10.0;
        const double value = wave * kFirstRun * std::pow(lasting / kFirstRun, exponent) * pickedUp;
        return Economy::RoundToInt(value);
    }
    // Float arithmetic in exactly this order; the result rounds halves to the even neighbour
    // (and stops at the largest int: a strength past it makes no line harder).
    float a = static_cast<float>(static_cast<double>(currentWave) * currentWave) + 10.0f;
    float b = static_cast<float>(maxShootBallCount) * a;
    float c = static_cast<float>(firepowerLevel) * b;
    float d = static_cast<float>(ballSpeedLevel) * 10.0f + 1240.0f;
    float result = (c * d) / 992.0f;
    return Economy::RoundToInt(result);
}

int GameMain::SumBlockValue() const {
    if (LineNum < 1 || LineNum > 12) return 0;
    const double volley = static_cast<double>(maxShootBallCount) * firepower;
    if (GameStart && LineNum == 1) return Economy::Mul(Economy::TruncToInt(volley * 0.25 + 1.0), 7);
    if (GameStart && LineNum == 2) return Economy::Mul(Economy::TruncToInt(volley * 0.37 + 1.3), 7);
    if (static_cast<int>(KValue.size()) < LineNum) {
        engine::Log::Error("KValue 数量不足：" + std::to_string(KValue.size()));
        return 0;
    }
    return Economy::TruncToInt(static_cast<float>(NumCount()) *
                               KValue[static_cast<size_t>(LineNum - 1)]);
}

int GameMain::CountCal() {
    static constexpr int kBlocks[12] = {2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7};
    int r = engine::Random::Range(1, 13);
    BlockCount = kBlocks[r - 1];
    return BlockCount;
}

int GameMain::SetSpecialNum() const {
    if (LineNum <= 4) return engine::Random::Range(1, 5);
    if (LineNum <= 8) return engine::Random::Range(0, 2);
    if (LineNum <= 12) return engine::Random::Range(1, 4);
    return 0;
}

int GameMain::Get(const std::vector<float>& prob) const {
    float sum = 0.0f;
    for (float w : prob) sum += w;
    const int limit = static_cast<int>(sum * 1000.0f);
    engine::SeededRandom rng = engine::SeededRandom::FromNewGuid();
    const int r = limit > 0 ? rng.Next(0, limit) : 0;
    const float x = static_cast<float>(r) / 1000.0f;
    float lo = 0.0f;
    for (size_t i = 0; i < prob.size(); ++i) {
        float hi = lo + prob[i];
        if (lo <= x && x < hi) return static_cast<int>(i);
        lo = hi;
    }
    return 0;
}

BlockType GameMain::GetRandomItem() const {
    return static_cast<BlockType>(Get(weights1));
}

BlockType GameMain::GetBossItem() const {
    if (Get(bossWeights) == 1) return BlockType::Circle;
    return engine::Random::Range(0, 2) == 0 ? BlockType::Circle : BlockType::Hexagon;
}

int GameMain::CoinNum() const {
    int i = Get(CoinWeights);
    int amount = i < static_cast<int>(coinArr.size()) ? coinArr[static_cast<size_t>(i)] : 0;
    engine::Log::Info("tmep1 " + std::to_string(i) + " tmep2 " + std::to_string(amount));
    return amount;
}

std::string GameMain::CountShowChange(int count) {
    if (count <= 9999) return std::to_string(count);
    // The suffixes and the decimal point are the language's ("k", "m", "b", ".").
    static const QNumberStyle kDefault;
    const QNumberStyle& words =
        QLanguageSingleton::HasInstance() ? QLanguageSingleton::Instance()->Numbers() : kDefault;
    auto shortened = [count, &words](int unit, const std::string& suffix) {
        return std::to_string(count / unit) + words.decimal +
               std::to_string((count % unit) / (unit / 10)) + suffix;
    };
    if (count <= 999999) return shortened(1000, words.thousand);
    if (count <= 999999999) return shortened(1000000, words.million);
    return shortened(1000000000, words.billion);
}

// --- unlocks and new-item marks -------------------------------------------------------------

void GameMain::SkinUnlock(int name) {
    const std::string key = SaveKeys::SkinUnlock(name);
    if (engine::PlayerPrefs::GetInt(key) == 0) engine::PlayerPrefs::SetInt(key, 1);
}

void GameMain::BallUnlock(int name) {
    const std::string key = SaveKeys::BallUnlock(name);
    if (engine::PlayerPrefs::GetInt(key) == 0) engine::PlayerPrefs::SetInt(key, 1);
}

void GameMain::UnlockShow(const std::string& name) {
    // Saving a list that was never read would wipe the marks already stored.
    if (!pointListLoaded_) LoadPointList();
    if (std::find(pointList.begin(), pointList.end(), name) != pointList.end()) return;
    pointList.push_back(name);
    SavePoint();
}

void GameMain::UnlockHide(const std::string& name) {
    if (!pointListLoaded_) LoadPointList();
    auto it = std::find(pointList.begin(), pointList.end(), name);
    if (it == pointList.end()) return;
    pointList.erase(it);
    SavePoint();
}

void GameMain::SavePoint() {
    StateStorage::SaveData(SaveKeys::PointList, pointList);
}

std::vector<std::string> GameMain::LoadPointList() {
    pointList = StateStorage::LoadData<std::vector<std::string>>(SaveKeys::PointList)
                    .value_or(std::vector<std::string>{});
    pointListLoaded_ = true;
    engine::Log::Info("new数量：" + std::to_string(pointList.size()));
    return pointList;
}

void GameMain::ShowSkin(int temp) {
    newColor = SetColor::Instance()->GetColors(temp);
    CreateCtr* creator = CreateCtr::Instance();
    creator->blockColors = newColor;
    creator->effectSerial = temp;
}

void GameMain::ShowBall(int temp) {
    CreateCtr::Instance()->ballSkinSerial = temp;
}
