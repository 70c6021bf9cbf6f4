/*
 * Builds one hidden card on its own canvas, then shows, updates and hides it as the sandbox asks.
 * A press on the card only reports to the sandbox; the card goes away when the sandbox answers
 * with CloseFullscreen. The driver behaviour on the canvas passes screen size changes to the
 * sandbox and then calls Refresh, which reads the countdowns back. m_current names the ad on the
 * card and is 0 when none is open, which turns clicks and refreshes into no-ops. Banners live
 * beside the card, one object per ad id in m_banners.
 */
#include "services/adsdk/AdOverlayPresenter.h"

#include <algorithm>
#include <cmath>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/adsdk/Sandbox.h"

namespace bl::svc::ads {

namespace {

const Color kPanel{0.06f, 0.07f, 0.10f, 1.0f}; // opaque: a full-screen ad hides the game
const Color kAccent{0.16f, 0.52f, 0.96f, 1.0f};
const Color kClose{0.92f, 0.92f, 0.94f, 1.0f};
const Color kBanner{0.98f, 0.78f, 0.18f, 1.0f};
const Color kLight{0.95f, 0.96f, 0.98f, 1.0f};
const Color kDark{0.08f, 0.08f, 0.10f, 1.0f};

// Keeps the labels current; the presenter owns the logic, this only gives it a frame.
class AdOverlayDriver : public Behaviour {
public:
    std::string_view TypeName() const override { return "AdOverlayDriver"; }
    AdOverlayPresenter* Owner = nullptr;

protected:
    void Update() override {
        // The presenter's destructor clears Owner, since the destroyed canvas may still get an
        // Update before it is removed.
        if (!Owner) return;
        // The sandbox places banners for the screen the UI lays out for.
        if (auto* ui = Engine::Current().FindSystem<UISystem>()) {
            const auto& c = Sandbox::Config();
            const int w = ui->ScreenWidth(), h = ui->ScreenHeight();
            // The sandbox is told only of a real change, and a size of zero on either side is
            // ignored.
            if (w > 0 && h > 0 && (w != c.ScreenWidth || h != c.ScreenHeight)) Sandbox::SetScreenSize(w, h);
        }
        Owner->Refresh();
    }
};

std::string_view NetworkName(Network n) {
    switch (n) {
    case Network::First:
        return "First network";
    case Network::Second:
        return "Second network";
    case Network::Third:
        return "Third network";
    }
    return "";
}

std::string_view KindName(AdKind k) {
    switch (k) {
    case AdKind::Banner:
        return "banner";
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded video";
    case AdKind::RewardedInterstitial:
        return "rewarded interstitial";
    }
    return "";
}

bool IsRewardedKind(AdKind k) {
    return k == AdKind::Rewarded || k == AdKind::RewardedInterstitial;
}

// A child rect anchored by fractions of its parent, with a fixed pixel offset.
RectTransform* AddRect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
    GameObject* go = GameObject::Create(name, parent);
    RectTransform* rt = go->AddComponent<RectTransform>();
    // With zero size and position the rect fills its anchors exactly. Where both anchors are the
    // same point it has no area until Layout or ShowBanner sizes it.
    rt->SetLayout(anchorMin, anchorMax, pivot, Vec2(0), Vec2(0));
    return rt;
}

Text* AddText(RectTransform* rt, TextAnchor alignment, FontStyle style, const Color& colour) {
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->Alignment = alignment;
    t->Style = style;
    t->Colour = colour;
    // Labels lie over the buttons they name, so they must let presses through.
    t->RaycastTarget = false;
    t->Wrap = false;
    return t;
}

// Pixel sizes grow with the window so the card reads the same on any screen.
float UiScale() {
    const auto& c = Sandbox::Config();
    // Uses the shorter side, so rotating the window keeps the scale: 1080 by 1920 gives 1080 / 720
    // = 1.5, while a side of 300 gives 0.42 and is raised to 0.5.
    return std::clamp(float(std::min(c.ScreenWidth, c.ScreenHeight)) / 720.0f, 0.5f, 4.0f);
}

} // namespace

AdOverlayPresenter::AdOverlayPresenter(int sortingOrder) {
    Build(sortingOrder);
}

AdOverlayPresenter::~AdOverlayPresenter() {
    // Detaches only while this presenter is the attached one; a presenter set in its place stays
    // attached.
    if (&Sandbox::Presenter() == this) Sandbox::SetPresenter(nullptr);
    m_connections.clear();
    m_banners.clear();
    // During shutdown the engine may already be gone, and then the canvas must not be touched.
    if (m_root && Engine::HasCurrent()) {
        if (auto* driver = m_root->GetComponent<AdOverlayDriver>()) driver->Owner = nullptr;
        GameObject::Destroy(m_root.Get());
    }
}

void AdOverlayPresenter::Build(int sortingOrder) {
    GameObject* root = GameObject::Create("AdOverlay", Engine::Current().PersistentScene());
    m_root = root;
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SortingOrder = sortingOrder;
    // One canvas unit per pixel: the sandbox hands over banner rects in pixels.
    canvas->ScaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->ConstantScaleFactor = 1;
    root->AddComponent<AdOverlayDriver>()->Owner = this;
    Transform* rootT = root->transform();

    RectTransform* panel = AddRect("Fullscreen", rootT, Vec2(0), Vec2(1), Vec2(0.5f));
    m_panel = panel->gameObject();
    panel->gameObject()->AddComponent<Image>()->Colour = kPanel; // also stops presses reaching the game

    // Anchored and pivoted at the top edge, so the negative offsets in Layout count pixels down
    // from the top of the window.
    m_title = AddText(AddRect("Title", panel, Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1)),
                      TextAnchor::MiddleCenter, FontStyle::Bold, kLight);
    m_subtitle = AddText(AddRect("Subtitle", panel, Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1)),
                         TextAnchor::MiddleCenter, FontStyle::Normal, kLight);

    // Sized by its anchors alone, so Layout sets only its font and corners. In a 1080 by 1920
    // window it covers 60% by 40%, which is 648 by 768 pixels.
    RectTransform* body = AddRect("AdBody", panel, Vec2(0.2f, 0.28f), Vec2(0.8f, 0.68f), Vec2(0.5f));
    auto* bodyImage = body->gameObject()->AddComponent<Image>();
    bodyImage->Colour = kAccent;
    bodyImage->Shape = ImageShape::RoundedRectangle;
    bodyImage->Thickness = 0; // filled, not an outline
    m_body = body->gameObject()->AddComponent<Button>();
    Text* bodyLabel = AddText(AddRect("Label", body, Vec2(0), Vec2(1), Vec2(0.5f)), TextAnchor::MiddleCenter,
                              FontStyle::Bold, kLight);
    bodyLabel->SetText("Your ad here - press to visit the advertiser");

    m_countdown = AddText(AddRect("Countdown", panel, Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0)),
                          TextAnchor::MiddleCenter, FontStyle::Normal, kLight);

    RectTransform* close = AddRect("Close", panel, Vec2(1, 1), Vec2(1, 1), Vec2(1, 1));
    auto* closeImage = close->gameObject()->AddComponent<Image>();
    closeImage->Colour = kClose;
    closeImage->Shape = ImageShape::RoundedRectangle;
    closeImage->Corners = CornerStyle::Rounded;
    closeImage->Thickness = 0;
    m_close = close->gameObject()->AddComponent<Button>();
    m_closeLabel = AddText(AddRect("Label", close, Vec2(0), Vec2(1), Vec2(0.5f)), TextAnchor::MiddleCenter,
                           FontStyle::Bold, kDark);

    // Both handlers read m_current at the moment of the click, so one pair of connections made
    // here serves every later ad.
    m_connections.push_back(m_close->OnClick.Connect([this] {
        if (m_current) Sandbox::PressClose(m_current);
    }));
    m_connections.push_back(m_body->OnClick.Connect([this] {
        if (m_current) Sandbox::PressAd(m_current);
    }));

    m_panel->SetActive(false);
    // Must come after all the parts exist, because Layout uses the labels and buttons without
    // checking them.
    Layout();
}

// Sizes in pixels, from the window; run whenever a card opens.
void AdOverlayPresenter::Layout() {
    const float s = UiScale();
    auto place = [](Component* c, Vec2 size, Vec2 pos) {
        auto* rt = dynamic_cast<RectTransform*>(c->gameObject()->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
    };
    m_title->FontSize = 56 * s;
    // The labels stretch across the panel, so a width of 0 means full width. At scale 1 the title
    // covers 40 to 120 pixels below the top and the subtitle follows from 120 to 164.
    place(m_title.Get(), Vec2(0, 80 * s), Vec2(0, -40 * s));
    m_subtitle->FontSize = 28 * s;
    place(m_subtitle.Get(), Vec2(0, 44 * s), Vec2(0, -120 * s));
    if (auto* label = m_body->gameObject()->GetComponentInChildren<Text>()) label->FontSize = 30 * s;
    m_body->gameObject()->GetComponent<Image>()->CornerRadius = 24 * s;
    m_countdown->FontSize = 34 * s;
    place(m_countdown.Get(), Vec2(0, 60 * s), Vec2(0, 70 * s));
    m_closeLabel->FontSize = 28 * s;
    place(m_close.Get(), Vec2(260 * s, 72 * s), Vec2(-28 * s, -28 * s));
}

// The times are not used here, because Refresh asks the sandbox for the remaining seconds instead.
void AdOverlayPresenter::ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes&) {
    if (!m_panel) return;
    m_current = id;
    m_currentKind = kind;
    m_shownSeconds = -1;
    // No real phase is -1, so the Refresh below writes the labels even if the previous card ended
    // in the same phase.
    m_shownPhase = -1;
    Layout();
    m_title->SetText("Sandbox ad");
    m_subtitle->SetText(fmt::format("{} - {}", NetworkName(network), KindName(kind)));
    m_panel->SetActive(true);
    m_panel->transform()->SetAsLastSibling();
    Refresh();
}

void AdOverlayPresenter::CloseFullscreen(AdId id) {
    // A close for an ad that is no longer on the card must not take down the one that replaced it.
    if (id != m_current) return;
    m_current = 0;
    if (m_panel) m_panel->SetActive(false);
}

// Works out a phase and a whole number of seconds, and touches the labels only when either differs
// from what is shown. The phase decides both the countdown text and the close button.
void AdOverlayPresenter::Refresh() {
    if (!m_current || !m_panel) return;
    const double closeIn = Sandbox::CloseRemaining(m_current);
    int phase;   // 0 waiting for close, 1 closable, 2 reward pending, 3 reward granted
    double wait; // seconds shown in the countdown
    if (IsRewardedKind(m_currentKind)) {
        auto info = Sandbox::Find(m_current);
        // An ad the sandbox no longer finds counts as not granted.
        const bool granted = info && info->RewardGranted;
        phase = granted ? 3 : 2;
        wait = granted ? 0 : Sandbox::RewardRemaining(m_current);
    } else {
        phase = closeIn > 0 ? 0 : 1;
        wait = closeIn;
    }
    // Rounds up, so 4.2 seconds left reads 5 and the number reaches 0 only when the wait is over.
    const int seconds = int(std::ceil(wait));
    if (phase == m_shownPhase && seconds == m_shownSeconds) return;
    m_shownPhase = phase;
    m_shownSeconds = seconds;
    switch (phase) {
    case 0:
        m_countdown->SetText(fmt::format("Close in {} s", seconds));
        break;
    case 1:
        m_countdown->SetText("");
        break;
    case 2:
        m_countdown->SetText(fmt::format("Reward in {} s", seconds));
        break;
    case 3:
        m_countdown->SetText("Reward granted");
        break;
    }
    m_close->gameObject()->SetActive(phase != 0);
    // In phase 2 closing gives up the reward, so the label warns of it.
    m_closeLabel->SetText(phase == 2 ? "Skip (no reward)" : "Close");
}

void AdOverlayPresenter::ShowBanner(AdId id, Network network, const BannerRect& rect) {
    if (!m_root) return;
    // The first call for an id adds an empty entry and builds the strip; later calls find the
    // object and only move, resize and show it.
    auto& entry = m_banners[id];
    if (!entry.Object) {
        RectTransform* rt = AddRect("Banner", m_root->transform(), Vec2(0), Vec2(0), Vec2(0));
        entry.Object = rt->gameObject();
        rt->gameObject()->AddComponent<Image>()->Colour = kBanner;
        auto* button = rt->gameObject()->AddComponent<Button>();
        // Captures the banner's own id, so a press does not depend on which ad the card shows.
        entry.Click = button->OnClick.Connect([id] { Sandbox::PressAd(id); });
        Text* label = AddText(AddRect("Label", rt, Vec2(0), Vec2(1), Vec2(0.5f)), TextAnchor::MiddleCenter,
                              FontStyle::Bold, kDark);
        label->SetText(fmt::format("Sandbox banner - {}", NetworkName(network)));
        // Behind the full-screen card, which is always the last child.
        if (m_panel) m_panel->transform()->SetAsLastSibling();
    }
    auto* rt = dynamic_cast<RectTransform*>(entry.Object->transform());
    // The sandbox's rects are top-left based; the UI's y axis points up.
    const int screenH = Sandbox::Config().ScreenHeight;
    rt->SetSizeDelta(Vec2(float(rect.Width), float(rect.Height)));
    // Anchors and pivot are at the bottom left, so the y needed is the gap below the strip. On a
    // screen 1920 high, a 100 high banner at Y 1820 lands at 0, and one at Y 0 lands at 1820.
    rt->SetAnchoredPosition(Vec2(float(rect.X), float(screenH - rect.Y - rect.Height)));
    if (auto* label = entry.Object->GetComponentInChildren<Text>())
        label->FontSize = float(rect.Height) * 0.4f;
    entry.Object->SetActive(true);
}

void AdOverlayPresenter::HideBanner(AdId id) {
    auto it = m_banners.find(id);
    if (it == m_banners.end()) return;
    // The object goes first, as erasing the entry drops the reference used to reach it. A later
    // ShowBanner with the same id builds a new strip.
    if (it->second.Object) GameObject::Destroy(it->second.Object.Get());
    m_banners.erase(it);
}

GameObject* AdOverlayPresenter::BannerObject(AdId id) const {
    auto it = m_banners.find(id);
    return it == m_banners.end() ? nullptr : it->second.Object.Get();
}

} // namespace bl::svc::ads
