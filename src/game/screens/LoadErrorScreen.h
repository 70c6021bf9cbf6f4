#pragma once
// The error screen over the hall when a level cannot be loaded: what is wrong (the
// file and the field at fault) and an OK button that closes it. The hall stays
// under it, so the player can try again or pick another level.
#include <string>

#include "engine/core/Object.h"
#include "game/core/UISingletonScreen.h"

namespace bl {
class Text;
}

class LoadErrorScreen : public UISingletonScreen<LoadErrorScreen> {
public:
    std::string_view TypeName() const override { return "LoadErrorScreen"; }

    bl::Ref<bl::Text> MessageText;

    void SetMessage(const std::string& message);
    const std::string& Message() const { return m_message; }
    void OnClickClose();

private:
    std::string m_message;
};
