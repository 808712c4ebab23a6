// SPDX-License-Identifier: MIT
// The fields at a glance: the instrument's state, a line a field, as the module lists it.
import { $, state } from './shared.js';
import { takeString } from './bridge.js';

const fields = $('fields');
const fieldList = $('fieldList');
const fieldValues = new Map();

export function fieldsOpen() { return fields.open; }

export function drawFields() {
  if (!state.ready) return;
  for (const line of takeString(Module._tq4_fields()).split('\n')) {
    if (!line) continue;
    const [name, value] = line.split('\t');
    let shown = fieldValues.get(name);
    if (!shown) {
      const row = document.createElement('div');
      const term = document.createElement('dt');
      term.textContent = name;
      shown = document.createElement('dd');
      row.append(term, shown);
      fieldList.append(row);
      fieldValues.set(name, shown);
    }
    if (shown.textContent !== value) shown.textContent = value;
  }
}
fields.addEventListener('toggle', () => drawFields());
