#pragma once
// The score block of a result screen: this attempt's score and the best score, or
// the new-record badge in its place.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Text;
}

class ResultScoreUI : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "ResultScoreUI"; }

    bl::Ref<bl::Text> ScoreText;
    bl::Ref<bl::GameObject> NewRecord;
    bl::Ref<bl::Text> BestScoreText;
    // The screen layout's trigger: Refresh() when the block starts.
    bool RefreshOnStart = false;

    void Refresh();

protected:
    void Start() override {
        if (RefreshOnStart) Refresh();
    }
};
