// QTool: small formatting tools of the framework.
#pragma once

#include <string>

class QTool {
public:
    QTool() = delete;

    /// Seconds as minutes and seconds, "MM:SS": 125 -> "02:05", 6000 -> "100:00". Minutes
    /// take at least two digits and grow past two from 100 minutes on. A negative input
    /// reads as 0.
    static std::string TranSecTimeToShow(int _Sec);
};
