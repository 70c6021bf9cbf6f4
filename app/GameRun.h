#pragma once
// One run of the game, split so that a loop of either kind can drive it: the
// desktop calls Frame() in a while loop, the browser calls it from its animation
// frame (a page must never block). Start() does what used to come before the
// loop, Frame() is one pass of it, Finish() what came after.
//
//   GameRun run(options);
//   if (!run.Start()) return run.Status();
//   while (run.Frame()) {}
//   return run.Finish();
#include <memory>

#include "AppOptions.h"

class GameRun {
public:
    explicit GameRun(const AppOptions& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Opens the profile, the services, the window (or the null backends) and the
    // first scene. False when the run cannot start; Status() then says why.
    bool Start();
    // Runs one frame. False once the run should stop (frame or time limit, window
    // closed, autopilot or replay done, interrupted, or a fatal load error); the
    // frame that returns false has run nothing when a limit was already reached.
    bool Frame();
    // Ends the run (remembered window placement, recording's end, audio) and
    // returns the process status; the rest is released by the destructor.
    int Finish();
    // The exit status so far (final after Finish, or after Start failed).
    int Status() const { return m_status; }
    long FrameCount() const { return m_frame; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_status = 0;
    long m_frame = 0;
    bool m_started = false;
    bool m_fatal = false;
    bool m_finished = false;
};
