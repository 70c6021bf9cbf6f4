#pragma once
// Value types of the second sandbox network.
namespace bl::svc::ads2 {

// The second network's banners span the window's width; only the standard
// height is offered (50 density-independent units).
enum class AdViewSize { StandardHeight50 };

enum class AdPosition { Top, Bottom };

} // namespace bl::svc::ads2
