/*
 * Feeds arbitrary bytes as an order string to one `Ads` component that is built on the first call
 * and kept for later ones. Its networks are replaced by adapters whose `Init` finishes at once, so
 * what runs is the parse, the checks on its result and the text description of it.
 */
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FuzzTargets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdBase.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"

namespace fuzz {
namespace {

// An adapter that never shows anything: the target is the order grammar, not the networks.
class QuietAd : public AdBase {
public:
    explicit QuietAd(::Advertiser a) : m_advertiser(a) {}
    ::Advertiser Advertiser() const override { return m_advertiser; }
    void InitSdkParams() override {}
    bl::Task Init() override { co_return; }

private:
    ::Advertiser m_advertiser;
};

} // namespace

int AdOrder(const std::uint8_t* data, std::size_t size) {
    static Ads* ads = [] {
        bl::Log::SetMinLevel(bl::LogLevel::Error);
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("US");
        static bl::Engine engine;
        engine.SetActiveScene(engine.CreateScene("Main"));
        std::vector<Ads::AdapterFactory> factories;
        for (Advertiser a : {Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd})
            factories.push_back([a]() -> std::unique_ptr<AdBase> { return std::make_unique<QuietAd>(a); });
        Ads::SetAdapterFactories(std::move(factories));
        bl::GameObject* go = bl::GameObject::Create("Ads");
        // The object stays inactive until the component is attached and `adDisabled` is cleared,
        // so activation sees it already set up.
        go->SetActive(false);
        Ads* a = go->AddComponent<Ads>();
        a->adDisabled.clear();
        go->SetActive(true);
        return a;
    }();
    const std::string_view order(reinterpret_cast<const char*>(data), size);
    ads->ParseCfg(order);
    // At most one entry per comma-separated token, each bound to an adapter at a valid unit.
    std::size_t tokens = 1;
    // Counting starts at one because n commas separate n + 1 tokens: "a,b,,c" has three commas and
    // allows up to four entries, and an empty input allows one.
    for (char c : order)
        tokens += c == ',';
    if (ads->Tmp().size() > tokens) std::abort();
    for (const auto& entry : ads->Tmp())
        if (!entry || !entry->AdBase || entry->IdIdx < 0) std::abort();
    (void)Ads::Describe(ads->Tmp());
    return 0;
}

} // namespace fuzz
