// The engine's helpers inside each document (see page_script.h): run by the Chromium engine in
// an isolated world of every new document. Put into the engine at build time
// (cmake/embed_text.cmake), linted by eslint (eslint.config.js) and tested in a page of its
// own (tests/chromium/page_script_page.sh).
(() => {
// A page's elements are reachable as globals by their id or name (<div id="__larkspur">), here
// too: only an own property of the world's global object is the helpers'.
const own = (name) => Object.prototype.hasOwnProperty.call(globalThis, name);
if (own('__larkspur')) return;
const HTML = 'http://www.w3.org/1999/xhtml';
const nodes = new Map();    // handle -> node
const handles = new Map();  // node -> handle
let nextHandle = 1;
let generation = 0;
let watched = false;  // the engine holds what it read at `generation`

const observer = new MutationObserver(() => {
  generation++;
  const report = own('__larkspurMutated') ? globalThis.__larkspurMutated : undefined;
  if (watched && typeof report === 'function') {
    watched = false;
    report(String(generation));
  }
});
const watching = {childList: true, subtree: true, attributes: true, characterData: true};
let observed = document;
observer.observe(document, watching);

// A frame's first document (an empty one, as javascript:void(0) leaves it) is replaced in the
// same window, so in the same world: the helpers stay, and watch the document shown now from
// their next call on (the engine forgets what it read when the frame navigates).
function followDocument() {
  if (document === observed) return;
  observer.takeRecords();
  observer.disconnect();
  observed = document;
  observer.observe(document, watching);
  generation++;
}

// The counter as of now; the engine reads it with every answer.
function current() {
  followDocument();
  if (observer.takeRecords().length) generation++;
  watched = true;
  return generation;
}
function handle(node) {
  if (!node) return 0;
  let h = handles.get(node);
  if (h === undefined) {
    h = nextHandle++;
    handles.set(node, h);
    nodes.set(h, node);
  }
  return h;
}
function node(h) {
  const n = nodes.get(h);
  if (!n) throw new Error('larkspur: stale handle');
  return n;
}
// One letter per element, for the interfaces it answers.
function kind(e) {
  if (e.namespaceURI !== HTML) return 'e';
  switch (e.localName) {
    case 'input':
      switch (e.type) {
        case 'submit': case 'reset': case 'button': case 'image': return 'b';
        case 'checkbox': case 'radio': return 'o';
        default: return 'i';
      }
    case 'button': return 'B';
    case 'textarea': return 't';
    case 'select': return 's';
    case 'img': return 'm';
    case 'form': return 'f';
    case 'option': return 'p';
    case 'table': return 'T';
    case 'tr': return 'r';
    case 'td': case 'th': return 'c';
    default: return 'e';
  }
}
// The controls a form's item() looks among: its listed elements, image buttons included.
function controls(form) {
  const listed = form.ownerDocument.querySelectorAll('input,button,select,textarea,fieldset,object,output');
  return Array.prototype.filter.call(listed, (e) => e.form === form);
}
function elementsOf(what, text, root) {
  const scope = root ? node(root) : document;
  switch (what) {
    case 'all': return scope.getElementsByTagName('*');
    case 'tag': return scope.getElementsByTagName(text);
    case 'name': return document.getElementsByName(text);
    case 'forms': return document.forms;
    case 'controls': return controls(node(root));
    case 'frames': return document.querySelectorAll('frame,iframe');
    case 'options': return node(root).options;
    case 'rows': return node(root).rows;
    case 'cells': return node(root).cells;
  }
  throw new Error('larkspur: no such collection');
}
function readOne(what, e) {
  switch (what) {
    case 'outerHTML': return e.outerHTML;
    case 'innerHTML': return e.innerHTML;
    case 'innerText': return e.innerText !== undefined ? e.innerText : e.textContent;
    case 'tagName': return e.tagName;
    case 'id': return e.id;
  }
  throw new Error('larkspur: no such property');
}
function nameProp(e) {
  const src = e.getAttribute('src');
  if (src === null) return '';
  let path = src;
  try { path = new URL(src, document.baseURI).pathname; } catch { /* not a URL: as written */ }
  return path.slice(path.lastIndexOf('/') + 1);
}
// A form's members are shadowed by its controls' names (<input name="submit">, name="action"):
// they are taken from the prototype.
function formMember(e, name) {
  return e instanceof HTMLFormElement ? Reflect.get(HTMLFormElement.prototype, name, e) : e[name];
}
function stateOf(what, e) {
  switch (what) {
    case 'value': return e.value === undefined ? '' : String(e.value);
    case 'type': return e.type === undefined ? '' : String(e.type);
    case 'name': return e.getAttribute('name') || '';
    case 'checked': return !!e.checked;
    case 'selectedIndex': return e.selectedIndex;
    case 'optionCount': return e.options ? e.options.length : 0;
    case 'action': return formMember(e, 'action');
    case 'method': return formMember(e, 'method');
    case 'src': return e.getAttribute('src') === null ? '' : e.src;
    case 'nameProp': return nameProp(e);
    case 'alt': return e.getAttribute('alt') || '';
    case 'tagName': return e.tagName;
    case 'id': return e.id;
    case 'text': return e.text;
    case 'label': return e.label;
    case 'selected': return !!e.selected;
    case 'index': return e.index;
    case 'sectionRowIndex': return e.sectionRowIndex;
    case 'colSpan': return e.colSpan;
    case 'rowSpan': return e.rowSpan;
  }
  throw new Error('larkspur: no such property');
}
// Lets the page's own reactions run: its microtasks, and timers it set without a delay (a
// handler that navigates from setTimeout(..., 0) has started to when this resolves).
function settle() { return new Promise((resolve) => setTimeout(resolve, 0)); }
function edited(e) {
  e.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
  e.dispatchEvent(new Event('change', {bubbles: true}));
}
// Whether a user would see the element: a box that is not empty, visibility visible, nothing
// (a closed details, content-visibility) keeping it from being drawn.
function isVisible(e) {
  if (!e.isConnected) return false;
  const style = getComputedStyle(e);
  if (style.display === 'contents') {
    for (let c = e.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 1 && isVisible(c)) return true;
      if (c.nodeType === 3 && c.data.trim()) {
        const range = document.createRange();
        range.selectNodeContents(c);
        const box = range.getBoundingClientRect();
        if (box.width > 0 && box.height > 0) return true;
      }
    }
    return false;
  }
  if (e.checkVisibility && !e.checkVisibility()) return false;
  if (style.visibility !== 'visible') return false;
  const box = e.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
}
// Elements by their text, as the embedded engine's text_selector.cpp finds them.
function normalized(text) { return text.replace(/\u200b/g, '').trim().replace(/[ \t\n\r\f]+/g, ' '); }
function textMatches(root, selector) {
  const strict = selector.length > 1 && (selector[0] === '"' || selector[0] === "'") &&
      selector[selector.length - 1] === selector[0];
  let wanted = strict ? selector.slice(1, -1).replace(/\\(.)/g, '$1') : selector;
  wanted = normalized(wanted);
  if (!strict) wanted = wanted.toLowerCase();
  const head = document.head;
  const skipped = (e) => e.localName === 'script' || e.localName === 'noscript' ||
      e.localName === 'style' || (head && head.contains(e));
  const cache = new Map();
  const textOf = (e) => {
    let text = cache.get(e);
    if (text) return text;
    text = {full: '', immediate: []};
    if (e.localName === 'input' && (e.type === 'button' || e.type === 'submit')) {
      text.full = e.value;
      text.immediate.push(e.value);
    } else if (e.localName !== 'template') {
      for (let c = e.firstChild; c; c = c.nextSibling) {
        if (c.nodeType === 3) {
          text.full += c.data;
          text.immediate.push(c.data);
        } else if (c.nodeType === 1 && !skipped(c)) {
          text.full += textOf(c).full;
        }
      }
    }
    cache.set(e, text);
    return text;
  };
  const matches = strict
      ? (t) => (!wanted && !t.immediate.length) || t.immediate.some((s) => normalized(s) === wanted)
      : (t) => normalized(t.full).toLowerCase().includes(wanted);
  const found = [];
  let outside = null;
  const consider = (e) => {
    if (!strict && outside && outside.contains(e)) return;
    if (skipped(e) || !matches(textOf(e))) {
      outside = e;
      return;
    }
    let childMatches = false;
    for (let c = e.firstElementChild; c && !childMatches; c = c.nextElementSibling)
      childMatches = !skipped(c) && matches(textOf(c));
    if (!childMatches || strict) found.push(e);
  };
  if (root.nodeType === 1) consider(root);
  for (const e of root.querySelectorAll('*')) consider(e);
  return found;
}
function found(e) { return {h: handle(e), k: e ? kind(e) : '', g: current()}; }
function invalid(error) { return {g: current(), error: error && error.name || 'Error'}; }

const ops = {
  collect(what, text, root, withNames) {
    const list = Array.from(elementsOf(what, text, root));
    const out = {h: list.map(handle), k: list.map(kind).join('')};
    if (withNames) out.n = ops.names(out.h).n;
    out.g = current();
    return out;
  },
  names(hs) {
    const n = hs.map((h) => {
      const e = node(h);
      const attribute = (name) => Element.prototype.getAttribute.call(e, name);
      return [attribute('id'), e.namespaceURI === HTML ? attribute('name') : null];
    });
    return {g: current(), n};
  },
  read(what, hs, budget) {
    const v = [];
    let total = 0;
    for (const h of hs) {
      const text = readOne(what, node(h));
      v.push(text);
      total += text.length;
      if (total > budget) break;
    }
    return {g: current(), v};
  },
  state(what, h) { return {g: current(), v: stateOf(what, node(h))}; },
  attribute(h, name) { return {g: current(), v: node(h).getAttribute(name)}; },
  parent(h) { return found(node(h).parentElement); },
  byId(id) { return found(id === '' ? null : document.getElementById(id)); },
  body() { return found(document.body); },
  root() { return found(document.documentElement); },
  // The HTTP status of the response the document came from (0 for file:, data:, about:).
  loadStatus() {
    // The browser gives data: and file: documents a status of their own; no HTTP answer made them.
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return {g: current(), v: 0};
    const entry = performance.getEntriesByType('navigation')[0];
    return {g: current(), v: entry && entry.responseStatus || 0};
  },
  document() {
    return {g: current(), url: document.URL, title: document.title, charset: document.characterSet};
  },
  write(what, h, text) {
    const e = node(h);
    try {
      if (what === 'outerHTML' && (!e.parentNode || e.parentNode.nodeType !== 1 && e.parentNode.nodeType !== 11)) {
        return invalid({name: 'NoModificationAllowedError'});
      }
      e[what] = text;
    } catch (error) {
      return invalid(error);
    }
    return {g: current()};
  },
  async setValue(h, text) {
    const e = node(h);
    const secret = e.type === 'password';
    try { e.value = text; } catch (error) { return invalid(error); }
    edited(e);
    await null;
    return {g: current(), secret};
  },
  async setSelected(h, selected) {
    const e = node(h);
    e.selected = selected;
    const list = e.parentElement && e.parentElement.closest('select');
    if (list) edited(list);
    await null;
    return {g: current()};
  },
  query(root, selectors, all) {
    // What the scope's query finds, then, host by host, what each open shadow root under it
    // finds, as Playwright's CSS engine pierces them; each tree is matched on its own.
    const pierced = (scope, selectors, found = []) => {
      for (const e of scope.querySelectorAll(selectors)) found.push(e);
      if (scope.shadowRoot) pierced(scope.shadowRoot, selectors, found);
      for (const e of scope.querySelectorAll('*')) if (e.shadowRoot) pierced(e.shadowRoot, selectors, found);
      return found;
    };
    const scope = root ? node(root) : document;
    let found;
    try {
      found = pierced(scope, selectors);
      if (!all) found = found.slice(0, 1);
    } catch (error) {
      return invalid(error);
    }
    return {h: found.map(handle), k: found.map(kind).join(''), g: current()};
  },
  xpath(root, expression) {
    const scope = root ? node(root) : document;
    let result;
    try {
      result = document.evaluate(expression, scope, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
    } catch {
      return invalid({name: 'SyntaxError'});  // as a selector that does not parse
    }
    const found = [];
    for (let i = 0; i < result.snapshotLength; i++) {
      const n = result.snapshotItem(i);
      if (n.nodeType === 1) found.push(n);
    }
    return {h: found.map(handle), k: found.map(kind).join(''), g: current()};
  },
  text(root, selector) {
    const found = textMatches(root ? node(root) : document, selector);
    return {h: found.map(handle), k: found.map(kind).join(''), g: current()};
  },
  async setChecked(h, checked) {
    const e = node(h);
    e.checked = checked;
    edited(e);
    await null;
    return {g: current()};
  },
  async setSelectedIndex(h, index) {
    const e = node(h);
    e.selectedIndex = index;
    edited(e);
    await null;
    return {g: current()};
  },
  async click(h) {
    node(h).click();
    await settle();
    return {g: current()};
  },
  async submit(h) {
    HTMLFormElement.prototype.submit.call(node(h));
    await settle();
    return {g: current()};
  },
  reset(h) { HTMLFormElement.prototype.reset.call(node(h)); return {g: current()}; },
  focus(h) { node(h).focus(); return {g: current()}; },
  visible(h) { return {g: current(), v: isVisible(node(h))}; },
  enabled(h) { const e = node(h); return {g: current(), v: !(e.matches && e.matches(':disabled'))}; },
  async settled() { await settle(); return {g: current()}; },
  element(h) { return node(h); },
  release(hs) {
    for (const h of hs) {
      const n = nodes.get(h);
      nodes.delete(h);
      if (n) handles.delete(n);
    }
    return {g: generation};
  },
  held() { return {g: current(), v: nodes.size}; },
};
Object.defineProperty(globalThis, '__larkspur', {value: (op, args) => ops[op](...args)});
})();
