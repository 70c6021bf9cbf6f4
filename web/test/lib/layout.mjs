// Where the game's on-screen controls are, worked out from the same UI files the game
// lays out (assets/scenes/Main.json's canvas, assets/UI/*.json), so a moved button
// moves the test's finger too.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './harness.mjs';

const assets = path.join(repoRoot, 'assets');
const ReadJson = (rel) => JSON.parse(readFileSync(path.join(assets, rel), 'utf8'));

function FindComponent(node, type) {
  return (node.components || []).find((c) => c.type === type);
}

function Child(node, name) {
  const c = (node.children || []).find((n) => n.name === name);
  if (!c) throw new Error(`UI layout: no child "${name}" under "${node.name}"`);
  return c;
}

// The canvas's scale (screen pixels per canvas unit), blending width and height in log
// space by matchWidthOrHeight, as a canvas that scales with the screen does.
function CanvasScale(width, height) {
  const main = ReadJson('scenes/Main.json');
  const root = main.objects.find((n) => n.name === 'UIRoot');
  const canvas = FindComponent(root, 'Canvas');
  const [refW, refH] = canvas.referenceResolution;
  const match = canvas.matchWidthOrHeight ?? 0;
  const logW = Math.log2(width / refW);
  const logH = Math.log2(height / refH);
  return 2 ** (logW + (logH - logW) * match);
}

// A child's rectangle {x, y, w, h} (canvas units, y up) inside its parent's, on a
// screen `screen` with safe-area insets `safe` {left, top, right, bottom} and a banner
// strip `banner` high (canvas units).
function Place(parent, node, { screen, safe, banner }) {
  let out;
  if (FindComponent(node, 'SafeArea')) {
    // The engine lays a safe-area container over the screen less the insets.
    out = { x: screen.x + safe.left, y: screen.y + safe.bottom, w: screen.w - safe.left - safe.right, h: screen.h - safe.top - safe.bottom };
  } else {
    const rt = FindComponent(node, 'RectTransform') || {};
    const aMin = rt.anchorMin || [0.5, 0.5];
    const aMax = rt.anchorMax || [0.5, 0.5];
    const pivot = rt.pivot || [0.5, 0.5];
    const size = rt.sizeDelta || [100, 100];
    const pos = rt.anchoredPosition || [0, 0];
    out = {};
    for (const [i, o, s] of [[0, 'x', 'w'], [1, 'y', 'h']]) {
      const lo = parent[o] + aMin[i] * parent[s];
      const hi = parent[o] + aMax[i] * parent[s];
      const extent = hi - lo + size[i];
      const pivotAt = lo + (hi - lo) * pivot[i] + pos[i];
      out[o] = pivotAt - extent * pivot[i];
      out[s] = extent;
    }
  }
  // A container that keeps clear of the banner strip raises its bottom edge by it.
  if (banner && FindComponent(node, 'BannerSpace')) {
    out.y += banner;
    out.h -= banner;
  }
  return out;
}

// The rectangle of the node at `nodePath` (from the template's root, e.g.
// "GameScreen/Safe/Controls/SteeringWheel") of template `template` placed full screen.
function RectOf(template, nodePath, ctx) {
  let node = ReadJson(`UI/${template}.json`);
  const names = nodePath.split('/');
  if (names[0] !== node.name) throw new Error(`UI layout: ${template}.json's root is "${node.name}", not "${names[0]}"`);
  let rect = Place(ctx.screen, node, ctx);
  for (const name of names.slice(1)) {
    node = Child(node, name);
    rect = Place(rect, node, ctx);
  }
  return rect;
}

// The banner strip pushes the controls up while an ad shows, by the network's banner
// height plus margins, known only at run time: the tallest of the bottom banners the
// networks serve (100 pixels) with its margins, in canvas units at the reference size.
const TALLEST_BANNER = 120;

// Screen points (CSS pixels, y down) of the controls the touch tests use, for a
// viewport of width x height with safe-area insets (CSS pixels). Each point lies inside
// its control with no banner and with the tallest, and so with any in between (a
// circle and a rectangle are convex): a test need not know which banner is up.
export function ControlPoints(width, height, insets = {}) {
  const scale = CanvasScale(width, height);
  const screen = { x: 0, y: 0, w: width / scale, h: height / scale };
  const safe = {};
  for (const side of ['left', 'top', 'right', 'bottom']) safe[side] = (insets[side] || 0) / scale;
  const banner = TALLEST_BANNER;
  const ToScreen = (p) => ({ x: p.x * scale, y: height - p.y * scale });
  const Both = (f) => [f({ screen, safe, banner: 0 }), f({ screen, safe, banner })];

  const [tap0, tap1] = Both((ctx) => RectOf('GameScreen', 'GameScreen/GuideScreen/Safe/BtnTapToStart', ctx));
  const tap = { x: (tap0.x + tap1.x) / 2 + tap0.w / 2, y: (tap0.y + tap1.y) / 2 + tap0.h / 2 };
  for (const r of [tap0, tap1])
    if (!(tap.x > r.x && tap.x < r.x + r.w && tap.y > r.y && tap.y < r.y + r.h))
      throw new Error('UI layout: no point of TAP TO START is inside the button with and without a banner');

  const hud = FindComponent(ReadJson('UI/GameScreen.json'), 'GameScreen');
  const [wheel0, wheel1] = Both((ctx) => RectOf('GameScreen', 'GameScreen/Safe/Controls/SteeringWheel', ctx));
  const c0 = { x: wheel0.x + wheel0.w / 2, y: wheel0.y + wheel0.h / 2 };
  const c1 = { x: wheel1.x + wheel1.w / 2, y: wheel1.y + wheel1.h / 2 };
  // On the ring, left of the hub, halfway between where the two layouts put the wheel.
  // wheelCentre is that halfway point too, and wheelLift how far the banners move it.
  const ringRadius = (hud.SpeakerRadius + hud.SteeringWheelRadius) / 2;
  const wheel = { x: (c0.x + c1.x) / 2 - ringRadius, y: (c0.y + c1.y) / 2 };
  for (const c of [c0, c1]) {
    const d = Math.hypot(wheel.x - c.x, wheel.y - c.y);
    if (!(d > hud.SpeakerRadius && d < hud.SteeringWheelRadius))
      throw new Error('UI layout: no point of the wheel\'s ring is on it with and without a banner');
  }
  const centre = { x: (c0.x + c1.x) / 2, y: (c0.y + c1.y) / 2 };
  return {
    tapToStart: ToScreen(tap), wheel: ToScreen(wheel), wheelCentre: ToScreen(centre),
    wheelRadius: hud.SteeringWheelRadius * scale, wheelLift: (c1.y - c0.y) * scale,
  };
}
