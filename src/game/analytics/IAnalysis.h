#pragma once
// One analytics back-end started at launch by Analysis.
class IAnalysis {
public:
    virtual ~IAnalysis() = default;
    virtual void Init() = 0;
};
