#pragma once
// Starts the analytics back-ends at launch, then tells the game the analytics
// layer is ready (Game::IsAnalysisInited).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/analytics/IAnalysis.h"

class Analysis : public bl::Behaviour {
public:
    static Analysis* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "Analysis"; }

    std::vector<std::unique_ptr<IAnalysis>> list;

    // Adds the social back-end, starts every member in order, then sets the flag
    // whether or not a back-end finished its own start.
    void Init();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline bl::Ref<Analysis> s_instance;
};
