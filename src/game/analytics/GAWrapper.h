#pragma once
// The analytics wrapper: every game event goes through here with its exact id, to
// the game-analytics client of the services layer.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class GAWrapper : public bl::Behaviour {
public:
    static GAWrapper* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "GAWrapper"; }

    // Events. Static: they read no state of the wrapper, so a sender never needs a
    // live instance (tests, tools); with no analytics client they are dropped.
    // Game controller.
    static void DE_Enter();
    static void OnProgressionStart(int level);
    static void OnProgressionComplete(int level);
    static void OnProgressionFailScore(int level);
    static void PE_StartGameTimes(int level);
    static void PE_StartGamePeople(int level);
    static void PE_CompleteGamePeople(int level);
    static void PE_FailGameTimes(int level);
    static void PE_FailGamePeople(int level);
    static void PE_ResetClickCount(int level, int count);
    static void PE_SuccessPageInterstitialOnClickNext(int level);
    // Bus.
    static void PE_HeartHitTimes(int level);
    // HUD.
    static void PE_ResetClick(int level);
    static void PE_CompleteReplaypageTimes(int level);
    static void DE_Shop();
    // Result screens.
    static void PE_VideoReviveClick(bool video, int level);
    static void PE_VideoRevive(int level);
    static void RE_VideRevive();
    static void PE_FailPageInterstitialOnClickRestart(int level);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline bl::Ref<GAWrapper> s_instance;
};
