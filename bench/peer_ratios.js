'use strict';
// The side-by-side table of a peer run: every workload's median for Larkspur and for each peer,
// with Larkspur's time as a multiple of the peer's (below 1: Larkspur is faster). The rows marked
// "+ on nav" take the workload's navigation (W2-nav-only of the same peer) away, leaving what the
// reading itself adds; for a workload done ten times after one navigation (its name ends in
// -x10) the row gives what one of the ten adds.
//
//   [STAT=min] node bench/peer_ratios.js results.jsonl
//
// STAT=min takes each workload's fastest run instead of the median: on a machine busy with
// other work the fastest run is the one least disturbed, and differences of two workloads
// (the "+ on nav" rows) are steadier.
const fs = require('fs');

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
const STAT = process.env.STAT || 'median';
const ms = new Map(); // peer -> workload -> the statistic of its runs
for (const { peer, workload, ms: median, runs } of lines) {
  if (!ms.has(peer)) ms.set(peer, new Map());
  if (median === null) continue;
  ms.get(peer).set(workload, STAT === 'min' && runs && runs.length ? Math.min(...runs) : median);
}
const own = ms.get('larkspur') || new Map();
const peers = [...ms.keys()].filter((p) => p !== 'larkspur');

// Each peer's median for the row, and for "+ on nav" rows the part above its navigation.
const ON_NAV = ['W2-read-each', 'W2-read-bulk', 'W3-search-each', 'W3-search-eval', 'W3-search-2nd',
  'W2-read-each-x10', 'W2-read-bulk-x10', 'W3-search-2nd-x10'];
function value(times, row) {
  if (!row.endsWith(' + on nav')) return times.get(row);
  const base = row.slice(0, -' + on nav'.length);
  const [all, nav] = [times.get(base), times.get('W2-nav-only')];
  if (all === undefined || nav === undefined) return undefined;
  const passes = Number((/-x(\d+)$/.exec(base) || [0, 1])[1]);
  return Math.round(((all - nav) / passes) * 100) / 100;
}

const workloads = [...new Set(lines.map((l) => l.workload))].filter((w) => w !== '*').sort();
const rows = [];
for (const w of workloads) {
  rows.push(w);
  if (ON_NAV.includes(w)) rows.push(`${w} + on nav`);
}

const fmt = (x) => (x === undefined ? '–' : String(x));
const ratio = (a, b) => (a === undefined || b === undefined || b <= 0 ? '–' : `${(a / b).toFixed(2)}×`);
const head = ['workload', 'larkspur ms', ...peers.flatMap((p) => [`${p} ms`, `larkspur / ${p}`])];
const out = [`| ${head.join(' | ')} |`, `|${head.map(() => '---').join('|')}|`];
for (const row of rows) {
  const mine = value(own, row);
  const cells = peers.flatMap((p) => {
    const theirs = value(ms.get(p), row);
    return [fmt(theirs), ratio(mine, theirs)];
  });
  out.push(`| ${[row, fmt(mine), ...cells].join(' | ')} |`);
}
process.stdout.write(out.join('\n') + '\n');
