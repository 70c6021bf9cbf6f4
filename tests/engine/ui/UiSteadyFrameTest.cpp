// A warm UI frame (layout, pointer events, fades, drawing into the overlay) must not
// touch the heap.
#include <string>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "support/AllocationCounter.h"

namespace bl::test {
namespace {

using UiSteadyFrameTest = UiScene;

TEST_F(UiSteadyFrameTest, WarmFramesAllocateNothing) {
    RectTransform* panel = AddRect("panel", {960, 540}, {1600, 900});
    panel->gameObject()->AddComponent<CanvasGroup>()->Alpha = 0.9f;
    int clicks = 0;
    for (int i = 0; i < 40; ++i) {
        Image* img = AddImage("b" + std::to_string(i), {float(i % 8) * 190 - 665, float(i / 8) * 150 - 300},
                              {170, 120}, panel);
        img->Shape = ImageShape::RoundedRectangle;
        img->CornerRadius = 12;
        auto* b = img->gameObject()->AddComponent<Button>();
        b->Colors.FadeDuration = 0.05f;
        (void)b->OnClick.Connect([&] { ++clicks; }).Release();
        auto* label = GameObject::Create("label", img->transform())->AddComponent<Text>();
        label->SetText("Button " + std::to_string(i));
        label->Alignment = TextAnchor::MiddleCenter;
        label->FontSize = 28;
        Image* fill = AddImage("fill", {0, -40}, {150, 20}, img->transform());
        fill->Type = ImageType::Filled;
        fill->Method = FillMethod::Radial360;
        fill->FillAmount = 0.3f + 0.01f * float(i);
    }
    RectTransform* window = AddRect("mask", {200, 200}, {200, 200});
    window->gameObject()->AddComponent<Mask>();
    AddImage("masked", {0, 0}, {400, 400}, window);

    // Sweep the pointer over the buttons: hover, press, drag and release, again and
    // again, so states and fades keep changing.
    auto sweep = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            const Vec2 p(300 + float((f * 37) % 1300), 200 + float((f * 53) % 700));
            if (f % 20 == 0)
                Down(p);
            else if (f % 20 == 10)
                Up(p);
            else
                Move(p);
            Frame();
        }
    };
    sweep(60); // warm: atlases baked, layouts cached, vectors grown
    const int warmClicks = clicks;
    AllocationCounter allocs;
    sweep(240);
    EXPECT_EQ(allocs.Stop(), 0);
    EXPECT_GT(ui->LastGraphicsDrawn(), 100);
    (void)warmClicks;
}

// A counter, a timer: captions that change every frame, in any script, among glyphs
// already in the atlas, lay out and draw without the heap.
TEST_F(UiSteadyFrameTest, ACaptionChangingEveryFrameAllocatesNothing) {
    const char* formats[] = {"Coins: {}", "المستوى {}", "स्तर {}", "レベル{}", "Уровень {}", "ด่าน {}"};
    std::vector<Text*> labels;
    for (int i = 0; i < 6; ++i) {
        auto* t = AddRect("counter" + std::to_string(i), {960, 980 - 150.f * float(i)}, {900, 120})
                      ->gameObject()
                      ->AddComponent<Text>();
        t->FontSize = 48;
        t->Style = i % 2 ? FontStyle::Bold : FontStyle::Normal;
        t->Alignment = TextAnchor::MiddleCenter;
        t->ShrinkToFit = true;
        labels.push_back(t);
    }
    std::string caption;
    caption.reserve(64);
    auto frames = [&](int n, int from) {
        for (int f = from; f < from + n; ++f) {
            for (size_t i = 0; i < labels.size(); ++i) {
                caption = formats[i];
                const size_t at = caption.find("{}");
                caption.replace(at, 2, std::to_string((f * 7919 + int(i) * 31) % 100000));
                labels[i]->Content.assign(caption);
            }
            Frame();
        }
    };
    frames(60, 0); // warm: every digit seen, buffers grown
    AllocationCounter allocs;
    frames(120, 60);
    EXPECT_EQ(allocs.Stop(), 0);
    EXPECT_GE(ui->LastGraphicsDrawn(), 6) << "the frames drew the captions (and so laid them out)";
    for (Text* t : labels) {
        const TextLayoutResult* r = t->Layout();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->MissingGlyphs, 0) << t->Content;
        EXPECT_GT(r->Glyphs.size(), 3u);
    }
}

} // namespace
} // namespace bl::test
