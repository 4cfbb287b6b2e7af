// Rows of the bot's CSV files.
#include "app/bot/RunLog.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace bot {

namespace {
// Fixes two decimals, so 7.5 becomes "7.50". Sample::Row also uses it for the margin, which is a
// height and not a time.
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}
}  // namespace

// The names must match Row() in order and number, and nothing checks this: a new column has to go
// into both at the same place.
std::string RunRecord::Header() {
    return "seed,strategy,policy,run,count_level,fire_level,speed_level,balls_start,"
           "stars_before,survival_s,score,wave,line,lines,stars_earned,star_pickups,"
           "ball_pickups,bosses,buff_ice,buff_speed,buff_fire,revives,revive_gap_s,"
           "revive_wait_s,balls_end,stars_after_run,bought_count,bought_fire,bought_speed,"
           "spent,stars_left,next_cost,record_score,career_s,consistent";
}

// A negative revive time is written as an empty cell, which keeps later columns in place and keeps
// -1 from being read as a duration; a real 0 still prints "0.00". Text is not quoted, so strategy
// and policy must contain no commas, which holds for the names BotOptions accepts.
std::string RunRecord::Row() const {
    std::ostringstream o;
    o << seed << ',' << strategy << ',' << policy << ',' << run << ',' << countLevel << ','
      << fireLevel << ',' << speedLevel << ',' << ballsStart << ',' << starsBefore << ','
      << Seconds(survival) << ',' << score << ',' << wave << ',' << line << ',' << lines << ','
      << starsEarned << ',' << starPickups << ',' << ballPickups << ',' << bosses << ',' << buffs[0]
      << ',' << buffs[1] << ',' << buffs[2] << ',' << revives << ','
      << (reviveGap < 0 ? std::string() : Seconds(reviveGap)) << ','
      << (reviveWait < 0 ? std::string() : Seconds(reviveWait)) << ',' << ballsEnd << ','
      << starsAfterRun << ',' << bought[0] << ',' << bought[1] << ',' << bought[2] << ',' << spent
      << ',' << starsLeft << ',' << nextCost << ',' << recordScore << ',' << Seconds(careerTime)
      << ',' << (consistent ? 1 : 0);
    return o.str();
}

std::string Sample::Header() {
    return "seed,strategy,policy,run,t,wave,line,lines,line_value,incoming,field,score,balls,"
           "firepower,margin,buff";
}

// Follows the column order of Sample::Header(); `buff` is written unquoted too, so it must hold no
// comma.
std::string Sample::Row() const {
    std::ostringstream o;
    o << seed << ',' << strategy << ',' << policy << ',' << run << ',' << Seconds(t) << ',' << wave
      << ',' << line << ',' << lines << ',' << lineValue << ',' << incoming << ',' << field << ','
      << score << ',' << balls << ',' << firepower << ',' << Seconds(margin) << ',' << buff;
    return o.str();
}

// An empty path counts as success and leaves the stream closed. Write() then does nothing, so
// callers need not ask whether a file was wanted.
bool CsvFile::Open(const std::string& path, const std::string& header, std::string& error) {
    if (path.empty()) return true;
    std::error_code ec;
    // Must be decided before the open below, because opening for append creates a missing file. An
    // existing file of size 0 also gets the header.
    const bool fresh =
        !std::filesystem::exists(path, ec) || std::filesystem::file_size(path, ec) == 0;
    // Append mode keeps the rows already there; binary mode keeps each line end a single '\n' on
    // Windows too.
    out_.open(path, std::ios::app | std::ios::binary);
    if (!out_) {
        error = "cannot write " + path;
        return false;
    }
    if (fresh) Write(header);
    return true;
}

void CsvFile::Write(const std::string& row) {
    if (!out_.is_open()) return;
    out_ << row << '\n';
    out_.flush();
}

}  // namespace bot
