// Reads the benchmark outputs of one ./bench run (Google Benchmark JSON, and the
// same layout from the Node and window harnesses), prints one table of medians,
// ratios and targets, and writes the figures to a JSON file.
// Usage: node report.js <results.json> <input.json>...
'use strict';

const fs = require('fs');
const os = require('os');

const [output, ...inputs] = process.argv.slice(2);
if (!output || inputs.length === 0) {
  console.error('usage: node report.js <results.json> <input.json>...');
  process.exit(2);
}

// Median aggregates by run name, in nanoseconds, with their counters.
const runs = new Map();
const contexts = {};
for (const file of inputs) {
  if (!fs.existsSync(file)) continue;
  let data;
  try {
    // Google Benchmark writes NaN for the spread of a constant counter.
    const text = fs.readFileSync(file, 'utf8').replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ': null');
    data = JSON.parse(text);
  } catch (error) {
    console.error(`${file}: not valid JSON (${error.message})`);
    process.exit(1);
  }
  contexts[file] = data.context || {};
  const scale = {ns: 1, us: 1e3, ms: 1e6, s: 1e9};
  for (const b of data.benchmarks || []) {
    if (b.run_type !== 'aggregate' || b.aggregate_name !== 'median') continue;
    // The name without the suffixes a benchmark's options add to it.
    const name = (b.run_name || b.name.replace(/_median$/, ''))
                     .replace(/\/(manual_time|real_time|iterations:\d+|repeats:\d+)/g, '');
    runs.set(name, {...b, ns: b.real_time * (scale[b.time_unit] || 1)});
  }
}

function run(name) {
  return runs.get(name);
}

function formatTime(ns) {
  if (ns === undefined) return 'not measured';
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(2)} ms`;
  if (ns >= 1e3) return `${(ns / 1e3).toFixed(2)} µs`;
  return `${ns.toFixed(1)} ns`;
}

function formatBytes(bytes) {
  if (bytes === undefined) return 'not measured';
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

const rows = [];

// A row timed against a reference run. `kind` says how the target reads:
// 'max' the ratio must not exceed it, 'min' the ratio must reach it.
function timed(label, name, reference, options = {}) {
  const r = run(name);
  const ref = reference ? run(reference) : undefined;
  const ns = r ? r.ns : undefined;
  let ratio;
  if (r && ref) ratio = r.ns / ref.ns;
  rows.push({label, name, unit: 'ns', value: ns, shown: formatTime(ns), ratio,
             ratioOf: options.ratioOf || (reference ? `× ${reference}` : ''),
             target: options.target, kind: options.kind});
}

// A row from two pieces of work timed in turns: the time is the first's, the
// ratio first over second, both medians over the repetitions.
function paired(label, name, options) {
  const r = run(name);
  const ns = r ? r.first_ns : undefined;
  rows.push({label, name, unit: 'ns', value: ns, shown: formatTime(ns), ratio: r ? r.ratio : undefined,
             ratioOf: options.ratioOf, target: options.target, kind: options.kind});
}

// A counter row: its value is the target's subject itself.
function counted(label, name, counter, target) {
  const r = run(name);
  const value = r ? r[counter] : undefined;
  rows.push({label, name: `${name}:${counter}`, unit: 'count', value,
             shown: value === undefined ? 'not measured' : String(value),
             target, kind: 'equal'});
}

function memory(label, name, reference, target) {
  const r = run(name);
  const ref = run(reference);
  const value = r ? r.peak_rss_bytes : undefined;
  const ratio = r && ref ? r.peak_rss_bytes / ref.peak_rss_bytes : undefined;
  rows.push({label, name, unit: 'bytes', value, shown: formatBytes(value), ratio,
             ratioOf: '× bare dialog', target,
             kind: target !== undefined ? 'max' : undefined});
}

// A row whose own value meets a target in its own unit (no ratio).
function absolute(label, name, value, shown, target, targetShown) {
  rows.push({label, name, unit: value === undefined ? 'ns' : 'absolute', value, shown, target,
             targetShown, kind: 'absolute'});
}

const floor = 'BM_Floor';
timed('Floor: fill 402×402, copy 400×400', floor, floor);
timed('BuildHypercube', 'BM_BuildHypercube', floor);
timed('ResetView (inert scroll bars)', 'BM_ResetView', floor);
timed('SetPlaneAngle + RotatePolytope', 'BM_SetPlaneAngleRotatePolytope', floor);
timed('ComputeSection, reset pose, c = 0', 'BM_ComputeSection/reset_c0', floor);
timed('ComputeSection, turned pose, c = 0', 'BM_ComputeSection/turned_c0', floor);
timed('Both projections of 16 vertices', 'BM_ProjectVertices', floor);
timed('Frame geometry (16 T, 64 X, 1 section)', 'BM_FrameGeometry', floor);
timed('RenderFrame, projection', 'BM_RenderFrame/projection', floor);
timed('RenderFrame, section', 'BM_RenderFrame/section', floor);
timed('RenderFrame, both', 'BM_RenderFrame/both', floor);
timed('OnVScroll SB_LINEDOWN, XY bar, frame incl.', 'BM_OnVScrollLineDown', floor);
timed('Same frame on QPainter (both)', 'BM_RenderFrameQPainter/both', floor);
paired('RenderFrame both, in turns with the floor', 'BM_PairRenderFrameFloor',
       {target: 1.5, kind: 'max', ratioOf: '× floor'});
paired('RenderFrame both, in turns with QPainter', 'BM_PairCanvasQPainter',
       {target: 1.0, kind: 'max', ratioOf: '× QPainter'});
paired('64 × SetPlaneAngle, mixed steps, ours in turns with host sin/cos', 'BM_PairSetPlaneAngleHost',
       {target: 2.0, kind: 'max', ratioOf: '× host sin/cos'});
paired('64 × SetPlaneAngle, 4° steps, ours in turns with host sin/cos', 'BM_PairArrowStepHost',
       {target: 2.0, kind: 'max', ratioOf: '× host sin/cos'});
paired('4096 × SetPlaneAngle, steps 1° to 4096°, ours in turns with host sin/cos',
       'BM_PairSetPlaneAngleSweepHost', {target: 2.0, kind: 'max', ratioOf: '× host sin/cos'});
counted('Heap allocations per frame', 'BM_RenderFrame/both', 'allocs_per_frame', 0);
counted('Heap allocations per scroll event', 'BM_OnVScrollLineDown', 'allocs_per_event', 0);
timed('four-js: HyperMesh + HyperSlice update', 'FourJs_MeshAndSliceUpdateFrame',
      'BM_FrameGeometry', {target: 100, kind: 'min', ratioOf: 'speed-up'});
timed('four-js: 16 project + 32 slice', 'FourJs_PublicApiFrame', 'BM_FrameGeometry',
      {ratioOf: 'speed-up'});
timed('four-js: same on pre-turned points', 'FourJs_ProjectAndSliceTurnedFrame',
      'BM_FrameGeometry', {ratioOf: 'speed-up'});
paired('Qt window: scroll event to frame painted', 'Window_ScrollToFrame',
       {target: 1.5, kind: 'max', ratioOf: '× RenderFrame'});
paired('Qt window: scroll event handled, frame ready to show', 'Window_ScrollToClientImage',
       {ratioOf: '× RenderFrame'});
paired('Qt alone: plain QScrollBar press to paint', 'QtAlone_ScrollToPaint',
       {ratioOf: '× RenderFrame'});
timed('Qt window: application to first frame', 'Window_StartToFirstFrame');
{
  const weight = run('Web_PageWeightGzip');
  const bytes = weight ? weight.bytes : undefined;
  absolute('Web page: .wasm + .js gzipped (font apart)', 'Web_PageWeightGzip', bytes,
           bytes === undefined ? 'not measured' : `${(bytes / 1024).toFixed(1)} KB`, 400 * 1024, '≤ 400 KB');
  const first = run('Web_FirstFrame');
  absolute('Web page: navigation start to first frame', 'Web_FirstFrame', first ? first.ns : undefined,
           formatTime(first ? first.ns : undefined), 300e6, '≤ 300 ms');
}
timed('Web page: RenderFrame in WebAssembly', 'Web_RenderFrame');
paired('Web page: scroll event to new canvas pixels', 'Web_ScrollToCanvas',
       {target: 3, kind: 'max', ratioOf: '× RenderFrame'});
{
  const install = run('Web_InstallWeightGzip');
  const bytes = install ? install.bytes : undefined;
  absolute('Web site: what the service worker\'s install fetches (the viewer, sw.js included), gzipped (font apart)',
           'Web_InstallWeightGzip', bytes,
           bytes === undefined ? 'not measured' : `${(bytes / 1024).toFixed(1)} KB`, 400 * 1024, '≤ 400 KB');
  // 1 MB as tests/install/check_page.py counts the page with all it loads: 1 000 000 bytes.
  const laboratorio = run('Web_LaboratorioWeightGzip');
  const labBytes = laboratorio ? laboratorio.bytes : undefined;
  absolute('Laboratorio page: the files the service worker keeps on its first visit, gzipped',
           'Web_LaboratorioWeightGzip', labBytes,
           labBytes === undefined ? 'not measured' : `${(labBytes / 1024).toFixed(1)} KB`, 1e6, '≤ 1 MB');
  const phone = [
    ['Phone, CPU ÷ 4: first visit, navigation to first frame', 'Web_PhoneFirstFrame', 1e9, '≤ 1 s'],
    ['Phone, CPU ÷ 4: tap on an arrow to new canvas pixels', 'Web_PhoneTapToCanvas', 16e6, '≤ 16 ms'],
    ['Phone, CPU ÷ 4: repeat visit offline to first frame', 'Web_PhoneOfflineFirstFrame', 1e9, '≤ 1 s'],
  ];
  for (const [label, name, target, text] of phone) {
    const r = run(name);
    absolute(label, name, r ? r.ns : undefined, formatTime(r ? r.ns : undefined), target, text);
  }
}
memory('Peak resident size, viewer', 'Memory_Viewer', 'Memory_BareDialog', 1.2);
memory('Peak resident size, bare Qt dialog', 'Memory_BareDialog', 'Memory_BareDialog');
memory('Peak resident size, bare dialog + 1 label', 'Memory_BareDialogWithText', 'Memory_BareDialog');

for (const row of rows) {
  if (row.target === undefined || row.value === undefined) {
    row.met = row.target === undefined ? null : undefined;
    continue;
  }
  if (row.kind === 'equal') row.met = row.value === row.target;
  else if (row.kind === 'absolute') row.met = row.value <= row.target;
  else if (row.ratio === undefined) row.met = undefined;
  else if (row.kind === 'max') row.met = row.ratio <= row.target;
  else row.met = row.ratio >= row.target;
}

function targetText(row) {
  if (row.target === undefined) return '';
  if (row.kind === 'equal') return `= ${row.target}`;
  if (row.kind === 'absolute') return row.targetShown;
  if (row.kind === 'max') return `≤ ${row.target}`;
  return `≥ ${row.target}`;
}

function ratioText(row) {
  if (row.ratio === undefined) return '';
  const digits = row.ratio >= 100 ? 0 : row.ratio >= 10 ? 1 : row.ratio >= 0.01 ? 2 : 4;
  return `${row.ratio.toFixed(digits)} ${row.ratioOf.replace(/^× BM_Floor$/, '× floor')}`;
}

function metText(row) {
  if (row.met === null) return '';
  if (row.met === undefined) return 'not measured';
  return row.met ? 'met' : 'NOT MET';
}

const table = [['Measure', 'Median', 'Ratio', 'Target', 'Met']];
for (const row of rows) {
  table.push([row.label, row.shown, ratioText(row), targetText(row), metText(row)]);
}
const widths = table[0].map((_, c) => Math.max(...table.map(line => [...line[c]].length)));
const pad = (text, width) => text + ' '.repeat(width - [...text].length);
const lines = table.map(line => `| ${line.map((cell, c) => pad(cell, widths[c])).join(' | ')} |`);
lines.splice(1, 0, `|${widths.map(w => '-'.repeat(w + 2)).join('|')}|`);

const cpus = os.cpus();
const machine = {
  cores: cpus.length,
  cpu: cpus.length ? cpus[0].model : 'unknown',
  platform: `${os.type()} ${os.release()} ${os.arch()}`,
};
const date = new Date().toISOString();
console.log(`Benchmarks of ${date.slice(0, 10)} on ${machine.cores} cores (${machine.cpu}); medians of repetitions.`);
console.log(lines.join('\n'));

const results = {
  date,
  machine,
  rows: rows.map(row => ({
    measure: row.label,
    benchmark: row.name,
    median_ns: row.unit === 'ns' ? row.value : undefined,
    peak_rss_bytes: row.unit === 'bytes' ? row.value : undefined,
    count: row.unit === 'count' ? row.value : undefined,
    value: row.unit === 'absolute' ? row.value : undefined,
    ratio: row.ratio,
    ratio_of: row.ratioOf || undefined,
    target: row.target === undefined ? undefined : targetText(row),
    met: row.met === undefined ? (row.target === undefined ? undefined : 'not measured') : row.met,
  })),
  runs: Object.fromEntries(runs),
  contexts,
};
fs.writeFileSync(output, JSON.stringify(results, null, 2) + '\n');
const missed = rows.filter(row => row.met === false).length;
console.log(`Figures written to ${output}${missed ? `; ${missed} target(s) not met` : ''}.`);
