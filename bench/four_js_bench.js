// Times four-js (npm) projecting and slicing a tesseract, per frame, and writes
// the medians in Google Benchmark's JSON layout so that one report reads both.
// Usage: node four_js_bench.js <node_modules folder> <output.json> [repetitions]
'use strict';

const path = require('path');
const fs = require('fs');

const [modules, output, repetitionsArg] = process.argv.slice(2);
if (!modules || !output) {
  console.error('usage: node four_js_bench.js <node_modules folder> <output.json> [repetitions]');
  process.exit(2);
}
const repetitions = Number(repetitionsArg || 10);
process.noDeprecation = true;  // three's CommonJS build warns on require
const four = require(path.join(path.resolve(modules), 'four-js'));
const fourVersion = require(path.join(path.resolve(modules), 'four-js', 'package.json')).version;

// The tesseract with vertices at +-200, as the viewer's, in a turned pose in
// general position, cut by w = 0. The eye distance gives the same perspective
// as the viewer's projection along T (eye at 800).
const shape = four.shapes.generateTesseract(200);
const pose = {xy: 0.56, xz: 1.19, xw: 0.72, yz: 6.04, yw: 0.51, zw: 0.30};
const renderer = new four.HyperRenderer(1, 800, {...pose});
renderer.wSlice = 0;

// The 32 edges, from the sides of the 24 square faces.
const edges = [];
{
  const seen = new Set();
  for (const face of shape.faces) {
    for (let k = 0; k < face.length; ++k) {
      const a = face[k];
      const b = face[(k + 1) % face.length];
      const key = Math.min(a, b) * 64 + Math.max(a, b);
      if (!seen.has(key)) {
        seen.add(key);
        edges.push([a, b]);
      }
    }
  }
}
if (shape.vertices.length !== 16 || edges.length !== 32) {
  throw new Error(`tesseract has ${shape.vertices.length} vertices and ${edges.length} edges`);
}

let sink = 0;  // keeps the results alive

// The public API, as a frame loop would call it: 16 projections and 32 edge
// slices, each of which turns its points by the six plane angles first.
function publicApiFrame() {
  const projected = shape.vertices.map(v => renderer.project(v));
  let points = 0;
  for (const [a, b] of edges) {
    const p = renderer.slice(shape.vertices[a], shape.vertices[b]);
    if (p) {
      sink += p[0];
      ++points;
    }
  }
  sink += projected[15][1] + points;
}

// The same on points already turned: only the projection and the cut, as the
// viewer's frame does them (its pose is turned once per scroll step).
const turned = shape.vertices.map(v => renderer.rotatePoint(v));
function projectAndSliceFrame() {
  const projected = turned.map(v => renderer._directProject(v));
  let points = 0;
  for (const [a, b] of edges) {
    const p = renderer._directSlice(turned[a], turned[b]);
    if (p) {
      sink += p[0];
      ++points;
    }
  }
  sink += projected[15][1] + points;
}

// The library's own per-frame path: HyperMesh.update projects the edges into
// a three.js buffer, HyperSlice.update slices every cell and links the cut
// into polygons. Lines only, as the viewer draws.
const lineOnly = {faces: {enabled: false}, edges: {enabled: true}, points: {enabled: false}};
const mesh = new four.HyperMesh(shape, lineOnly);
const slice = new four.HyperSlice(shape, lineOnly);
function meshAndSliceUpdateFrame() {
  mesh.update(renderer);
  slice.update(renderer);
  sink += slice.edges.geometry.attributes.position.array[0];
}

// Median of `repetitions` runs of about 0.1 s each, in nanoseconds per frame,
// after a warm-up that lets the JIT settle.
function measure(frame) {
  const now = () => Number(process.hrtime.bigint());
  let iterations = 1;
  for (;;) {
    const start = now();
    for (let i = 0; i < iterations; ++i) frame();
    const elapsed = now() - start;
    if (elapsed > 1e8) break;
    iterations *= elapsed < 1e7 ? 10 : 2;
  }
  const times = [];
  for (let r = 0; r < repetitions; ++r) {
    const start = now();
    for (let i = 0; i < iterations; ++i) frame();
    times.push((now() - start) / iterations);
  }
  times.sort((x, y) => x - y);
  const mid = times.length >> 1;
  const median = times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
  return {median, iterations};
}

const cases = [
  ['FourJs_PublicApiFrame', publicApiFrame],
  ['FourJs_ProjectAndSliceTurnedFrame', projectAndSliceFrame],
  ['FourJs_MeshAndSliceUpdateFrame', meshAndSliceUpdateFrame],
];
const benchmarks = [];
for (const [name, frame] of cases) {
  const {median, iterations} = measure(frame);
  benchmarks.push({
    name: `${name}_median`,
    run_name: name,
    run_type: 'aggregate',
    aggregate_name: 'median',
    repetitions,
    iterations,
    real_time: median,
    cpu_time: median,
    time_unit: 'ns',
  });
}
const result = {
  context: {
    executable: `node ${process.version} with four-js ${fourVersion}`,
    date: new Date().toISOString(),
    sink,
  },
  benchmarks,
};
fs.writeFileSync(output, JSON.stringify(result, null, 2) + '\n');
