#pragma once
// Small value types of the first sandbox network (the network the game mediates
// through): requests, banner sizes, rewards, paid values, response information and
// the initialisation status of its mediation adapters.
#include <cstdint>
#include <map>
#include <string>

namespace bl::svc::ads1 {

// Targeting would go here; the sandbox needs none, so every request is empty.
struct AdRequest {};

enum class AdPosition { Top, Bottom };

// Density-independent units; a full-width size spans the window's width.
struct AdSize {
    int Width = 320;
    int Height = 50;
    bool FullWidth = false;

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    // The anchored adaptive banner for the current orientation at full window width.
    static AdSize AnchoredAdaptiveFullWidth();
    bool operator==(const AdSize&) const = default;
};

struct Reward {
    std::string Type;
    double Amount = 0;
};

struct AdValue {
    std::int64_t ValueMicros = 0;
    std::string CurrencyCode;
};

// Who served a loaded ad. Empty until the ad has loaded.
struct ResponseInfo {
    std::string MediationAdapterClassName;
    std::string ResponseId;
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState State = AdapterState::NotReady;
    std::string Description;
};

// Mediation-adapter class name -> its readiness.
using InitializationStatus = std::map<std::string, AdapterStatus>;

} // namespace bl::svc::ads1
