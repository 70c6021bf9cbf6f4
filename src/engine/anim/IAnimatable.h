#pragma once
// Lets a clip animate a component's own float property (a UI image's alpha or
// fill, a colour channel) without the animation module knowing the component.
#include <string_view>

namespace bl {

class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    // Returns false when the component has no property of that name.
    virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
};

} // namespace bl
