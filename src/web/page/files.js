// SPDX-License-Identifier: MIT
// Files to save: what the user saves (the LCD as PNG), and what a play writes (snapshots, GIF
// recordings, its report), offered on the page as links.
import { $, setText } from './shared.js';
import { lcdText } from './lcd.js';
import { framePng, encodeGif } from './pictures.js';

const downloads = $('downloads');
const offered = new Map();  // name: {blob, url}

export function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

export function offer(path, blob) {
  const name = path.split('/').pop() || 'file';
  const old = offered.get(name);
  if (old) URL.revokeObjectURL(old.url);
  const url = URL.createObjectURL(blob);
  offered.set(name, { blob: blob, url: url });
  downloads.textContent = '';
  for (const [file, entry] of offered) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = entry.url;
    link.download = file;
    setText(link, 'fileSize', { name: file, size: entry.blob.size });
    item.append(link);
    downloads.append(item);
  }
  $('downloadsTitle').hidden = false;
}

// The files offered: their names, and a file's bytes (null when there is none).
export function offeredNames() { return Array.from(offered.keys()); }
export function offeredBytes(name) {
  return offered.has(name) ? offered.get(name).blob.arrayBuffer().then((b) => new Uint8Array(b))
                           : Promise.resolve(null);
}

$('saveLcd').addEventListener('click', () => {
  const frame = new Uint8Array(912);
  const text = lcdText().split('\n');
  for (let y = 0; y < 64; ++y) {
    for (let x = 0; x < 114; ++x) if (text[y][x] === '#') frame[(y >> 3) * 114 + x] |= 1 << (y & 7);
  }
  framePng(frame).then((blob) => download('lcd.png', blob));
});

// GIF recordings: frames kept as runs of identical frames, each run lasting its refreshes
// (1/60 s each), written when the recording closes.
const recordings = new Map();
let lastRecording = 0;
const RECORDING_MAX_FRAMES = 20000;  // distinct frames kept: about 18 MB

export function openRecording(path) {
  recordings.set(++lastRecording, { path: path, runs: [] });
  return lastRecording;
}

export function addToRecording(id, frame) {
  const recording = recordings.get(id);
  if (!recording) return;
  const runs = recording.runs;
  const last = runs[runs.length - 1];
  if (last && last.frame.every((byte, i) => byte === frame[i])) {
    ++last.refreshes;
  } else if (runs.length < RECORDING_MAX_FRAMES) {
    runs.push({ frame: frame.slice(), refreshes: 1 });
  } else {
    ++last.refreshes;
  }
}

export function closeRecording(id) {
  const recording = recordings.get(id);
  recordings.delete(id);
  if (!recording || recording.runs.length === 0) return 0;
  offer(recording.path, new Blob([encodeGif(recording.runs)], { type: 'image/gif' }));
  return recording.runs.length;
}
