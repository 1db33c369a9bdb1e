// colour.js: a colour attribute's values (0 to 1 a channel) and the
// colour picker's #rrggbb.

const channel = (v) => Math.max(0, Math.min(255, Math.round(Number(v) * 255)));

export function hexOfValues(values) {
  return `#${values
    .slice(0, 3)
    .map((v) => channel(v).toString(16).padStart(2, '0'))
    .join('')}`;
}

// The red, green and blue of #rrggbb, 0 to 1 each; null for another text.
export function valuesOfHex(hex) {
  if (!/^#[0-9a-f]{6}$/i.test(hex)) return null;
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
}
