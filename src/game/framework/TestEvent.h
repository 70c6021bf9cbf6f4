#pragma once
// The framework's own sample event ("Test"): proves the bus finds its module's
// declarations.
#include "game/framework/AEvent.h"

class TestEvent : public AEvent<> {
public:
    void Run() override;
};
