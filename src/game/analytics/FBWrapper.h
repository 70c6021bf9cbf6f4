#pragma once
// Starts the social/attribution service: app activation and advertiser tracking.
#include "game/analytics/IAnalysis.h"

class FBWrapper : public IAnalysis {
public:
    void Init() override;
    static void FB_InitCallback();
    // The service's own interface hid or showed the game; the game is not paused here.
    static void FB_OnHidePylon(bool isGameShown);
};
