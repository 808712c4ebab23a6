// SPDX-License-Identifier: MIT
// The G trace's texts in the page's language, and laid out so that none lies over another,
// over a mark or over either end of the reading. The module draws the picture (the runner's
// --trace is the same code); each of its texts says what it is and its values (class and
// data- attributes), and is worded and placed here with the browser's own measure of it.
import { t } from './shared.js';

const GAP = 2;      // pixels kept free around a label
const STEP = 4;     // pixels between the places tried along a level
const END = 4;      // the reading's ends: a square this far around each

function boxOf(element) {
  const b = element.getBBox();
  return { l: b.x, t: b.y, r: b.x + b.width, b: b.y + b.height };
}
function hits(a, b, gap) {
  return a.l < b.r + gap && b.l < a.r + gap && a.t < b.b + gap && b.t < a.b + gap;
}
function inside(a, area) { return a.l >= area.l && a.r <= area.r && a.t >= area.t && a.b <= area.b; }

// The reading as the pixel columns it covers: for each whole x, its lowest and highest y.
function readingColumns(path, width) {
  const low = new Float64Array(width + 2).fill(Infinity);
  const high = new Float64Array(width + 2).fill(-Infinity);
  const points = [];
  const d = path ? path.getAttribute('d') || '' : '';
  for (const match of d.matchAll(/[ML]\s*(-?[\d.]+)[ ,](-?[\d.]+)/g)) points.push([Number(match[1]), Number(match[2])]);
  const mark = (x, y0, y1) => {
    const column = Math.max(0, Math.min(width + 1, Math.floor(x)));
    low[column] = Math.min(low[column], y0, y1);
    high[column] = Math.max(high[column], y0, y1);
  };
  for (let i = 0; i < points.length; ++i) {
    const [x0, y0] = points[i];
    const [x1, y1] = i + 1 < points.length ? points[i + 1] : points[i];
    if (Math.floor(x0) === Math.floor(x1)) {
      mark(x0, y0, y1);
      continue;
    }
    // A slanted piece: the y it has at each column's edges.
    const from = Math.min(x0, x1), to = Math.max(x0, x1);
    const yAt = (x) => y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    for (let x = Math.floor(from); x <= Math.ceil(to); ++x) {
      const a = yAt(Math.max(from, x)), b = yAt(Math.min(to, x + 1));
      mark(x, a, b);
    }
  }
  return { low, high, points };
}

function crossesReading(box, columns) {
  for (let x = Math.floor(box.l) - 1; x <= Math.ceil(box.r) + 1; ++x) {
    if (x < 0 || x >= columns.low.length) continue;
    if (columns.low[x] <= box.b + 1 && columns.high[x] >= box.t - 1) return true;
  }
  return false;
}

// Moves a text (anchored at its start) so that its box's left edge is at x and its baseline
// at y; returns its box there.
function placeAt(text, x, y, shape) {
  text.setAttribute('x', x.toFixed(1));
  text.setAttribute('y', y.toFixed(1));
  return { l: x + shape.dx, t: y + shape.dy, r: x + shape.dx + shape.w, b: y + shape.dy + shape.h };
}
function shapeOf(text) {
  text.setAttribute('text-anchor', 'start');
  const x = Number(text.getAttribute('x')), y = Number(text.getAttribute('y'));
  const b = text.getBBox();
  return { dx: b.x - x, dy: b.y - y, w: b.width, h: b.height };
}

// The words of every text of the picture, in the page's language.
function word(svg) {
  const counted = { above: svg.getAttribute('data-counted-pos'), below: svg.getAttribute('data-counted-neg') };
  const title = svg.querySelector('text.title');
  if (title) {
    const narrow = title.hasAttribute('data-narrow');
    const first = title.getAttribute('data-first');
    title.textContent = first === null
      ? t(narrow ? 'traceEmptyNarrow' : 'traceEmpty', counted)
      : t(narrow ? 'traceTitleNarrow' : 'traceTitle',
          { first: first, last: title.getAttribute('data-last'), above: counted.above, below: counted.below });
  }
  const levels = { 'limit-pos': 'cycleLimit', 'limit-neg': 'cycleLimit', 'temp-max': 'tempMax', 'temp-min': 'tempMin' };
  for (const text of svg.querySelectorAll('text[data-level]')) {
    text.textContent = t(levels[text.getAttribute('data-level')], { value: text.getAttribute('data-value') });
  }
  for (const text of svg.querySelectorAll('text.pass-label')) {
    text.textContent = t('tracePass', { pass: text.getAttribute('data-pass') });
  }
  for (const mark of svg.querySelectorAll('.excursion')) {
    const tip = mark.querySelector('title');
    if (tip) {
      tip.textContent = t(mark.classList.contains('above') ? 'excursionAbove' : 'excursionBelow',
                          { limit: mark.getAttribute('data-limit'), pass: mark.getAttribute('data-pass') });
    }
  }
}

// Places the texts: the title and the passes at the ends where they are drawn unless a mark
// is there; each level's label along its line, above it or under it, where nothing else is
// (away from the reading too, where there is such a place).
function layOut(svg) {
  const width = Number(svg.getAttribute('width'));
  const height = Number(svg.getAttribute('height'));
  const frame = svg.querySelector('rect.plot');
  if (!frame) return;
  const plot = boxOf(frame);
  const marks = Array.from(svg.querySelectorAll('.excursion'), boxOf);
  const reading = svg.querySelector('path.reading');
  const columns = readingColumns(reading, Math.ceil(width));
  const ends = [];
  if (columns.points.length > 0) {
    for (const [x, y] of [columns.points[0], columns.points[columns.points.length - 1]]) {
      ends.push({ l: x - END, t: y - END, r: x + END, b: y + END });
    }
  }
  const taken = [];  // the boxes of the texts placed
  const free = (box) => !marks.some((m) => hits(box, m, GAP)) && !ends.some((e) => hits(box, e, GAP)) &&
                        !taken.some((b) => hits(box, b, GAP));
  const picture = { l: 0, t: 0, r: width, b: height };
  for (const grid of svg.querySelectorAll('text:not([class])')) taken.push(boxOf(grid));

  // The title: moved right past the marks that reach into its row.
  const title = svg.querySelector('text.title');
  if (title) {
    const shape = shapeOf(title);
    const x0 = Number(title.getAttribute('x')), y = Number(title.getAttribute('y'));
    let box = placeAt(title, x0, y, shape);
    for (let x = x0; !free(box) && x + shape.w <= width - GAP; x += STEP) box = placeAt(title, x, y, shape);
    if (!free(box)) box = placeAt(title, x0, y, shape);
    taken.push(box);
  }
  // The passes at either end of the bottom row: the last at the right, the first at the left
  // where it fits beside it (left out where it does not).
  const passes = Array.from(svg.querySelectorAll('text.pass-label'));
  for (const text of passes.reverse()) {
    const shape = shapeOf(text);
    const atRight = passes.length === 1 || text === passes[0];
    const y = Number(text.getAttribute('y'));
    const start = atRight ? plot.r - shape.w : Number(text.getAttribute('x'));
    let box = null;
    for (let k = 0; k * STEP <= plot.r - plot.l; ++k) {
      const x = atRight ? start - k * STEP : start + k * STEP;
      if (x < GAP || x + shape.w > width - GAP) break;
      const tried = placeAt(text, x, y, shape);
      if (free(tried)) {
        box = tried;
        break;
      }
    }
    if (box) taken.push(box);
    else text.remove();
  }

  // The levels' labels: the limits at the right, the temporary extremes at the left, each
  // above its line (the minimum under it), else wherever along it there is room.
  const order = ['limit-pos', 'limit-neg', 'temp-max', 'temp-min'];
  const labels = Array.from(svg.querySelectorAll('text[data-level]'))
    .sort((a, b) => order.indexOf(a.getAttribute('data-level')) - order.indexOf(b.getAttribute('data-level')));
  for (const text of labels) {
    const which = text.getAttribute('data-level');
    const lineY = Number(text.getAttribute('data-y'));
    const shape = shapeOf(text);
    const fromRight = which.startsWith('limit');
    const baselines = [lineY - 3 - (shape.h + shape.dy), lineY + 3 - shape.dy];  // above, under
    if (which === 'temp-min') baselines.reverse();
    const spots = [];
    const span = plot.r - plot.l - shape.w - 2 * GAP;
    for (let k = 0; k * STEP <= span; ++k) {
      const x = fromRight ? plot.r - GAP - shape.w - k * STEP : plot.l + GAP + k * STEP;
      for (const y of baselines) spots.push([x, y]);
    }
    // Best: inside the plot, clear of everything and of the reading; then clear of everything
    // but the reading; then anywhere in the picture clear of everything.
    const tests = [
      (box) => inside(box, plot) && free(box) && !crossesReading(box, columns),
      (box) => inside(box, plot) && free(box),
      (box) => inside(box, picture) && free(box),
    ];
    let placed = null;
    for (const test of tests) {
      for (const [x, y] of spots) {
        const box = placeAt(text, x, y, shape);
        if (test(box)) {
          placed = box;
          break;
        }
      }
      if (placed) break;
    }
    if (!placed) placed = placeAt(text, spots[0][0], spots[0][1], shape);
    taken.push(placed);
  }
}

// The picture's texts worded in the page's language and laid out; svg must be in the
// document (the browser measures the texts).
export function finishTrace(svg) {
  if (!svg) return;
  word(svg);
  layOut(svg);
}

// The module's picture as the page shows it, width x height, as SVG text (for saving):
// worded and laid out in a hidden corner of the page.
export function finishedSvgText(svgText) {
  const holder = document.createElement('div');
  holder.style.cssText = 'position:absolute;left:-100000px;top:0;visibility:hidden;';
  holder.setAttribute('aria-hidden', 'true');
  holder.innerHTML = svgText;
  document.body.append(holder);
  try {
    const svg = holder.querySelector('svg');
    finishTrace(svg);
    return svg ? new XMLSerializer().serializeToString(svg) : svgText;
  } finally {
    holder.remove();
  }
}
