// eslint for the Chromium engine's page helpers (engines/chromium/page_script.js), which run
// inside every page. `npm ci` installs it; the suite runs it (tests/CMakeLists.txt:
// page_script_lint).
const js = require('@eslint/js');

const browser = {
  document: 'readonly', window: 'readonly', globalThis: 'readonly', location: 'readonly',
  performance: 'readonly', getComputedStyle: 'readonly', setTimeout: 'readonly',
  clearTimeout: 'readonly', MutationObserver: 'readonly', Event: 'readonly', URL: 'readonly',
  Element: 'readonly', HTMLFormElement: 'readonly', Node: 'readonly', Promise: 'readonly',
  Reflect: 'readonly', Map: 'readonly', Set: 'readonly', JSON: 'readonly', console: 'readonly',
  XPathResult: 'readonly',
};

module.exports = [
  js.configs.recommended,
  {
    files: ['engines/chromium/page_script.js'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'script', globals: browser},
  },
];
