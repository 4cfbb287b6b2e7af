// QSDKManager: the framework's advert service. The game shows no adverts: every operation
// does nothing beyond keeping the banner flag.
#pragma once

#include "framework/MonoSingleton.h"
#include "services/eAdsType.h"

class QSDKManager : public MonoSingleton<QSDKManager> {
    BS_COMPONENT(QSDKManager)
public:
    QSDKManager() = default;
    QSDKManager(const QSDKManager& o) = default;

    bool IsLoadBannerAds = false;  ///< a banner advert has loaded

    void Init() { IsLoadBannerAds = false; }
    void LoadBannerAdsSus() { IsLoadBannerAds = true; }
    void LoadBannerAds() {}
    void LoadInterstialAds() {}
    void LoadVideo() {}
    void StartPlayVideo() {}
    void VideoPlayFinsh() {}
    void VideoPlaFail() {}
    void PlayAdmobAds(eAdsType /*type*/) {}
};
