'use strict';
// Larkspur as a peer of the peer-benchmark harness: each workload is a `larkspur run` script, and
// each timed run is a whole process (start, load the plug-in, navigate, work, quit), timed by
// process_runs so that starting the process costs no more than it does from a shell. The first
// run of every workload is checked with the harness's own checks before anything is timed.
//
//   BASE_URL=http://127.0.0.1:PORT PEERS_DIR=/tmp/peers LARKSPUR_BIN=build/bin \
//     [PEER_NAME=larkspur] node bench/larkspur_peer.js [W1 W2 W3 W4 W5 F0]
//
// Prints one JSON line per workload, as the harness's peers do. Workloads of its own:
// W3-search-2nd (the 2nd div holding "needle-4", which also walks nearly every div),
// F0-spawn (starting /bin/true, the floor under every whole-process figure), and with R the
// reads of W2 and W3 done ten times after one navigation (W2-read-each-x10, ...): on a busy
// machine the navigation's own spread hides a few milliseconds, and ten passes show what one
// pass adds to it (peer_ratios.js divides by ten).
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const PEERS_DIR = process.env.PEERS_DIR;
if (!PEERS_DIR) throw new Error('PEERS_DIR must name a copy of the peer harness');
const c = require(path.resolve(PEERS_DIR, 'common.js'));

const PEER = process.env.PEER_NAME || 'larkspur';
const BIN = path.resolve(process.env.LARKSPUR_BIN || 'build/bin');
const LARKSPUR = path.join(BIN, 'larkspur');
const TIMER = process.env.LARKSPUR_TIMER || path.join(BIN, 'process_runs');
const WORK = fs.mkdtempSync(path.join(os.tmpdir(), 'larkspur-peer-'));
// PEER_BROWSER=chromium runs the same scripts on the Chromium engine.
const ENV = { ...process.env, LARKSPUR_BROWSER: process.env.PEER_BROWSER || 'embedded', XDG_CONFIG_HOME: path.join(WORK, 'config') };

// A calculation text literal.
const quote = (s) => `"${String(s).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '¶')}"`;

function script(name, lines) {
  const file = path.join(WORK, `${name}.lks`);
  fs.writeFileSync(file, lines.join('\n') + '\n');
  return file;
}

// The script's printed result, from one untimed run that must succeed.
function resultOf(file) {
  const run = spawnSync(LARKSPUR, ['run', file], { env: ENV, encoding: 'utf8', maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`${path.basename(file)} failed: ${run.stderr}`);
  return run.stdout.replace(/\n$/, '');
}

function timeRuns(workload, command) {
  const run = spawnSync(TIMER, [String(c.RUNS), '1', ...command], { env: ENV, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${workload}: ${run.stderr}`);
  const { ms, runs, cpu_ms } = JSON.parse(run.stdout);
  process.stdout.write(JSON.stringify({ peer: PEER, workload, ms, runs, cpu_ms }) + '\n');
}

// Checks the untimed run, then times the script.
function bench(workload, file, check) {
  check(resultOf(file));
  timeRuns(workload, [LARKSPUR, 'run', file]);
}

const many = `${c.BASE}/many?n=${c.MANY_N}`;

function w1() {
  const lines = [`Lksp_Navigate ( ${quote(`${c.BASE}/form?n=${c.FORM_N}`)} )`];
  for (let i = 0; i < c.FORM_N; i++) lines.push(`Lksp_InputText ( "f" ; "f${i}" ; ${quote(c.fieldValue(i))} )`);
  lines.push(
    `Lksp_TextArea ( "ta" ; ${quote(c.TEXTAREA)} )`,
    `Lksp_SelectBox ( "s" ; ${c.SELECT_INDEX} ; 1 )`,
    `Lksp_Boolean ( "r" ; ${c.RADIO_INDEX} ; 1 )`,
    'Lksp_Boolean ( "c" ; 0 ; 1 )',
    'Lksp_Button ( "f" ; "go" )',
    'Exit Script [ Result: Lksp_GetHTMLItem ( "pre" ; 0 ; 1 ) ]');
  bench('W1-fill-submit', script('w1', lines), (out) => c.checkEcho(out));
}

// The count of divs read, then the first and the last: what checkAll needs of the whole list.
function checkFirstLast(out) {
  const [count, first, last] = out.split('\n');
  const list = new Array(Number(count)).fill('');
  if (list.length) [list[0], list[list.length - 1]] = [first, last];
  c.checkAll(list);
}

// The W2 and W3 scripts: the navigation, then the reading `passes` times over. The loop reads each
// div once and keeps nothing; the first and the last are read again after it for the check.
function readEachLines(passes) {
  return [
    `Lksp_Navigate ( ${quote(many)} )`,
    'Set Variable [ $pass ; Value: 0 ]',
    'Loop',
    '  Set Variable [ $i ; Value: 0 ]',
    '  Loop',
    '    Set Variable [ $html ; Value: Lksp_GetHTMLItem ( "div" ; $i ; "0" ) ]',
    '    Exit Loop If [ IsEmpty ( $html ) ]',
    '    Set Variable [ $i ; Value: $i + 1 ]',
    '  End Loop',
    '  Set Variable [ $pass ; Value: $pass + 1 ]',
    `  Exit Loop If [ $pass ≥ ${passes} ]`,
    'End Loop',
    'Exit Script [ Result: $i & ¶ & Lksp_GetHTMLItem ( "div" ; 0 ; "0" ) & ¶ & ' +
      'Lksp_GetHTMLItem ( "div" ; $i - 1 ; "0" ) ]'];
}

function repeated(passes, step, result) {
  return [
    `Lksp_Navigate ( ${quote(many)} )`,
    'Set Variable [ $pass ; Value: 0 ]',
    'Loop',
    `  Set Variable [ $result ; Value: ${step} ]`,
    '  Set Variable [ $pass ; Value: $pass + 1 ]',
    `  Exit Loop If [ $pass ≥ ${passes} ]`,
    'End Loop',
    `Exit Script [ Result: ${result} ]`];
}

const BULK = 'Lksp_GetHTML ( "div" ; "0" )';
const checkBulk = (out) => c.checkAll(out.split('\n\r').slice(0, -1));
const search = (keyword, occurrence) =>
  `Lksp_GetItemNumByKeyword ( "div" ; ${quote(keyword)} ; ${occurrence} )`;
// "needle-4" is held by the decoys at N-10 and N-8 and by the needle itself.
const checkSecond = (out) => {
  if (Number(out) !== c.MANY_N - 8) throw new Error(`2nd holder found at ${out}, want ${c.MANY_N - 8}`);
};

function w2() {
  bench('W2-nav-only', script('w2-nav', [`Lksp_Navigate ( ${quote(many)} )`, 'Exit Script [ Result: Lksp_GetURL ]']),
    (out) => { if (out !== many) throw new Error(`navigation ended at ${out}`); });
  bench('W2-read-each', script('w2-each', readEachLines(1)), checkFirstLast);
  bench('W2-read-bulk', script('w2-bulk', [`Lksp_Navigate ( ${quote(many)} )`, `Exit Script [ Result: ${BULK} ]`]),
    checkBulk);
}

function repeatedReads() {
  bench('W2-read-each-x10', script('w2-each-x10', readEachLines(10)), checkFirstLast);
  bench('W2-read-bulk-x10', script('w2-bulk-x10', repeated(10, BULK, '$result')), checkBulk);
  bench('W3-search-2nd-x10', script('w3-2nd-x10', repeated(10, search('needle-4', 2), '$result')),
    checkSecond);
}

function w3() {
  const lines = (keyword, occurrence) =>
    [`Lksp_Navigate ( ${quote(many)} )`, `Exit Script [ Result: ${search(keyword, occurrence)} ]`];
  // The one call that searches inside the engine, like the peers' in-page evaluation.
  bench('W3-search-eval', script('w3', lines('needle-42', 1)), (out) => c.checkIndex(Number(out)));
  bench('W3-search-2nd', script('w3-2nd', lines('needle-4', 2)), checkSecond);
  c.skip(PEER, 'W3-search-each', 'no per-element search of its own: Lksp_GetItemNumByKeyword is W3-search-eval');
}

function w4() {
  bench('W4-startup', script('w4', [
    `Lksp_Navigate ( ${quote(`${c.BASE}/trivial`)} )`,
    'Set Variable [ $text ; Value: Lksp_GetHTMLItem ( "p" ; 0 ; 1 ) ]',
    'Lksp_ieQuit',
    'Exit Script [ Result: $text ]']), (out) => {
    if (out !== 'ok') throw new Error(`trivial page read ${out}`);
  });
}

function w5() {
  bench('W5-frame-fill', script('w5', [
    `Lksp_Navigate ( ${quote(`${c.BASE}/frames`)} )`,
    'Lksp_TargetFrame ( 1 )',
    'Lksp_InputText ( "ff1" ; "q" ; "typed" )',
    'Set Variable [ $v1 ; Value: Lksp_GetInputTagText ( "ff1" ; "q" ) ]',
    'Lksp_TargetFrame ( 0 )',
    'Set Variable [ $v0 ; Value: Lksp_GetInputTagText ( "ff0" ; "q" ) ]',
    'Exit Script [ Result: $v0 & ¶ & $v1 ]']), (out) => c.checkFrames(...out.split('\n')));
}

function main() {
  const want = new Set(process.argv.slice(2).length ? process.argv.slice(2) : ['W1', 'W2', 'W3', 'W4', 'W5', 'F0']);
  try {
    if (want.has('W1')) w1();
    if (want.has('W2')) w2();
    if (want.has('W3')) w3();
    if (want.has('R')) repeatedReads();
    if (want.has('W5')) w5();
    if (want.has('W4')) w4();
    if (want.has('F0')) timeRuns('F0-spawn', ['/bin/true']);
  } finally {
    fs.rmSync(WORK, { recursive: true, force: true });
  }
}

main();
