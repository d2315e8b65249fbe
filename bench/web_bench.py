"""The browser figures of ./bench/run, in headless Chromium on this machine:
the page's weight (.wasm + .js gzipped, the font apart; what the service
worker's install fetches, the viewer's files; and the Laboratorio's files,
which the worker keeps on that page's first visit), the first frame on the canvas after
navigation starts, and a scroll event (a real press on the XY bar's arrow) to
the new pixels on the canvas, timed in the page in turns with RenderFrame in
WebAssembly (bench/web/render_bench.cpp) in the same page; then on a phone
(390 x 844, touch, CPU slowed 4 x by DevTools): a first visit to the first
frame, a tap on an arrow to the new pixels, and a visit offline, from the
service worker's cache, to the first frame.

Usage: web_bench.py SITE_DIR RENDER_BENCH_DIR OUTPUT.json REPETITIONS
Writes Google Benchmark's JSON layout (median aggregates) for bench/report.js."""
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder

site, render_bench = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
output, repetitions = sys.argv[3], int(sys.argv[4])

served = tempfile.mkdtemp(prefix='web-bench-')
for name in os.listdir(site):
    os.symlink(os.path.join(site, name), os.path.join(served, name))
for name in ('render_bench.js', 'render_bench.wasm'):
    os.symlink(os.path.join(render_bench, name), os.path.join(served, name))


class Quiet(http.server.SimpleHTTPRequestHandler):
    # Cross-origin isolation gives the page's clock its fine resolution
    # (5 µs instead of 100 µs), which the per-press times need.
    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=served))
threading.Thread(target=server.serve_forever, daemon=True).start()
base = 'http://127.0.0.1:%d/' % server.server_address[1]

options = webdriver.ChromeOptions()
options.binary_location = '/usr/bin/chromium'
options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
profile = tempfile.mkdtemp(prefix='web-bench-profile-')
for argument in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--window-size=1000,800'] + (['--no-sandbox'] if os.geteuid() == 0 else []):
    options.add_argument(argument)
driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def wait(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if driver.execute_script('return ' + condition):
            return
        time.sleep(0.005)
    raise RuntimeError('timed out waiting for ' + condition + ' ' + str(driver.get_log('browser')))


def run(name, ns, **fields):
    entry = {'name': name + '_median', 'run_name': name, 'run_type': 'aggregate', 'aggregate_name': 'median',
             'real_time': ns, 'time_unit': 'ns', 'repetitions': repetitions}
    entry.update(fields)
    return entry


try:
    benchmarks = []
    weight = 0
    for name in ('hypercube.wasm', 'hypercube.js'):
        with open(os.path.join(site, name), 'rb') as f:
            weight += len(gzip.compress(f.read(), 9))
    benchmarks.append(run('Web_PageWeightGzip', 0, bytes=weight))

    # The first frame: from the start of navigation, with nothing cached.
    driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
    firsts = []
    for _ in range(repetitions):
        driver.get(base)
        wait('!!(window.Module && Module.hc && Module.hc.firstFrameAt !== null)')
        firsts.append(driver.execute_script('return Module.hc.firstFrameAt'))
    benchmarks.append(run('Web_FirstFrame', statistics.median(firsts) * 1e6))

    # A press on the XY bar's arrows (down, then up, in turns) to the first frame
    # the page puts on the canvas after it, against RenderFrame in the same page.
    driver.get(base)
    wait('!!(window.Module && Module.hc && Module.hc.frames > 0 && Module.hc.idle())')
    if not driver.execute_script('return self.crossOriginIsolated'):
        raise RuntimeError('the page is not cross-origin isolated: its clock is too coarse for one press')
    driver.execute_script("""
      window.benchStart = null; window.benchLatencies = [];
      document.addEventListener('pointerdown', e => { window.benchStart = performance.now(); window.benchEventAge = performance.now() - e.timeStamp; }, true);
      const put = Module.hc.framePut;
      Module.hc.framePut = function () {
        put.apply(this, arguments);
        if (window.benchStart !== null) {
          window.benchLatencies.push(performance.now() - window.benchStart);
          window.benchStart = null;
        }
      };
      const script = document.createElement('script');
      script.src = 'render_bench.js';
      script.onload = () => RenderBench().then(m => { window.renderBench = m; });
      document.head.appendChild(script);""")
    wait('!!window.renderBench')
    rect = driver.execute_script('const r = document.querySelector(\'.scrollbar[data-id="1003"]\').getBoundingClientRect();'
                                 'return [r.left, r.top, r.width, r.height];')
    x = int(rect[0] + rect[2] / 2)
    ys = [int(rect[1] + rect[3] - 7), int(rect[1] + 7)]
    latencies, frames, ratios = [], [], []
    # The first presses warm the engine up (its optimising compiler takes a
    # function once it has run a while); they are not counted.
    warm_up = 100
    for i in range(warm_up + max(repetitions, 20) * 2):
        actions = ActionBuilder(driver, duration=0)
        actions.pointer_action.move_to_location(x, ys[i % 2]).pointer_down().pointer_up()
        actions.perform()
        wait('Module.hc.idle() && window.benchStart === null')
        latency = driver.execute_script('return window.benchLatencies[window.benchLatencies.length - 1]')
        frame = driver.execute_script('return window.renderBench._bench_render_frames(5)')
        if i < warm_up:
            continue
        latencies.append(latency)
        frames.append(frame)
        ratios.append(latency / frame)
    benchmarks.append(run('Web_RenderFrame', statistics.median(frames) * 1e6))
    benchmarks.append(run('Web_ScrollToCanvas', statistics.median(latencies) * 1e6,
                          first_ns=statistics.median(latencies) * 1e6, ratio=statistics.median(ratios)))

    # The service worker's lists, as sw.js names them: what its install
    # fetches (sw.js itself, then each address of the viewer's files, the font
    # apart; each entry is [file, digest, other addresses...]) and the
    # Laboratorio's files (each fetched once), gzip -9 each.
    with open(os.path.join(site, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()

    def listed(name):
        found = re.search(r'const %s = (\[.*?\n\]);' % name, worker, re.S)
        if not found:
            raise RuntimeError('sw.js has no list ' + name)
        return json.loads(found.group(1))

    def gzipped(address):
        path = os.path.join(site, address + 'index.html' if address.endswith('/') else address)
        with open(path, 'rb') as f:
            return len(gzip.compress(f.read(), 9))

    install = ['sw.js'] + [a for entry in listed('VIEWER_FILES') for a in entry[2:] + entry[:1]
                           if not a.startswith('fonts/LiberationSans')]
    benchmarks.append(run('Web_InstallWeightGzip', 0, bytes=sum(gzipped(a) for a in install)))
    laboratorio = [entry[0] for entry in listed('LABORATORIO_FILES')]
    benchmarks.append(run('Web_LaboratorioWeightGzip', 0, bytes=sum(gzipped(a) for a in laboratorio)))

    # A phone: 390 x 844 CSS pixels at 3 device pixels each, touch, and the
    # CPU slowed 4 times.
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': 4})
    origin = base.rstrip('/')

    # A first visit: nothing cached, no service worker yet.
    firsts = []
    for _ in range(repetitions):
        driver.get('about:blank')
        driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
            'origin': origin, 'storageTypes': 'service_workers,cache_storage'})
        driver.get(base)
        wait('!!(window.Module && Module.hc && Module.hc.firstFrameAt !== null)', 30)
        firsts.append(driver.execute_script('return Module.hc.firstFrameAt'))
    benchmarks.append(run('Web_PhoneFirstFrame', statistics.median(firsts) * 1e6))

    # A tap on the XY bar's arrows (down, then up) to the end of the
    # putImageData of its frame, from the time the touch event was made.
    wait('!!(window.Module && Module.hc && Module.hc.frames > 0 && Module.hc.idle())', 30)
    driver.execute_script("""
      window.benchStart = null; window.benchLatencies = [];
      document.addEventListener('pointerdown', e => { window.benchStart = e.timeStamp; }, true);
      const put = Module.hc.framePut;
      Module.hc.framePut = function () {
        put.apply(this, arguments);
        if (window.benchStart !== null) {
          window.benchLatencies.push(performance.now() - window.benchStart);
          window.benchStart = null;
        }
      };""")
    rect = driver.execute_script('const r = document.querySelector(\'.scrollbar[data-id="1003"]\').getBoundingClientRect();'
                                 'const a = document.querySelector(\'.scrollbar[data-id="1003"] .arrow.up\').getBoundingClientRect();'
                                 'return [r.left, r.top, r.width, r.height, a.height];')
    x = rect[0] + rect[2] / 2
    ys = [rect[1] + rect[3] - rect[4] / 2, rect[1] + rect[4] / 2]
    taps = []
    for i in range(20 + max(repetitions, 20) * 2):
        point = [{'x': x, 'y': ys[i % 2], 'radiusX': 1, 'radiusY': 1, 'force': 1, 'id': 1}]
        driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': point})
        driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
        wait('Module.hc.idle() && window.benchStart === null', 30)
        if i >= 20:
            taps.append(driver.execute_script('return window.benchLatencies[window.benchLatencies.length - 1]'))
    benchmarks.append(run('Web_PhoneTapToCanvas', statistics.median(taps) * 1e6))

    # A second visit with the network off: the service worker's cache alone.
    driver.set_script_timeout(30)
    driver.execute_async_script('const done = arguments[arguments.length - 1];'
                                'navigator.serviceWorker.ready.then(r => { const w = r.active;'
                                ' if (w.state === "activated") return done();'
                                ' w.addEventListener("statechange", () => { if (w.state === "activated") done(); }); });')
    driver.execute_cdp_cmd('Network.enable', {})
    driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
        'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
    offline = []
    for _ in range(repetitions):
        driver.get('about:blank')
        driver.get(base)
        wait('!!(window.Module && Module.hc && Module.hc.firstFrameAt !== null)', 30)
        if not driver.execute_script('return !!navigator.serviceWorker.controller'):
            raise RuntimeError('the offline visit was not served by the service worker')
        offline.append(driver.execute_script('return Module.hc.firstFrameAt'))
    benchmarks.append(run('Web_PhoneOfflineFirstFrame', statistics.median(offline) * 1e6))
    driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
        'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
    driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': 1})

    with open(output, 'w') as f:
        json.dump({'context': {'browser': driver.capabilities.get('browserVersion')}, 'benchmarks': benchmarks}, f,
                  indent=1)
finally:
    driver.quit()
    server.shutdown()
    shutil.rmtree(served, ignore_errors=True)
    shutil.rmtree(profile, ignore_errors=True)
