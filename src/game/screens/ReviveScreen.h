#pragma once
// The revive screen shell; the failure screen carries the revive offer itself.
#include "game/core/UIScreen.h"

class ReviveScreen : public UIScreen {
public:
    std::string_view TypeName() const override { return "ReviveScreen"; }
};
