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

void GameMain::Startbuff(BuffType bt, int buffTime) {
    // The running routine is left alone: its end will end the new buff (see the header).
    StopBuff();
    QEventSingleton::Instance()->RunEvent(EventName::ShowBuffTime, static_cast<float>(bt));
    bt1 = bt;
    StartRoutine("BuffTimeReduce", BuffTimeReduce(buffTime));
}

engine::Routine GameMain::BuffTimeReduce(int buffTime) {
    tempSerial = static_cast<int>(bt1);
    engine::Log::Info("tempSerial " + std::to_string(tempSerial));
    switch (bt1) {
        case BuffType::BuffIce:
            blockSetSpeed = 0.0f;
            engine::Log::Info("buffTimeIce " + std::to_string(buffTime));
            break;
        case BuffType::BuffSpeed:
            tempSpeed = ballSpeed;
            ballSpeed = ballSpeed * 2.0f;
            engine::Log::Info("buffTimeCount " + std::to_string(buffTime));
            break;
        case BuffType::BuffFirePower:
            tempFirePower = firepower;
            firepower = Economy::Mul(firepower, 2);
            engine::Log::Info("buffTimeCountFire " + std::to_string(firepower));
            break;
        case BuffType::none:
            break;
    }
    co_await engine::WaitForSeconds{static_cast<float>(buffTime)};
    StopBuff();
}
