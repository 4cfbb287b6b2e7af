// eAdsType: the advert placements of the framework's advert service.
#pragma once

enum class eAdsType {
    Menu_StartGame = 0,
    Gaming_NewGame = 1,
};
