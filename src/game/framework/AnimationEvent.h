#pragma once
// Entry points for clip events that a scene turns into calls: each fires its list
// (with the id or the message). Listeners connect to the signals.
#include <string>

#include "engine/anim/AnimationEvents.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Signal.h"

class AnimationEvent : public bl::Behaviour, public bl::IAnimationEventReceiver {
public:
    using MsgId = bl::Signal<int>;
    using Msg = bl::Signal<const std::string&>;

    std::string_view TypeName() const override { return "AnimationEvent"; }

    bl::Signal<> onAnimFinished;
    MsgId onAnimFinishedMsgid;
    Msg onAnimFinishedMsg;

    void OnAnimFinished() { onAnimFinished.Emit(); }
    void OnAnimFinishedMsgid(int msgid) { onAnimFinishedMsgid.Emit(msgid); }
    void OnAnimFinishedMsg(const std::string& msg) { onAnimFinishedMsg.Emit(msg); }

    // Clip events "OnAnimFinished", "OnAnimFinishedMsgid" (int), "OnAnimFinishedMsg" (string).
    void OnAnimationEvent(const bl::AnimationEventInfo& e) override;
};
