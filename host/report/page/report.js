// The report of a larkspur run: moving between steps with the keyboard (j/k, the arrows), the
// failed-steps filter, and the markup frames, filled when their step is opened (a report of
// many steps would otherwise hold a live document for each).
'use strict';
(function () {
  const steps = Array.from(document.querySelectorAll('main#steps > .step'));
  const onlyFailed = document.getElementById('only-failed');
  let current = null;

  function shown(step) {
    return !document.body.classList.contains('only-failed') ||
        step.classList.contains('failed') || step.classList.contains('call-failed');
  }

  function fillFrames(step) {
    for (const frame of step.querySelectorAll('iframe[data-markup]')) {
      if (frame.hasAttribute('srcdoc')) continue;
      const data = document.getElementById(frame.dataset.markup);
      if (data) frame.srcdoc = JSON.parse(data.textContent);
    }
  }

  function select(step, scroll) {
    if (!step) return;
    if (current) current.classList.remove('current');
    current = step;
    step.classList.add('current');
    const markup = step.querySelectorAll('details.markup');
    if (markup.length) markup[markup.length - 1].open = true;
    fillFrames(step);
    if (scroll) {
      step.focus({ preventScroll: true });
      step.scrollIntoView({ block: 'nearest' });
    }
    if (location.hash !== '#' + step.id) history.replaceState(null, '', '#' + step.id);
  }

  function move(by) {
    const visible = steps.filter(shown);
    if (!visible.length) return;
    let at = visible.indexOf(current);
    if (at < 0) at = by > 0 ? -1 : visible.length;
    select(visible[Math.min(Math.max(at + by, 0), visible.length - 1)], true);
  }

  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox') return;
    if (event.key === 'j' || event.key === 'ArrowDown') {
      move(1);
    } else if (event.key === 'k' || event.key === 'ArrowUp') {
      move(-1);
    } else {
      return;
    }
    event.preventDefault();
  });

  document.addEventListener('toggle', (event) => {
    if (event.target.matches && event.target.matches('details.markup') && event.target.open)
      fillFrames(event.target);
  }, true);

  // A picture is shown small; a click shows it at its own size, another click small again.
  for (const picture of document.querySelectorAll('img.picture')) {
    picture.addEventListener('click', () => picture.classList.toggle('large'));
  }

  for (const step of steps) {
    step.addEventListener('click', (event) => {
      if (!event.target.closest('a, summary, details[open] pre')) select(step, false);
    });
  }

  function filter() {
    document.body.classList.toggle('only-failed', onlyFailed.checked);
    if (current && !shown(current)) move(1);
  }
  onlyFailed.addEventListener('change', filter);
  filter();

  function fromAddress() {
    const step = location.hash ? document.getElementById(location.hash.slice(1)) : null;
    if (step && step.classList.contains('step')) select(step, true);
  }
  window.addEventListener('hashchange', fromAddress);
  for (const link of document.querySelectorAll('a[href^="#step-"]')) {
    link.addEventListener('click', (event) => {
      const step = document.getElementById(link.getAttribute('href').slice(1));
      if (!step) return;
      event.preventDefault();
      select(step, true);
    });
  }
  fromAddress();
})();
