// inspector.js: the inspector, built from the class's own attribute list,
// so that an attribute added to the class shows without a change here.
// Every control shows what the box holds: a change made anywhere (another
// tab, the message field, a load) comes as an event. A change is sent as
// what the user changed, never a whole record the page kept.

import * as api from './api.js';
import { hexOfValues, valuesOfHex } from './colour.js';

const shown = new Map();

// `at`: the values replace the box's own from there on, the rest kept as
// the box holds them when the request arrives.
function setAttribute(name, values, at) {
  const body = at === undefined ? { name, values } : { name, values, at };
  const key = at === undefined ? `attribute ${name}` : `attribute ${name} at ${at}`;
  return api.post('/api/attribute', body, key).then((data) => {
    if (data) showAttribute(name, data.values);
  });
}

// A field of words is sent as text, which the host reads by its own word
// grammar ("60." is a float there, as in a script).
function setAttributeText(name, text) {
  return api.post('/api/attribute', { name, text }, `attribute ${name}`).then((data) => {
    if (data) showAttribute(name, data.values);
  });
}

function control(attr) {
  const { style, label } = attr;
  if (style === 'onoff') {
    const wrap = document.createElement('label');
    wrap.className = 'switch';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.setAttribute('aria-label', label);
    box.addEventListener('change', () => setAttribute(attr.name, [box.checked ? 1 : 0]));
    wrap.appendChild(box);
    return { element: wrap, show: (v) => (box.checked = Number(v[0]) !== 0) };
  }
  if ((style === 'enumindex' || style === 'enum') && attr.enum.length) {
    const select = document.createElement('select');
    select.setAttribute('aria-label', label);
    attr.enum.forEach((name, index) => {
      select.appendChild(new Option(String(name), style === 'enumindex' ? String(index) : String(name)));
    });
    select.addEventListener('change', () =>
      setAttribute(attr.name, [style === 'enumindex' ? Number(select.value) : select.value]),
    );
    return { element: select, show: (v) => (select.value = String(v[0])) };
  }
  if (style === 'rgba' || style === 'rgb') {
    const span = document.createElement('span');
    span.className = 'colour';
    const picker = document.createElement('input');
    picker.type = 'color';
    picker.setAttribute('aria-label', label);
    const alpha = document.createElement('input');
    alpha.type = 'number';
    alpha.min = 0;
    alpha.max = 1;
    alpha.step = 0.05;
    alpha.title = 'alpha';
    alpha.setAttribute('aria-label', `${label}, alpha`);
    const show = (v) => {
      picker.value = hexOfValues(v);
      alpha.value = v.length > 3 ? v[3] : 1;
    };
    // the picker sends the colour alone and the alpha field the alpha
    // alone: the host keeps the rest as the box holds it, whatever this
    // page last heard
    picker.addEventListener('input', () => {
      const rgb = valuesOfHex(picker.value);
      if (rgb) setAttribute(attr.name, rgb, style === 'rgba' ? 0 : undefined);
    });
    alpha.addEventListener('change', () => setAttribute(attr.name, [Number(alpha.value)], 3));
    span.append(picker);
    if (style === 'rgba') span.append(alpha);
    return { element: span, show };
  }
  const field = document.createElement('input');
  field.type = 'text';
  // one number within the range the class declares: a number field held to it
  const bound = (v) => (Array.isArray(v) && v.length === 1 && typeof v[0] === 'number' ? v[0] : null);
  const [low, high] = [bound(attr.min), bound(attr.max)];
  if (attr.size === 1 && (low !== null || high !== null)) {
    field.type = 'number';
    if (low !== null) field.min = String(low);
    if (high !== null) field.max = String(high);
    field.step = attr.type === 'long' || attr.type === 'char' ? '1' : 'any';
  }
  field.setAttribute('aria-label', label);
  field.addEventListener('change', () => setAttributeText(attr.name, field.value));
  return { element: field, show: (v) => (field.value = v.join(' ')) };
}

export function showAttribute(name, values) {
  const c = shown.get(name);
  if (c && values) c.show(values);
}

export function buildInspector(attributes) {
  const inspector = document.getElementById('inspector');
  inspector.replaceChildren();
  shown.clear();
  const groups = new Map();
  for (const attr of attributes) {
    const category = attr.category || 'Other';
    if (!groups.has(category)) {
      const set = document.createElement('fieldset');
      const legend = document.createElement('legend');
      legend.textContent = category;
      set.appendChild(legend);
      groups.set(category, set);
      inspector.appendChild(set);
    }
    const row = document.createElement('div');
    row.className = 'attribute';
    row.dataset.attribute = attr.name;
    row.dataset.style = attr.style;
    const label = document.createElement('span');
    label.textContent = attr.label;
    label.title = attr.name;
    const c = control(attr);
    c.show(attr.values);
    row.append(label, c.element);
    groups.get(category).appendChild(row);
    shown.set(attr.name, c);
  }
}
