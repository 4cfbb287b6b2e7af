// GamePopups: the revive offer and the quit popup, opened when the game controller asks.
#include "ui/GamePopups.h"

#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/ui/QUISingleton.h"

// Screens this one opens; the panel manager needs only their names.
class QuitUICtr;
class RestarUICtr;

void GamePopups::Subscribe() {
    QEventSingleton* bus = QEventSingleton::Instance();
    bus->AddEvent(EventName::OfferRevive, QEventSingleton::NoParAction(&GamePopups::OpenRestarUI));
    bus->AddEvent(EventName::AskQuit, QEventSingleton::NoParAction(&GamePopups::OpenQuitUI));
}

void GamePopups::OpenRestarUI() {
    QUISingleton::Instance()->OpenPanel<RestarUICtr>(ePanelType::Popup);
}

void GamePopups::OpenQuitUI() {
    QUISingleton::Instance()->OpenPanel<QuitUICtr>(ePanelType::Popup);
}
