// eslint's rules for the page's modules (plexo/app/page) and these tests:
// its recommended set, with the globals of a browser, a shared worker and
// node where each runs.
import js from '@eslint/js';

const browser = Object.fromEntries(
  [
    'window',
    'performance',
    'MutationObserver',
    'document',
    'navigator',
    'fetch',
    'EventSource',
    'AbortController',
    'SharedWorker',
    'DOMParser',
    'Option',
    'Blob',
    'Response',
    'URL',
    'AudioContext',
    'OfflineAudioContext',
    'localStorage',
    'addEventListener',
    'setTimeout',
    'console',
    'self',
  ].map((name) => [name, 'readonly']),
);
const node = Object.fromEntries(
  ['process', 'console', 'setTimeout', 'clearTimeout', 'URL', 'fetch'].map((name) => [name, 'readonly']),
);

export default [
  js.configs.recommended,
  {
    files: ['plexo/app/page/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: browser },
  },
  {
    files: ['tests/page/**/*.mjs', 'plexo/app/page/**/*.test.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...node, ...browser } },
  },
  { ignores: ['**/node_modules/**'] },
];
