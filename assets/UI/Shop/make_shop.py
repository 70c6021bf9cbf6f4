#!/usr/bin/env python3
"""Writes the skin shop's layout (assets/UI/ShopScreen.json) and its unlock effect
animation (assets/UI/Shop/Anim/). The prices of the two pages are authored here:
PAGE1_COSTS and PAGE2_COSTS, nine entries each (the ninth holds from then on).

Design canvas 1280x720, laid out inside the safe area (which stops above a banner
strip): a header with the title, the wallet and the close button along the top;
below it the body, a box of BODY_W x BODY_H that shrinks as a whole (ScaleToFit)
when the room under the header is smaller (a banner, a 4:3 screen): the showroom
on the left, the page of nine slots on the right with its arrows, page points and
buy button."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
UI = os.path.dirname(HERE)

PAGE1_COSTS = [100, 150, 200, 300, 400, 500, 650, 800, 1000]
PAGE2_COSTS = [1000, 1200, 1400, 1600, 1800, 2000, 2400, 2800, 3200]
PAGE_MARGIN = 700
SLOT = 120
GAP = 10
HEADER_H = 100
BODY_W = 1200
BODY_H = 500
# The right column's centre in the body, and where the page's top edge sits.
COLUMN_X = 300
PAGE_TOP = 248
SLOT_BG = "#34445F"   # locked slots show the white lock on it; icons bring their own backdrop


def rt(size=None, pos=None, amin=None, amax=None, pivot=None, stretch=False):
    c = {"type": "RectTransform"}
    if stretch:
        c.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    if amin is not None:
        c["anchorMin"] = amin
    if amax is not None:
        c["anchorMax"] = amax
    if pivot is not None:
        c["pivot"] = pivot
    if size is not None:
        c["sizeDelta"] = size
    if pos is not None:
        c["anchoredPosition"] = pos
    return c


def image(color, sprite=None, raycast=False, radius=None, **kw):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if radius is not None:
        c["shape"] = 1
        c["cornerRadius"] = radius
    c.update(kw)
    return c


def text(s, size, color="#FFFFFF", bold=True, align=4, fit=True, **kw):
    # One-line captions shrink to their rect's width: a translation longer than the
    # English never runs out of its button.
    t = {"type": "Text", "text": s, "fontSize": size, "fontStyle": 1 if bold else 0, "alignment": align,
         "color": color, "raycastTarget": False}
    if fit:
        t["shrinkToFit"] = True
    t.update(kw)
    return t


def one_line(smallest, size):
    """A caption kept on one line that shrinks to its box when a translation is longer."""
    return {"wrap": False, "bestFit": True, "minSize": smallest, "maxSize": size}


def button(actions, disabled_alpha=0.45):
    return {"type": "Button", "colors": {"normal": [1, 1, 1, 1], "highlighted": [1, 1, 1, 1],
                                         "pressed": [0.75, 0.75, 0.75, 1], "selected": [1, 1, 1, 1],
                                         "disabled": [0.8, 0.8, 0.8, disabled_alpha], "fade": 0.08},
            "onClick": actions}


def obj(name, components, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def slot(i):
    col, row = (i - 1) % 3, (i - 1) // 3
    x = (col - 1) * (SLOT + GAP)
    y = (1 - row) * (SLOT + GAP)
    return obj("Item%d" % i, [
        rt([SLOT, SLOT], [x, y]),
        image(SLOT_BG, raycast=True, radius=18),
        button([{"target": ".", "method": "CarSkinItemUI.OnClick"}]),
        {"type": "CarSkinItemUI", "Icon": "./Icon", "UnlockSprite": "UI/Screens/lock", "BgSelect": "./Select",
         "BgRandoming": "./Randoming", "Anim": "./UnlockFx", "PriceTag": "./Price", "PriceText": "./Price/Cost"},
    ], [
        obj("Icon", [rt([SLOT - 8, SLOT - 8]), image("#FFFFFF", radius=14, preserveAspect=True)]),
        obj("Randoming", [rt([SLOT, SLOT]), image("#FFD23F80", radius=18)], active=False),
        obj("Select", [rt([SLOT, SLOT])], [
            obj("Bar", [rt([SLOT - 8, 10], [0, 4], amin=[0.5, 0], amax=[0.5, 0], pivot=[0.5, 0]),
                        image("#35D07F", radius=5)]),
            obj("Tick", [rt([38, 38], [-8, -8], amin=[1, 1], amax=[1, 1], pivot=[1, 1]),
                         image("#35D07F", radius=19)], [
                obj("Mark", [rt([26, 26]), image("#FFFFFF", sprite="UI/Screens/tick", preserveAspect=True)])]),
        ], active=False),
        # While locked: what a roll on this page costs, under the lock.
        obj("Price", [rt([88, 28], [0, -SLOT // 2 + 18]), image("#0E1420D0", radius=14)], [
            obj("Coin", [rt([20, 20], [-24, 0]), image("#FFFFFF", sprite="UI/Rewards/coin", preserveAspect=True)]),
            obj("Cost", [rt([56, 28], [12, 0]), text("100", 19)]),
        ], active=False),
        obj("UnlockFx", [rt([SLOT, SLOT]), image("#FFFFFF", radius=18),
                         {"type": "Animator", "controller": "UI/Shop/Anim/UnlockFx"}]),
    ])


PAGE_W = 3 * SLOT + 2 * GAP
PAGE_Y = PAGE_TOP - PAGE_W // 2
# The page's mask reaches 12 below the slots; the points sit under it, the buy
# button under them, its bottom on the body's edge.
POINTS_Y = PAGE_Y - PAGE_W // 2 - 12 - 14
BUY_SIZE = [300, 76]
BUY_Y = POINTS_Y - 10 - 6 - BUY_SIZE[1] // 2


def buy_button(page):
    cost = (PAGE1_COSTS if page == 0 else PAGE2_COSTS)[0]
    method = "ShopScreen.OnClick100Buy" if page == 0 else "ShopScreen.OnClick1000Buy"
    colour = "#2E9E4F" if page == 0 else "#2A6FD6"
    return obj("BtnBuy%d" % (page + 1), [
        rt(BUY_SIZE, [COLUMN_X, BUY_Y]),
        image(colour, raycast=True, radius=24),
        button([{"target": "ShopScreen", "method": method}]),
        # A tap on a locked slot points here.
        {"type": "Animation", "clip": "UI/Shop/Anim/Nudge", "playAutomatically": False},
    ], [
        # Its right end keeps a gap of 14 to the coin, so a long caption never touches it.
        obj("Label", [rt([140, BUY_SIZE[1]], [-73, 0]), text("RANDOM", 30, **one_line(18, 30))]),
        obj("Coin", [rt([42, 42], [32, 0]), image("#FFFFFF", sprite="UI/Rewards/coin", preserveAspect=True)]),
        # "1 000" with a French group separator is a character wider than "1000".
        obj("Cost", [rt([92, BUY_SIZE[1]], [102, 0]), text(str(cost), 34, **one_line(20, 34))]),
    ])


def unavailable(page):
    return obj("BtnBuy%dUnavailable" % (page + 1), [
        rt(BUY_SIZE, [COLUMN_X, BUY_Y]),
        image("#00000000", raycast=True),
        button([{"target": "ShopScreen", "method": "ShopScreen.OnClickBuyUnavailable"}]),
    ], active=False)


def arrow(name, x, flip, method):
    return obj(name, [
        rt([64, 96], [COLUMN_X + x, PAGE_Y]),
        image("#FFFFFF30", raycast=True, radius=16),
        button([{"target": "ShopScreen", "method": method}]),
    ], [obj("Chevron", [rt([40, 40]), image("#FFFFFF", sprite="UI/Screens/chevron", preserveAspect=True)])]
        if not flip else
        [{"name": "Chevron", "rotation": [0, 0, 180],
          "components": [rt([40, 40]), image("#FFFFFF", sprite="UI/Screens/chevron", preserveAspect=True)]}])


def layout():
    page_w = PAGE_W
    page = obj("Page", [rt([page_w, page_w], [0, 0])], [slot(i) for i in range(1, 10)])
    body = "ShopScreen/Safe/Body/"
    shop = {
        "name": "ShopScreen",
        "components": [
            rt(stretch=True),
            image("#141B28", raycast=True),
            {"type": "ShopScreen",
             "TouchMask": "ShopScreen/TouchMask",
             "PagePrefab": body + "Pages/PageRoot/Page",
             "PageRoot": body + "Pages/PageRoot",
             "BtnLastPage": body + "BtnLastPage",
             "BtnNextPage": body + "BtnNextPage",
             "PointOnColor": "#FFFFFF", "PointOffColor": "#FFFFFF55",
             "TakesEffectText": "You drive this bus from the next level.",
             "PagePoints": [body + "Points/Point1", body + "Points/Point2"],
             "BtnBuys": [body + "BtnBuy1", body + "BtnBuy2"],
             "BtnBuyCostTexts": [body + "BtnBuy1/Cost", body + "BtnBuy2/Cost"],
             "BtnBuyUnavailable": [body + "BtnBuy1Unavailable", body + "BtnBuy2Unavailable"],
             "PageMargin": PAGE_MARGIN,
             "Page1Costs": PAGE1_COSTS, "Page2Costs": PAGE2_COSTS,
             "RandomTurnCount": 12, "RandomIntervalStart": 0.08, "RandomIntervalEnd": 0.5,
             # Quick hops for most of the roll, then a marked slow-down over the last few.
             "RandomIntervalCurve": [[0, 0], [0.5, 0.08], [0.75, 0.3], [0.92, 0.7], [1, 1]],
             "CamX1": -16, "CamX2": 0, "CamX3": 16, "CamTime": 0.2,
             "Showroom": body + "Stage/Showroom"},
        ],
        "children": [
            obj("Safe", [rt(stretch=True), {"type": "SafeArea"}], [
                # Clear of the wallet on a 4:3 screen: a longer title shrinks instead.
                obj("Title", [rt([420, 70], [40, -24], amin=[0, 1], amax=[0, 1], pivot=[0, 1]),
                              text("BUS SHOP", 46, align=3, **one_line(28, 46))]),
                obj("Wallet", [rt([440, 120], [-110, 0], amin=[1, 1], amax=[1, 1], pivot=[1, 1])],
                    [{"template": "UI/CoinUI", "name": "CoinUI"}]),
                obj("BtnClose", [rt([76, 76], [-24, -22], amin=[1, 1], amax=[1, 1], pivot=[1, 1]),
                                 image("#FFFFFF22", raycast=True, radius=38),
                                 button([{"target": "ShopScreen", "method": "ShopScreen.OnClickClose"},
                                         {"target": "ShopScreen", "method": "ShopScreen.Close"}])],
                    [obj("Icon", [rt([40, 40]), image("#FFFFFF", sprite="UI/Icons/close", preserveAspect=True)])]),
                # Everything under the header, laid out from its centre; it shrinks
                # as a whole when the room there is smaller than the design.
                obj("Body", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                              "offsetMin": [0, 0], "offsetMax": [0, -HEADER_H]},
                             {"type": "ScaleToFit", "contentSize": [BODY_W + 32, BODY_H + 16]}], [
                    obj("Stage", [rt([560, BODY_H - 4], [-310, 0]), image("#24324A", radius=28)], [
                        obj("Showroom", [rt(stretch=True),
                                         {"type": "ModelView", "cameraPosition": [0, 3.4, -25],
                                          "cameraRotation": [6, 0, 0], "modelRotation": [0, 145, 0],
                                          "fieldOfView": 28}]),
                    ]),
                    obj("Pages", [rt([page_w + 24, page_w + 24], [COLUMN_X, PAGE_Y]), image("#FFFFFF", raycast=False),
                                  {"type": "Mask", "showMaskGraphic": False}], [
                        obj("PageRoot", [rt([page_w, page_w], [0, 0])], [page]),
                    ]),
                    arrow("BtnLastPage", -(page_w // 2 + 52), True, "ShopScreen.OnClickLastPage"),
                    arrow("BtnNextPage", page_w // 2 + 52, False, "ShopScreen.OnClickNextPage"),
                    obj("Points", [rt([80, 20], [COLUMN_X, POINTS_Y])], [
                        obj("Point1", [rt([16, 16], [-16, 0]), image("#FFFFFF", radius=8)]),
                        obj("Point2", [rt([16, 16], [16, 0]), image("#FFFFFF55", radius=8)]),
                    ]),
                    buy_button(0), buy_button(1), unavailable(0), unavailable(1),
                ]),
            ]),
            obj("TouchMask", [rt(stretch=True), image("#00000000", raycast=True)], active=False),
        ],
    }
    return shop


def animations():
    clip = {"name": "UnlockFx_Play", "wrap": "clamp", "curves": [
        {"path": "", "property": "localScale.x", "keys": [[0, 0.6], [0.25, 1.25], [0.6, 1.45]]},
        {"path": "", "property": "localScale.y", "keys": [[0, 0.6], [0.25, 1.25], [0.6, 1.45]]},
        {"path": "", "property": "alpha", "keys": [[0, 0.95], [0.25, 0.7], [0.6, 0]]},
        {"path": "", "property": "active", "keys": [[0, 1], [0.6, 0]]},
    ]}
    controller = {"layers": [{"name": "Base", "default": "Play",
                              "states": [{"name": "Play", "clip": "UI/Shop/Anim/UnlockFx_Play"}]}]}
    nudge = {"name": "Nudge", "wrap": "clamp", "curves": [
        {"path": "", "property": "localScale.x", "keys": [[0, 1], [0.1, 1.12], [0.22, 0.97], [0.34, 1]]},
        {"path": "", "property": "localScale.y", "keys": [[0, 1], [0.1, 1.12], [0.22, 0.97], [0.34, 1]]},
    ]}
    return clip, controller, nudge


def main():
    with open(os.path.join(UI, "ShopScreen.json"), "w") as f:
        json.dump(layout(), f, indent=1)
        f.write("\n")
    clip, controller, nudge = animations()
    with open(os.path.join(HERE, "Anim", "Nudge.json"), "w") as f:
        json.dump(nudge, f, indent=1)
        f.write("\n")
    with open(os.path.join(HERE, "Anim", "UnlockFx_Play.json"), "w") as f:
        json.dump(clip, f, indent=1)
        f.write("\n")
    with open(os.path.join(HERE, "Anim", "UnlockFx.json"), "w") as f:
        json.dump(controller, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
