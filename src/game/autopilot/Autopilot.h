#pragma once
// A bot that plays the game through the same touch path as a player: it injects
// pointer events at the buttons and the wheel as a finger would (never writing to
// the bus or the controller), steers along the level's route, reverses out when
// stuck, and presses on at the result screens. Each ended attempt is reported as
// one JSON line: {"level":L,"result":"success"|"fail","seconds":S,"resets":R}.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class Autopilot : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Autopilot"; }

    // Stop (Done() true) after this many ended attempts; 0 = never.
    int Attempts = 0;
    // Where the JSON lines go (the app prints them on standard output).
    std::function<void(const std::string&)> Report;

    bool Done() const { return Attempts > 0 && m_ended >= Attempts; }
    int Ended() const { return m_ended; }

    // Pointer ids: one finger for the wheel, another for buttons (multi-touch).
    static constexpr int WheelFinger = 1;
    static constexpr int ButtonFinger = 2;

protected:
    void Awake() override;
    void Update() override;

private:
    enum class Phase { Waiting, Driving, Reversing, Result };
    void Drive();
    void ReleaseWheel();
    bool LiftForStopGuide();
    bool TapObjectWithAction(bl::GameObject* root, const char* method);
    // Takes the free coins and declines the bus on the reward screens; true while one is open.
    bool PressRewardScreens();
    void Tap(const bl::Vec2& uiPoint);
    float WheelAngleFor(float steer) const;
    // True while a full-screen ad covers the game (the autopilot then only deals with it).
    bool HandleShownAd();

    Phase m_phase = Phase::Waiting;
    int m_ended = 0;
    bool m_holding = false;
    bool m_tapPending = false;
    bl::Vec2 m_tapPoint{0, 0};
    float m_fingerAngle = 0; // degrees clockwise from up, around the wheel's centre
    bl::Vec2 m_pressCentre{0, 0}; // UI space: the wheel's centre when the finger went down
    float m_pressRadius = 12;     // UI units: how far from it the finger circles
    double m_readyTime = 0;
    std::uint64_t m_readyFrame = 0; // the frame the level became playable
    double m_pressTime = 0;
    float m_along = -1; // metres along the route, refreshed a few times a second
    double m_stuckSince = -1;
    double m_reverseUntil = 0;
    double m_nextButtonTime = 0;
    bool m_resultReported = false;
    bool m_wasReady = false;
    int m_lastLevel = 0;
    bool m_lastSuccess = false;
    double m_endTime = 0;
    int m_endResets = 0;
};
