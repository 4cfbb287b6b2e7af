// RunLog: the bot's records, one per run and one per sample of a run, and the CSV files
// they go to (a header first when the file is new; every row flushed at once, so a career
// cut short still leaves the runs it finished).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bot {

struct RunRecord {
    uint64_t seed = 0;
    std::string strategy, policy;
    int run = 0;                                        ///< 1 for the career's first
    int countLevel = 0, fireLevel = 0, speedLevel = 0;  ///< at the start of the run
    int ballsStart = 0;
    int starsBefore = 0;    ///< balance when the run started
    double survival = 0.0;  ///< game seconds played (revive popups not counted)
    int score = 0;
    int wave = 0, line = 0;  ///< where the run ended
    int lines = 0;           ///< lines generated in the run
    int starsEarned = 0;     ///< what the settlement paid
    int starPickups = 0, ballPickups = 0, bosses = 0;
    int buffs[3] = {0, 0, 0};  ///< ice, speed, firepower buffs started (revive buffs too)
    int revives = 0;
    double reviveGap = -1.0;   ///< first revive: failure to the next new line (-1: none)
    double reviveWait = -1.0;  ///< first revive: resume to the next new line
    int ballsEnd = 0;
    int starsAfterRun = 0;  ///< balance once the settlement paid
    int bought[3] = {0, 0, 0};
    int spent = 0;
    int starsLeft = 0;
    int nextCost = 0;  ///< the next level the policy saves up for
    int recordScore = 0;
    double careerTime = 0.0;  ///< game seconds since start-up when the run was settled
    bool consistent = true;   ///< balance and levels agree with the store and the ledger

    static std::string Header();
    std::string Row() const;
};

struct Sample {
    uint64_t seed = 0;
    std::string strategy, policy;
    int run = 0;
    double t = 0.0;  ///< seconds played
    int wave = 0, line = 0, lines = 0;
    int lineValue = 0;     ///< value of the newest line when it appeared
    int64_t incoming = 0;  ///< value of every line generated so far
    int64_t field = 0;     ///< value still on the field
    int score = 0;
    int balls = 0, firepower = 0;
    float margin = 0.0f;  ///< height of the lowest block above the fail line
    std::string buff;

    static std::string Header();
    std::string Row() const;
};

class CsvFile {
public:
    /// Opens `path` for appending (nothing when empty); false with `error` when it cannot.
    bool Open(const std::string& path, const std::string& header, std::string& error);
    void Write(const std::string& row);
    bool open() const { return out_.is_open(); }

private:
    std::ofstream out_;
};

}  // namespace bot
