// SPDX-License-Identifier: MIT
// The instrument's frames as the runner's pictures: a PNG of one frame, an animated GIF of
// runs of frames. A frame is 912 bytes, the instrument's layout: 8 pages of 114 columns, bit
// 0 the top row; each LCD pixel becomes a 2 x 2 block, lit black, unlit the window's grey.

const UNLIT_RGB = [0xd4, 0xd0, 0xc8];

function frameLit(frame, x, y) { return (frame[(y >> 3) * 114 + x] >> (y & 7)) & 1; }

export function framePng(frame) {
  const drawn = document.createElement('canvas');
  drawn.width = 228;
  drawn.height = 128;
  const drawing = drawn.getContext('2d');
  const image = drawing.createImageData(228, 128);
  for (let y = 0; y < 128; ++y) {
    for (let x = 0; x < 228; ++x) {
      const lit = frameLit(frame, x >> 1, y >> 1);
      const at = (y * 228 + x) * 4;
      image.data[at] = lit ? 0 : UNLIT_RGB[0];
      image.data[at + 1] = lit ? 0 : UNLIT_RGB[1];
      image.data[at + 2] = lit ? 0 : UNLIT_RGB[2];
      image.data[at + 3] = 255;
    }
  }
  drawing.putImageData(image, 0, 0);
  return new Promise((done) => drawn.toBlob(done, 'image/png'));
}

// An animated GIF of runs of frames ({frame, refreshes}), 228 x 128, two colours (unlit,
// lit), each frame's delay rounded from the running total so the whole lasts as long as the
// refreshes (1/60 s each) did.
export function encodeGif(runs) {
  const out = [];
  const bytes = (...values) => { for (const value of values) out.push(value & 255); };
  const word = (value) => bytes(value, value >> 8);
  for (const c of 'GIF89a') out.push(c.charCodeAt(0));
  word(228); word(128);
  bytes(0x80, 0, 0);  // a global table of 2 colours
  bytes(...UNLIT_RGB, 0, 0, 0);
  bytes(0x21, 0xff, 11); for (const c of 'NETSCAPE2.0') out.push(c.charCodeAt(0)); bytes(3, 1, 0, 0, 0);
  let refreshes = 0;
  let written = 0;
  for (const run of runs) {
    refreshes += run.refreshes;
    const delay = Math.max(2, Math.round(refreshes * 100 / 60) - written);
    written += delay;
    bytes(0x21, 0xf9, 4, 0, delay & 255, delay >> 8, 0, 0);
    bytes(0x2c); word(0); word(0); word(228); word(128); bytes(0);
    const pixels = new Uint8Array(228 * 128);
    for (let y = 0; y < 128; ++y) {
      for (let x = 0; x < 228; ++x) pixels[y * 228 + x] = frameLit(run.frame, x >> 1, y >> 1);
    }
    lzw(pixels, out);
  }
  out.push(0x3b);
  return new Uint8Array(out);
}

// GIF's LZW for 2-bit codes, in sub-blocks of up to 255 bytes.
function lzw(pixels, out) {
  const minimum = 2;
  const clear = 1 << minimum;
  const end = clear + 1;
  let size = minimum + 1;
  let next = end + 1;
  let table = new Map();
  const block = [];
  let bits = 0;
  let count = 0;
  const put = (code) => {
    bits |= code << count;
    count += size;
    while (count >= 8) {
      block.push(bits & 255);
      bits >>= 8;
      count -= 8;
    }
  };
  out.push(minimum);
  put(clear);
  let prefix = pixels[0];
  for (let i = 1; i < pixels.length; ++i) {
    const key = prefix * 4 + pixels[i];
    const found = table.get(key);
    if (found !== undefined) {
      prefix = found;
      continue;
    }
    put(prefix);
    if (next < 4096) {
      table.set(key, next++);
      if (next > (1 << size) && size < 12) ++size;
    } else {
      put(clear);
      table = new Map();
      size = minimum + 1;
      next = end + 1;
    }
    prefix = pixels[i];
  }
  put(prefix);
  put(end);
  if (count > 0) block.push(bits & 255);
  for (let i = 0; i < block.length; i += 255) {
    const part = block.slice(i, i + 255);
    out.push(part.length, ...part);
  }
  out.push(0);
}
