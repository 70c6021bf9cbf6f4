/*
 * Routes a clip event by its exact function name to the method that emits the matching signal;
 * other names are ignored.
 */
#include "game/framework/AnimationEvent.h"

void AnimationEvent::OnAnimationEvent(const bl::AnimationEventInfo& e) {
    if (e.functionName == "OnAnimFinished") OnAnimFinished();
    else if (e.functionName == "OnAnimFinishedMsgid") OnAnimFinishedMsgid(e.intParameter);
    else if (e.functionName == "OnAnimFinishedMsg") OnAnimFinishedMsg(std::string(e.stringParameter));
}
