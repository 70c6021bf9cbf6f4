/*
 * Draws the sandbox's ads on an overlay canvas and sends presses back to the sandbox. Show and
 * close calls record what should be visible, and a behaviour on the canvas calls Refresh each
 * frame to update countdowns and strips from the sandbox's clock. A press changes nothing on
 * screen by itself: the overlay goes only when CloseFullscreen is called. The current ad id and
 * the banner entries are held apart from the canvas, so it can be built late or again. For that
 * reason the show calls and Refresh start with EnsureBuilt and then check that a root exists.
 */
#include "services/adsdk/UiAdPresenter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/adsdk/Sandbox.h"

namespace bl::svc::ads {
namespace {

// Calls the presenter's Refresh once a frame. The presenter clears Owner before it
// goes away (the canvas itself is only removed at the end of that frame).
class UiAdPresenterDriver : public Behaviour {
public:
    std::string_view TypeName() const override { return "UiAdPresenterDriver"; }
    UiAdPresenter* Owner = nullptr;

protected:
    void Update() override {
        if (!Owner) return;
        // The sandbox sizes and places banners for the screen the UI lays out for.
        if (auto* ui = Engine::Current().FindSystem<UISystem>()) {
            const auto& c = Sandbox::Config();
            const int w = ui->ScreenWidth(), h = ui->ScreenHeight();
            // A zero size is skipped, so the configuration keeps its last usable size. Comparing
            // first means the sandbox is told only of a real change, not once a frame.
            if (w > 0 && h > 0 && (w != c.ScreenWidth || h != c.ScreenHeight)) Sandbox::SetScreenSize(w, h);
        }
        Owner->Refresh();
    }
};

// Creative colours the full-screen panel and the banner's "Open" button; Accent colours the circle
// on the panel. The text pointers refer to string literals, so nobody frees them.
struct Look {
    Color Creative;
    Color Accent;
    const char* Headline;
    const char* Tagline;
};

// A made-up advertiser per network, so screenshots tell the networks apart.
const Look& LookFor(Network n) {
    // Rows are indexed by the numeric value of Network, so their order must follow the enum.
    static const Look looks[3] = {
        {{0.13f, 0.40f, 0.86f, 1},
         {0.55f, 0.75f, 1.0f, 0.35f},
         "Sky Courier",
         "Deliver parcels across the clouds. Play free!"},
        {{0.42f, 0.22f, 0.80f, 1},
         {0.85f, 0.65f, 1.0f, 0.35f},
         "Puzzle Lagoon",
         "Three hundred levels of calm. Tap to play."},
        {{0.00f, 0.56f, 0.52f, 1},
         {0.55f, 1.0f, 0.90f, 0.30f},
         "Tiny Harbour",
         "Build the busiest port on the coast."},
    };
    // The clamp keeps an out-of-range value inside the table: 3 would give the third row.
    return looks[std::clamp(int(n), 0, 2)];
}

// The prefix must bring its own trailing space or separator, because the network name is appended
// directly to it.
std::string NetworkCaption(Network n, std::string_view prefix) {
    std::string s(prefix);
    s += ToString(n);
    s += " network";
    return s;
}

// Offsets count upwards, so a rect hung from its parent's top edge takes a negative y: {28, -28}
// is 28 units in and 28 down.
RectTransform* MakeRect(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                        Vec2 size, Vec2 pos) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetLayout(anchorMin, anchorMax, pivot, size, pos);
    return rt;
}

// Anchors on opposite corners with zero size and offset make the rect follow its parent's size.
RectTransform* Stretch(const char* name, Transform* parent) {
    return MakeRect(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// Raycasting is off by default so that decoration does not take presses meant for the button
// beneath it.
Image* AddImage(RectTransform* rt, Color colour, ImageShape shape = ImageShape::Rectangle, float radius = 0,
                bool raycast = false) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->Colour = colour;
    img->Shape = shape;
    img->CornerRadius = radius;
    img->RaycastTarget = raycast;
    return img;
}

Text* AddText(RectTransform* rt, std::string_view content, float size, Color colour, TextAnchor align,
              FontStyle style = FontStyle::Normal) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(content);
    t->FontSize = size;
    t->Colour = colour;
    t->Alignment = align;
    t->Style = style;
    t->Wrap = true;
    t->RaycastTarget = false;
    return t;
}

// A button whose own image is the press target, tinted a little when pressed.
Button* MakeButton(Image* img) {
    // AddImage leaves this off unless asked, and without it the button would receive no presses.
    img->RaycastTarget = true;
    auto* b = img->gameObject()->AddComponent<Button>();
    b->TargetGraphic = img;
    b->Colors.HighlightedColor = Color(0.95f, 0.95f, 0.95f, 1);
    b->Colors.PressedColor = Color(0.80f, 0.80f, 0.80f, 1);
    return b;
}

const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kMuted{0.42f, 0.43f, 0.47f, 1};
const Color kBadge{1.0f, 0.76f, 0.10f, 1};
const Color kWhite{1, 1, 1, 1};

// Owned here: InstallUiAdPresenter creates it and UninstallUiAdPresenter deletes it. Null means
// none is installed.
UiAdPresenter* s_installed = nullptr;

} // namespace

// Without a running engine this builds nothing, and a later show call or Refresh tries again.
UiAdPresenter::UiAdPresenter() {
    EnsureBuilt();
}

UiAdPresenter::~UiAdPresenter() {
    // Detach only if this presenter is the attached one, so that destroying it does not unseat
    // another.
    if (&Sandbox::Presenter() == this) Sandbox::SetPresenter(nullptr);
    // The button handlers capture this, and the canvas lasts until the end of the frame, so the
    // connections are dropped first.
    m_connections.clear();
    m_bannerEntries.clear();
    if (GameObject* root = m_root.Get()) {
        if (auto* driver = root->GetComponent<UiAdPresenterDriver>()) driver->Owner = nullptr;
        GameObject::Destroy(root);
    }
}

// Returns at once while the canvas exists. Without an engine m_root stays null, which callers must
// check before touching any widget.
void UiAdPresenter::EnsureBuilt() {
    if (m_root || !Engine::HasCurrent()) return;
    // A new engine (or a canvas someone destroyed): build afresh and put back
    // whatever the sandbox still has on screen.
    m_connections.clear();
    // Must come before the loop, since BuildBanner parents its strips to the m_banners object made
    // here.
    Build();
    for (auto& [id, entry] : m_bannerEntries)
        BuildBanner(id, entry);
}

// Creates the whole widget tree once and keeps references to the parts that change later. Texts
// and colours set here for the first network are placeholders that ShowFullscreen replaces.
void UiAdPresenter::Build() {
    GameObject* root = GameObject::Create("AdOverlayCanvas");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SortingOrder = SortingOrder;
    canvas->ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->ReferenceResolution = {1280, 720};
    canvas->MatchWidthOrHeight = 0.5f;
    // This link drives the overlay: without it the countdown would stand still and the close
    // button would not appear when its delay ends.
    root->AddComponent<UiAdPresenterDriver>()->Owner = this;
    m_root = root;
    m_canvas = canvas;

    // Banners first: a full-screen ad covers them.
    m_banners = Stretch("Banners", root->transform())->gameObject();

    // The backdrop is a raycast target over the whole window: while an ad is up,
    // every press lands here and none reaches the game.
    RectTransform* overlay = Stretch("Fullscreen", root->transform());
    AddImage(overlay, Color(0, 0, 0, 0.80f), ImageShape::Rectangle, 0, true);
    m_overlay = overlay->gameObject();

    RectTransform* card =
        MakeRect("Card", overlay, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {640, 420}, {0, 0});
    AddImage(card, Color(0.98f, 0.98f, 0.98f, 1), ImageShape::RoundedRectangle, 22, true);
    m_card = card->gameObject();

    const Vec2 topLeft{0, 1};
    RectTransform* badge = MakeRect("Badge", card, topLeft, topLeft, topLeft, {48, 28}, {28, -28});
    AddImage(badge, kBadge, ImageShape::RoundedRectangle, 6);
    AddText(Stretch("Text", badge), "Ad", 17, kInk, TextAnchor::MiddleCenter, FontStyle::Bold)
        ->SetCaptionKey("Ad");

    RectTransform* title = MakeRect("Title", card, topLeft, topLeft, topLeft, {420, 40}, {90, -22});
    m_title = AddText(title, "Advertisement", 28, kInk, TextAnchor::MiddleLeft, FontStyle::Bold);
    m_title->SetCaptionKey("Advertisement");

    RectTransform* network = MakeRect("Network", card, topLeft, topLeft, topLeft, {584, 26}, {28, -70});
    m_network = AddText(network, "", 17, kMuted, TextAnchor::MiddleLeft);

    RectTransform* creative = MakeRect("Creative", card, topLeft, topLeft, topLeft, {584, 210}, {28, -106});
    m_creativeImage = AddImage(creative, LookFor(Network::First).Creative, ImageShape::RoundedRectangle, 16);
    m_creative = MakeButton(m_creativeImage.Get());
    {
        // ShowFullscreen finds "Sun" and "Tagline" by name among the creative's children, so
        // renaming or reparenting either one stops its update.
        RectTransform* sun =
            MakeRect("Sun", creative, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {170, 170}, {-100, 4});
        AddImage(sun, LookFor(Network::First).Accent, ImageShape::Circle);
        RectTransform* ring =
            MakeRect("Ring", creative, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {110, 110}, {-100, 4});
        auto* ringImg = AddImage(ring, Color(1, 1, 1, 0.55f), ImageShape::Ring);
        ringImg->Thickness = 10;
        RectTransform* headline =
            MakeRect("Headline", creative, {0, 0.5f}, {0, 0.5f}, {0, 0}, {380, 52}, {30, 6});
        m_headline = AddText(headline, LookFor(Network::First).Headline, 38, kWhite, TextAnchor::LowerLeft,
                             FontStyle::Bold);
        RectTransform* tagline =
            MakeRect("Tagline", creative, {0, 0.5f}, {0, 0.5f}, {0, 1}, {360, 56}, {30, -4});
        AddText(tagline, "", 18, Color(1, 1, 1, 0.9f), TextAnchor::UpperLeft);
        RectTransform* rating =
            MakeRect("Rating", creative, {0, 0.5f}, {0, 0.5f}, {0, 1}, {360, 30}, {30, -40});
        AddText(rating, "Rated 4.8  \xC2\xB7  Free  \xC2\xB7  Plays offline", 17, Color(1, 0.86f, 0.35f, 1),
                TextAnchor::MiddleLeft);
        // Spans the creative's width less 32 units: 584 - 32 = 552. ShowFullscreen hides this
        // track through its "Fill" child's parent, so the nesting matters.
        RectTransform* track = MakeRect("Progress", creative, {0, 0}, {1, 0}, {0.5f, 0}, {-32, 6}, {0, 14});
        AddImage(track, Color(1, 1, 1, 0.25f), ImageShape::RoundedRectangle, 3);
        m_progress = AddImage(Stretch("Fill", track), Color(1, 1, 1, 0.95f), ImageShape::RoundedRectangle, 3);
        m_progress->Type = ImageType::Filled;
        m_progress->Method = FillMethod::Horizontal;
        m_progress->FillAmount = 0;
    }

    // The footer shares the 640-unit card: the countdown covers 28 to 408 and the call-to-action
    // 442 to 612, leaving 34 units between them.
    RectTransform* countdown = MakeRect("Countdown", card, {0, 0}, {0, 0}, {0, 0}, {380, 52}, {28, 24});
    m_countdown = AddText(countdown, "", 21, kMuted, TextAnchor::MiddleLeft);

    RectTransform* cta = MakeRect("Cta", card, {1, 0}, {1, 0}, {1, 0}, {170, 52}, {-28, 24});
    auto* ctaImg = AddImage(cta, Color(0.13f, 0.66f, 0.30f, 1), ImageShape::RoundedRectangle);
    ctaImg->Corners = CornerStyle::Rounded;
    m_cta = MakeButton(ctaImg);
    AddText(Stretch("Text", cta), "Install", 22, kWhite, TextAnchor::MiddleCenter, FontStyle::Bold)
        ->SetCaptionKey("Install");

    // The close button sits on the card's top-right corner: a dark disc with a
    // light rim, readable over the card and over the backdrop alike.
    RectTransform* close = MakeRect("Close", card, {1, 1}, {1, 1}, {0.5f, 0.5f}, {56, 56}, {-6, -6});
    auto* rim = AddImage(close, Color(0.96f, 0.96f, 0.96f, 1), ImageShape::Circle);
    m_close = MakeButton(rim);
    // 46 units inside 56 leaves a rim 5 units wide. The disc and the cross are not raycast
    // targets, so the rim's button takes the press.
    RectTransform* disc = MakeRect("Disc", close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {46, 46}, {0, 0});
    AddImage(disc, Color(0.16f, 0.16f, 0.18f, 1), ImageShape::Circle);
    AddText(Stretch("Cross", close), "\xC3\x97", 32, kWhite, TextAnchor::MiddleCenter, FontStyle::Bold);

    // The id is read when the press happens, so one connection serves successive ads. The sandbox
    // may still refuse the press.
    m_connections.push_back(m_close->OnClick.Connect([this] {
        if (m_current) Sandbox::PressClose(m_current);
    }));
    auto pressAd = [this] {
        if (m_current) Sandbox::PressAd(m_current);
    };
    m_connections.push_back(m_creative->OnClick.Connect(pressAd));
    m_connections.push_back(m_cta->OnClick.Connect(pressAd));

    // Hidden on a first build with no ad, but active at once if the canvas is rebuilt while an ad
    // is up.
    m_overlay->SetActive(m_current != 0);
    GameObject::DontDestroyOnLoad(root);
}

// The ad is recorded before the root check, so one opened without an engine still brings up the
// overlay when the canvas is built.
void UiAdPresenter::ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) {
    EnsureBuilt();
    m_current = id;
    m_kind = kind;
    m_times = times;
    // Remaining seconds are not negative, so -2 matches no real value and forces the text to be
    // written, even if the previous ad stopped on the same number.
    m_shownSeconds = -2;
    if (!m_root) return;
    const Look& look = LookFor(network);
    const bool rewarded = kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
    m_network->SetText(NetworkCaption(network, rewarded ? "Rewarded video \xC2\xB7 sandbox " : "Sandbox "));
    m_creativeImage->Colour = look.Creative;
    m_headline->SetText(look.Headline);
    if (auto* tagline = m_creativeImage->transform()->Find("Tagline"))
        if (auto* t = tagline->gameObject()->GetComponent<Text>()) t->SetText(look.Tagline);
    if (auto* sun = m_creativeImage->transform()->Find("Sun"))
        if (auto* img = sun->gameObject()->GetComponent<Image>()) img->Colour = look.Accent;
    // Switches the whole track, not just the fill, so an ad without a reward countdown shows no
    // empty bar.
    m_progress->transform()->Parent()->gameObject()->SetActive(rewarded && times.RewardAfter > 0);
    m_progress->FillAmount = 0;
    ShowCloseButton(times.CloseAfter <= 0);
    m_overlay->SetActive(true);
    // Fills in the countdown now, so the first frame does not show the previous ad's text.
    Refresh();
}

void UiAdPresenter::CloseFullscreen(AdId id) {
    // A close for an ad that is no longer current is ignored, so it cannot take down its
    // successor.
    if (id != m_current) return;
    m_current = 0;
    if (m_overlay) m_overlay->SetActive(false);
}

void UiAdPresenter::ShowBanner(AdId id, Network network, const BannerRect& rect) {
    EnsureBuilt();
    // A known id keeps its entry and strip, so a moved banner is laid out again rather than
    // duplicated.
    auto [it, added] = m_bannerEntries.try_emplace(id);
    BannerEntry& entry = it->second;
    entry.Net = network;
    entry.Rect = rect;
    // EnsureBuilt has already rebuilt older entries; this covers a new one, or one whose strip has
    // gone.
    if (m_root && (added || !entry.Object)) BuildBanner(id, entry);
    Refresh();
}

void UiAdPresenter::HideBanner(AdId id) {
    auto it = m_bannerEntries.find(id);
    if (it == m_bannerEntries.end()) return;
    // The strip may already have gone with its canvas; the entry is erased either way, so a
    // rebuild does not bring the banner back.
    if (GameObject* go = it->second.Object.Get()) GameObject::Destroy(go);
    m_bannerEntries.erase(it);
}

// Null both for an unknown id and for a banner whose strip is not built.
GameObject* UiAdPresenter::BannerObject(AdId id) const {
    auto it = m_bannerEntries.find(id);
    return it == m_bannerEntries.end() ? nullptr : it->second.Object.Get();
}

// Creates the strip's parts, mostly with zero size; LayoutBanner gives them their real measures
// once the canvas scale is known.
void UiAdPresenter::BuildBanner(AdId id, BannerEntry& entry) {
    if (!m_banners) return;
    const std::string name = "Banner_" + std::to_string(id);
    RectTransform* strip =
        MakeRect(name.c_str(), m_banners->transform(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    auto* bg = AddImage(strip, Color(0.97f, 0.97f, 0.98f, 1));
    Button* press = MakeButton(bg);
    RectTransform* edge = MakeRect("Edge", strip, {0, 1}, {1, 1}, {0.5f, 1}, {0, 2}, {0, 0});
    AddImage(edge, Color(0.78f, 0.79f, 0.82f, 1));

    RectTransform* badge = MakeRect("Badge", strip, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 0});
    AddImage(badge, kBadge, ImageShape::RoundedRectangle, 4);
    entry.BadgeText =
        AddText(Stretch("Text", badge), "Ad", 12, kInk, TextAnchor::MiddleCenter, FontStyle::Bold);
    entry.BadgeText->SetCaptionKey("Ad");
    entry.Badge = badge;

    RectTransform* label = Stretch("Label", strip);
    entry.Label =
        AddText(label, LookFor(entry.Net).Headline, 16, kInk, TextAnchor::MiddleLeft, FontStyle::Bold);
    entry.Label->Wrap = false;
    // A narrow window cuts the caption short rather than running it under "Open".
    entry.Label->Ellipsis = true;
    entry.Label->SetText(std::string(LookFor(entry.Net).Headline) + "  \xC2\xB7  " +
                         NetworkCaption(entry.Net, "sandbox banner, "));
    entry.LabelRect = label;

    RectTransform* cta = MakeRect("Cta", strip, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {0, 0});
    auto* ctaImg = AddImage(cta, LookFor(entry.Net).Creative, ImageShape::RoundedRectangle);
    ctaImg->Corners = CornerStyle::Rounded;
    entry.CtaText =
        AddText(Stretch("Text", cta), "Open", 14, kWhite, TextAnchor::MiddleCenter, FontStyle::Bold);
    entry.CtaText->SetCaptionKey("Open");
    entry.CtaRect = cta;

    entry.Object = strip->gameObject();
    // Forces the next LayoutBanner to run. After a rebuild the wanted rect may be unchanged, and
    // the early return would otherwise leave the new strip at zero size.
    entry.AppliedRect = {-1, -1, -1, -1};
    // Captures the id by value rather than the entry, so the handler does not depend on where the
    // entry lives.
    entry.Click = press->OnClick.Connect([id] { Sandbox::PressAd(id); });
}

// Every measure follows from the strip's height. With scale 2 and a 1440-pixel screen, the rect
// {640, 1340, 1280, 100} becomes 640 by 50 units at x 320, y (1440 - 1340 - 100) / 2 = 0.
void UiAdPresenter::LayoutBanner(BannerEntry& entry, float scale, int screenH) {
    if (entry.AppliedRect == entry.Rect && entry.AppliedScale == scale && entry.AppliedScreenH == screenH)
        return;
    auto* strip = entry.Object ? dynamic_cast<RectTransform*>(entry.Object->transform()) : nullptr;
    // Leaves the applied values untouched, so the layout is tried again on the next Refresh.
    if (!strip || scale <= 0) return;
    // The sandbox places banners in window pixels from the top-left; the canvas
    // counts units from the bottom-left.
    const BannerRect& r = entry.Rect;
    const float w = float(r.Width) / scale, h = float(r.Height) / scale;
    const float x = float(r.X) / scale, y = float(screenH - r.Y - r.Height) / scale;
    strip->SetLayout({0, 0}, {0, 0}, {0, 0}, {w, h}, {x, y});
    const float pad = h * 0.3f;
    if (entry.Badge)
        entry.Badge->SetLayout({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {h * 0.62f, h * 0.42f}, {pad, 0});
    if (entry.BadgeText) entry.BadgeText->FontSize = h * 0.26f;
    if (entry.CtaRect)
        entry.CtaRect->SetLayout({1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {h * 1.9f, h * 0.62f}, {-pad, 0});
    if (entry.CtaText) entry.CtaText->FontSize = h * 0.3f;
    if (entry.LabelRect) {
        // Keeps the caption between badge and button. At height 50 the padding is 15, so it starts
        // at 15 + 31 + 15 = 61 and ends 15 + 95 + 15 = 125 before the right edge.
        entry.LabelRect->SetOffsetMin({pad + h * 0.62f + pad, 0});
        entry.LabelRect->SetOffsetMax({-(pad + h * 1.9f + pad), 0});
    }
    if (entry.Label) entry.Label->FontSize = h * 0.32f;
    entry.AppliedRect = r;
    entry.AppliedScale = scale;
    entry.AppliedScreenH = screenH;
}

void UiAdPresenter::ShowCloseButton(bool visible) {
    Button* close = m_close.Get();
    if (!close) return;
    close->Interactable = visible;
    // Refresh calls this every frame, so the object is switched only when its state differs.
    if (close->gameObject()->ActiveSelf() != visible) close->gameObject()->SetActive(visible);
}

void UiAdPresenter::Refresh() {
    EnsureBuilt();
    if (!m_root) return;

    if (m_current) {
        const double closeLeft = Sandbox::CloseRemaining(m_current);
        ShowCloseButton(closeLeft <= 0);
        const bool rewarded = m_kind == AdKind::Rewarded || m_kind == AdKind::RewardedInterstitial;
        int seconds = 0;
        // The check on RewardAfter also protects the division below from zero.
        if (rewarded && m_times.RewardAfter > 0) {
            const double left = Sandbox::RewardRemaining(m_current);
            // Rounding up keeps "Reward in 1" until the time has fully run out: 4.2 s left shows
            // 5, and only 0 shows "Reward granted".
            seconds = int(std::ceil(left));
            // With a 5 s reward and 1.25 s left, the bar stands at 1 - 1.25 / 5 = 0.75.
            if (m_progress)
                m_progress->FillAmount = float(std::clamp(1.0 - left / m_times.RewardAfter, 0.0, 1.0));
        } else {
            seconds = int(std::ceil(closeLeft));
        }
        // Text is rebuilt once a second, not every frame.
        if (seconds != m_shownSeconds && m_countdown) {
            m_shownSeconds = seconds;
            if (rewarded && m_times.RewardAfter > 0)
                m_countdown->SetText(seconds > 0 ? Localization::Format("Reward in {0}", seconds)
                                                 : std::string(Localization::Text("Reward granted")));
            else
                m_countdown->SetText(seconds > 0 ? Localization::Format("Close in {0}", seconds) : "");
        }
    }

    // Runs whether or not a full-screen ad is up. LayoutBanner returns early for unchanged strips,
    // so calling it every frame costs little.
    if (!m_bannerEntries.empty() && m_canvas) {
        const float scale = m_canvas->ScaleFactor();
        const int screenH = Engine::Current().System<UISystem>().ScreenHeight();
        for (auto& [id, entry] : m_bannerEntries)
            LayoutBanner(entry, scale, screenH);
    }
}

UiAdPresenter& InstallUiAdPresenter() {
    if (!s_installed) s_installed = new UiAdPresenter();
    // Sandbox::Reset falls back to the headless presenter; installing again re-attaches.
    Sandbox::SetPresenter(s_installed);
    return *s_installed;
}

void UninstallUiAdPresenter() {
    // The destructor detaches from the sandbox and removes the canvas; deleting null does nothing.
    delete s_installed;
    // Lets a later InstallUiAdPresenter create a new presenter instead of attaching a deleted one.
    s_installed = nullptr;
}

} // namespace bl::svc::ads
