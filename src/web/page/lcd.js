// SPDX-License-Identifier: MIT
// The LCD canvas and the LED as the module draws them, and the LCD read back as text.
import { $ } from './shared.js';

const language = window.tq4Language;

const canvas = $('lcd');
const context = canvas.getContext('2d');
const lcdImage = context.createImageData(canvas.width, canvas.height);
const led = $('led');

export function drawLcd(rgba) {
  lcdImage.data.set(rgba);
  context.putImageData(lcdImage, 0, 0);
}

export function setLcdVisible(visible) { canvas.style.visibility = visible ? 'visible' : 'hidden'; }

export function setLed(colour) {
  led.style.background = '#' + colour.toString(16).padStart(6, '0');
  language.set(led, colour === 0xff0000 ? 'ledRed' : 'ledDark', null, 'aria-label');
}

// The LCD as the page starts: blank, and shown.
export function clearLcd() {
  context.clearRect(0, 0, canvas.width, canvas.height);
  canvas.style.visibility = 'visible';
}

// The LCD as the page shows it: 64 lines of 114 '#' (lit) or '.' (unlit), read back from
// the canvas's 2 x 2 blocks.
export function lcdText() {
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let y = 0; y < 64; ++y) {
    for (let x = 0; x < 114; ++x) {
      const at = ((2 * y) * canvas.width + 2 * x) * 4;
      text += pixels[at] === 0 && pixels[at + 1] === 0 && pixels[at + 2] === 0 ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}
