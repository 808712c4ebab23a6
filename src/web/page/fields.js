// SPDX-License-Identifier: MIT
// The fields at a glance: the instrument's state, a line a field, as the module lists it;
// each named in the page's language, its name in scenarios in the row's tooltip.
import { $, state, setText, onLanguage } from './shared.js';
import { takeString } from './bridge.js';

const fields = $('fields');
const fieldList = $('fieldList');
const fieldValues = new Map();
// The instrument's LANG as its LCD names it, whatever the page's language.
const INSTRUMENT_LANGUAGES = { 0: 'ENGLISH', 1: 'FRANCAIS' };

export function fieldsOpen() { return fields.open; }

export function drawFields() {
  if (!state.ready) return;
  for (const line of takeString(Module._tq4_fields()).split('\n')) {
    if (!line) continue;
    const [name, number] = line.split('\t');
    const value = name === 'Language' ? INSTRUMENT_LANGUAGES[number] || number : number;
    let shown = fieldValues.get(name);
    if (!shown) {
      const row = document.createElement('div');
      row.dataset.field = name;
      setText(row, 'fieldInScenarios', { name: name }, 'title');
      const term = document.createElement('dt');
      setText(term, 'field.' + name);
      shown = document.createElement('dd');
      row.append(term, shown);
      fieldList.append(row);
      fieldValues.set(name, shown);
    }
    if (shown.textContent !== value) shown.textContent = value;
  }
}
fields.addEventListener('toggle', () => drawFields());
