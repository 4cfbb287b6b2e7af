// GameMain: the timed buffs (ice, speed, firepower). One is in effect at a time; every
// buff routine, when its time is up, ends whatever buff is in effect then.
#include <string>

#include "engine/core/Log.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/Economy.h"
#include "game/GameMain.h"

void GameMain::StopBuff() {
    switch (bt1) {
        case BuffType::BuffIce:
            blockSetSpeed = 0.3f;
            break;
        case BuffType::BuffSpeed:
            ballSpeed = tempSpeed;
            break;
        case BuffType::BuffFirePower:
            firepower = tempFirePower;
            break;
        case BuffType::none:
            break;
    }
    bt1 = BuffType::none;
}

void GameMain::Startbuff(BuffType buff, int seconds) {
    // The running routine is left alone: its end will end the new buff (see the header).
    StopBuff();
    QEventSingleton::Instance()->RunEvent(EventName::ShowBuffTime, static_cast<float>(buff));
    bt1 = buff;
    StartRoutine("BuffTimeReduce", BuffTimeReduce(seconds));
}

engine::Routine GameMain::BuffTimeReduce(int seconds) {
    tempSerial = static_cast<int>(bt1);
    engine::Log::Info("tempSerial " + std::to_string(tempSerial));
    switch (bt1) {
        case BuffType::BuffIce:
            blockSetSpeed = 0.0f;
            engine::Log::Info("buffTimeIce " + std::to_string(seconds));
            break;
        case BuffType::BuffSpeed:
            tempSpeed = ballSpeed;
            ballSpeed = ballSpeed * 2.0f;
            engine::Log::Info("buffTimeCount " + std::to_string(seconds));
            break;
        case BuffType::BuffFirePower:
            tempFirePower = firepower;
            firepower = Economy::Mul(firepower, 2);
            engine::Log::Info("buffTimeCountFire " + std::to_string(firepower));
            break;
        case BuffType::none:
            break;
    }
    co_await engine::WaitForSeconds{static_cast<float>(seconds)};
    StopBuff();
}
