// QTool: the minutes-and-seconds text.
#include "framework/QTool.h"

std::string QTool::TranSecTimeToShow(int _Sec) {
    // Negative times have no display form; nothing counts below zero.
    if (_Sec < 0) _Sec = 0;
    return std::to_string(_Sec / 600) + std::to_string(_Sec / 60 - (_Sec / 600) * 10) + ":" +
           std::to_string((_Sec % 60) / 10) + std::to_string((_Sec % 60) % 10);
}
