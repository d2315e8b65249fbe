"""The viewer's page in headless Chromium, driven by real pointer and key input
(WebDriver actions, which Chromium dispatches as input events), with the
frame read back from the page's <canvas> and compared with hypercube-render's
frame for the same messages: 0 differing pixels.

Usage: browser_test.py SITE_DIR HYPERCUBE_RENDER SCENARIO_DIR FIXTURE [unittest args]
Environment: HOME_URL and CONTACT (the help text's address and the About box's
contact line as the build set them), SHIPPED_SITE (the site as shipped, built
without the test hook), WEB_TEST_OUT (where
mismatching frames are written; default a temporary folder)."""
import base64
import functools
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import png  # noqa: E402
import serve  # noqa: E402

SITE, RENDER, SCENARIOS, FIXTURE = sys.argv[1:5]
del sys.argv[1:5]
HOME_URL = os.environ['HOME_URL']
SHIPPED_SITE = os.environ.get('SHIPPED_SITE')  # the site as shipped, without the test hook
CONTACT = os.environ['CONTACT']
OUT = os.environ.get('WEB_TEST_OUT') or tempfile.mkdtemp(prefix='web-test-')

WM_PAINT, WM_COMMAND, WM_VSCROLL = 0x000F, 0x0111, 0x0115
CODES = ['SB_LINEUP', 'SB_LINEDOWN', 'SB_PAGEUP', 'SB_PAGEDOWN', 'SB_THUMBPOSITION', 'SB_THUMBTRACK',
         'SB_TOP', 'SB_BOTTOM', 'SB_ENDSCROLL']
BARS = {'TRS': 1008, 'YZ': 1000, 'XZ': 1001, 'XY': 1003, 'ZT': 1004, 'YT': 1005, 'XT': 1006}
TRS = 1008
BUTTONS = {'Proyección': 1002, 'Sección': 1007, 'Ambos': 1009, 'Inicializar': 1010}


def start_server(folder=None):
    """The site on the server that `./run web` starts (scripts/serve.py), on a free port."""
    server = serve.make_server(folder or SITE, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def page_home_url(base):
    """The help text's address as the page shows it: a home address without a
    scheme names the site's own page, resolved against the page's address."""
    if re.match(r'[a-zA-Z][a-zA-Z0-9+.-]*:', HOME_URL):
        return HOME_URL
    return urllib.parse.urljoin(base, HOME_URL)


def start_browser(extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    profile = tempfile.mkdtemp(prefix='web-test-profile-')
    arguments = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--window-size=1000,800']
    if os.geteuid() == 0:
        arguments.append('--no-sandbox')
    for argument in arguments + list(extra):
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    return driver, profile


def parse_events(text):
    """The events of an events file as (message, wParam, sender id or None)."""
    messages = []
    for line in text.splitlines():
        words = line.split('#', 1)[0].split()
        if not words:
            continue
        if words[0] == 'scroll':
            bar = None if words[1] == 'none' else int(words[1])
            code = CODES.index(words[2]) if words[2] in CODES else int(words[2])
            position = int(words[3])
            messages.append((WM_VSCROLL, (code & 0xFFFF) | ((position & 0xFFFF) << 16), bar))
        elif words[0] == 'click':
            messages.append((WM_COMMAND, int(words[1]) & 0xFFFF, int(words[1])))
        elif words[0] == 'paint':
            messages.append((WM_PAINT, 0, None))
        else:
            raise ValueError('unknown event: ' + line)
    return messages


@functools.lru_cache(maxsize=None)
def expected_frame(events):
    """hypercube-render's frame for these events (one a line)."""
    folder = tempfile.mkdtemp(prefix='web-test-render-')
    try:
        path = os.path.join(folder, 'events')
        with open(path, 'w') as f:
            f.write(events)
        out = os.path.join(folder, 'frame.png')
        subprocess.run(RENDER.split() + ['--events', path, '--png', out], check=True)
        with open(out, 'rb') as f:
            return png.decode(f.read())
    finally:
        shutil.rmtree(folder)


def last_gif_frame(path):
    """The last frame of an animated GIF, as ImageMagick composes it."""
    ppm = subprocess.run(['convert', path, '-coalesce', '-delete', '0--2', '-depth', '8', 'ppm:-'],
                         check=True, capture_output=True).stdout
    header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', ppm)
    assert header, path
    return int(header.group(1)), int(header.group(2)), ppm[header.end():]


class BrowserCase(unittest.TestCase):
    extra_arguments = ()
    site = None  # the folder served; the test build's site when None

    @classmethod
    def setUpClass(cls):
        cls.server = start_server(cls.site)
        cls.base = 'http://127.0.0.1:%d/' % cls.server.server_address[1]
        cls.driver, cls.profile = start_browser(cls.extra_arguments)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.driver.get_log('browser')
        self.driver.get_log('performance')
        self.open()

    def tearDown(self):
        self.assertQuiet(self.base)

    def assertQuiet(self, base):
        # The page logs no error or warning and fetches nothing but its own files.
        messages = [e for e in self.driver.get_log('browser') if e['level'] in ('WARNING', 'SEVERE')]
        self.assertEqual(messages, [], 'console messages')
        import json
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message.get('method') == 'Network.requestWillBeSent':
                url = message['params']['request']['url']
                if re.match(r'(https?|wss?|ftp):', url):
                    self.assertTrue(url.startswith(base), 'fetched ' + url)

    # -- the page ---------------------------------------------------------
    def open(self, path=''):
        self.driver.get(self.base + path)
        self.wait(lambda: self.script('return !!(window.Module && Module.hc && Module.hc.frames > 0)'),
                  'the first frame')
        self.settle()

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait(self, condition, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.01)
        self.fail('timed out waiting for ' + what)

    def settle(self):
        """Waits until the program has handled every event and waits for more."""
        for _ in range(2):
            self.wait(lambda: self.script('return Module.hc.idle()'), 'the program to be idle')
            time.sleep(0.02)

    def frame(self):
        url = self.script("return document.querySelector('.frame').toDataURL('image/png')")
        return png.decode(base64.b64decode(url.split(',', 1)[1]))

    def assertFrame(self, events, name):
        """The page's frame equals hypercube-render's for `events`, pixel for pixel."""
        self.settle()
        actual = self.frame()
        expected = expected_frame('\n'.join(events) + '\n')
        self.assertEqual(actual[:2], (400, 400))
        if actual != expected:
            width = actual[0]
            differing = sum(1 for i in range(0, len(actual[2]), 3) if actual[2][i:i + 3] != expected[2][i:i + 3])
            path = os.path.join(OUT, re.sub(r'[^\w.-]+', '_', name))
            with open(path + '.out.png', 'wb') as f:
                f.write(png.encode(width, actual[1], actual[2]))
            diff = bytearray(expected[2])
            for i in range(0, len(diff), 3):
                if actual[2][i:i + 3] != expected[2][i:i + 3]:
                    diff[i:i + 3] = b'\xff\x00\x00'
            with open(path + '.diff.png', 'wb') as f:
                f.write(png.encode(width, actual[1], bytes(diff)))
            self.fail('%s: %d pixels differ from hypercube-render\'s frame (see %s.out.png)' %
                      (name, differing, path))

    def element(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def button(self, caption, scope='.window:not([inert])'):
        for e in self.driver.find_elements(By.CSS_SELECTOR, scope + ' button.push'):
            if e.text == caption:
                return e
        self.fail('no button ' + caption)

    def bar(self, bar_id):
        return self.element('.scrollbar[data-id="%d"]' % bar_id)

    def rect(self, e):
        return self.script('const r = arguments[0].getBoundingClientRect();'
                           'return [r.left, r.top, r.width, r.height];', e)

    def pointer(self, kind=interaction.POINTER_MOUSE):
        source = PointerInput(kind, 'finger' if kind == interaction.POINTER_TOUCH else 'mouse')
        return ActionBuilder(self.driver, mouse=source, duration=0)

    def press(self, x, y, hold=0.0, kind=interaction.POINTER_MOUSE):
        actions = self.pointer(kind)
        actions.pointer_action.move_to_location(int(x), int(y)).pointer_down()
        if hold:
            actions.pointer_action.pause(hold)
        actions.pointer_action.pointer_up()
        actions.perform()

    def drag(self, x, y, dy, kind=interaction.POINTER_MOUSE):
        actions = self.pointer(kind)
        actions.pointer_action.move_to_location(int(x), int(y)).pointer_down()
        actions.pointer_action.move_to_location(int(x), int(y + dy)).pointer_up()
        actions.perform()

    def keys(self, *keys):
        """Presses and releases each key in turn; a tuple is a modifier held over a key."""
        chain = ActionChains(self.driver)
        for key in keys:
            if isinstance(key, tuple):
                chain.key_down(key[0]).send_keys(key[1]).key_up(key[0])
            else:
                chain.send_keys(key)
        chain.perform()
        self.settle()

    def position(self, bar_id):
        return int(self.bar(bar_id).get_attribute('aria-valuenow'))

    def focused(self):
        return self.script('const e = document.activeElement;'
                           'return e ? (e.getAttribute("aria-label") || e.textContent) : null;')

    def visible_windows(self):
        return self.script('return Array.from(document.querySelectorAll(".window"))'
                           '.filter(w => !w.hidden).map(w => w.getAttribute("aria-label"));')


def bar_parts(case, bar_id):
    """Where the arrows, the thumb and the trough of a bar lie on the screen."""
    left, top, width, height = case.rect(case.bar(bar_id))
    thumb = case.rect(case.element('.scrollbar[data-id="%d"] .thumb' % bar_id))
    arrow = case.rect(case.element('.scrollbar[data-id="%d"] .arrow.up' % bar_id))[3]
    x = left + width / 2
    return {'x': x, 'up': top + arrow / 2, 'down': top + height - arrow / 2,
            'thumb': thumb[1] + thumb[3] / 2, 'thumb_top': thumb[1], 'thumb_length': thumb[3],
            'page_down': (thumb[1] + thumb[3] + top + height - arrow) / 2,
            'page_up': (top + arrow + thumb[1]) / 2,
            'span': height - 2 * arrow - thumb[3]}


class ScenarioTest(BrowserCase):
    """The scenario files that the Qt and Wine suites replay, as messages posted
    to the page's dialog."""

    def test_scenarios(self):
        files = sorted(f for f in os.listdir(SCENARIOS) if f.endswith('.events'))
        self.assertTrue(files, 'no scenario files in ' + SCENARIOS)
        for name in files:
            with self.subTest(scenario=name):
                self.open()
                with open(os.path.join(SCENARIOS, name)) as f:
                    text = f.read()
                for message, wparam, sender in parse_events(text):
                    self.script('Module.hc.postMessage(arguments[0], arguments[1], arguments[2])',
                                message, wparam, sender)
                self.settle()
                self.assertFrame([line for line in text.splitlines()], name)


class PointerTest(BrowserCase):
    def test_first_frame(self):
        self.assertFrame(['paint'], 'first frame')

    def test_each_button(self):
        steps = ['Proyección', 'Sección', 'Ambos', 'Sección', 'Proyección', 'Inicializar', 'Sección']
        events = []
        for caption in steps:
            with self.subTest(button=caption):
                e = self.button(caption)
                left, top, width, height = self.rect(e)
                self.press(left + width / 2, top + height / 2)
                events.append('click %d' % BUTTONS[caption])
                self.assertFrame(events, 'button ' + caption)

    def test_arrows_and_trough_of_each_bar(self):
        rows = [  # name, part, codes sent
            ('down arrow', 'down', ['SB_LINEDOWN']),
            ('up arrow', 'up', ['SB_LINEUP']),
            ('trough below the thumb', 'page_down', ['SB_PAGEDOWN']),
            ('trough above the thumb', 'page_up', ['SB_PAGEUP']),
        ]
        for name, bar_id in BARS.items():
            self.open()
            events = ['click 1009']
            self.press(*self.center(self.button('Ambos')))
            for row, part, codes in rows:
                with self.subTest(bar=name, part=row):
                    parts = bar_parts(self, bar_id)
                    self.press(parts['x'], parts[part])
                    events += ['scroll %d %s 0' % (bar_id, code) for code in codes]
                    events.append('scroll %d SB_ENDSCROLL 0' % bar_id)
                    self.assertFrame(events, '%s %s' % (name, row))

    def center(self, e):
        left, top, width, height = self.rect(e)
        return left + width / 2, top + height / 2

    def test_thumb_drags_of_each_bar(self):
        for name, bar_id in BARS.items():
            with self.subTest(bar=name):
                self.open()
                minimum = int(self.bar(bar_id).get_attribute('aria-valuemin'))
                maximum = int(self.bar(bar_id).get_attribute('aria-valuemax'))
                start = self.position(bar_id)
                parts = bar_parts(self, bar_id)
                dy = 40 if start < maximum else -40
                self.drag(parts['x'], parts['thumb'], dy)
                self.settle()
                position = self.position(bar_id)
                # dy pixels of the thumb's span are dy/span of the range, give or
                # take the value of one pixel.
                per_pixel = (maximum - minimum) / parts['span']
                expected = start + dy * per_pixel
                self.assertLessEqual(abs(position - expected), per_pixel + 1, 'drag by %d pixels' % dy)
                self.assertNotEqual(position, start)
                events = ['scroll %d SB_THUMBTRACK %d' % (bar_id, position),
                          'scroll %d SB_THUMBPOSITION %d' % (bar_id, position),
                          'scroll %d SB_ENDSCROLL 0' % bar_id]
                self.assertFrame(events, 'drag ' + name)

    def test_thumb_dragged_past_the_end_stops_at_the_end(self):
        parts = bar_parts(self, 1003)
        self.drag(parts['x'], parts['thumb'], 400)
        self.settle()
        self.assertEqual(self.position(1003), 720)
        self.assertFrame(['scroll 1003 SB_THUMBTRACK 720', 'scroll 1003 SB_THUMBPOSITION 720',
                          'scroll 1003 SB_ENDSCROLL 0'], 'drag XY past the end')

    def test_held_arrow_repeats(self):
        parts = bar_parts(self, 1003)
        start = self.position(1003)
        began = time.monotonic()
        self.press(parts['x'], parts['down'], hold=0.8)
        held = time.monotonic() - began
        self.settle()
        steps = (self.position(1003) - start) // 4
        # The first repeat comes 400 ms after the press, then one each 50 ms.
        self.assertGreaterEqual(steps, 3)
        self.assertLessEqual(steps, 1 + int((held - 0.4) / 0.05) + 1)
        self.assertEqual(self.position(1003), start + 4 * steps)
        self.assertFrame(['scroll 1003 SB_LINEDOWN 0'] * steps + ['scroll 1003 SB_ENDSCROLL 0'], 'held arrow')

    def test_touch_presses_an_arrow_and_drags_a_thumb(self):
        parts = bar_parts(self, 1004)
        start = self.position(1004)
        self.press(parts['x'], parts['down'], kind=interaction.POINTER_TOUCH)
        self.settle()
        self.assertEqual(self.position(1004), start + 4)
        parts = bar_parts(self, 1004)
        self.drag(parts['x'], parts['thumb'], 60, kind=interaction.POINTER_TOUCH)
        self.settle()
        position = self.position(1004)
        self.assertGreater(position, start + 100)
        self.assertFrame(['scroll 1004 SB_LINEDOWN 0', 'scroll 1004 SB_ENDSCROLL 0',
                          'scroll 1004 SB_THUMBTRACK %d' % position, 'scroll 1004 SB_THUMBPOSITION %d' % position,
                          'scroll 1004 SB_ENDSCROLL 0'], 'touch')

    def test_cerrar_ends_the_program(self):
        self.press(*self.center(self.button('Cerrar')))
        self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')
        self.assertEqual(self.visible_windows(), [])
        status = self.element('#ended')
        self.assertTrue(status.is_displayed())
        self.assertIn('El programa ha terminado', status.text)


class KeyboardTest(BrowserCase):
    def test_tab_order_follows_the_template(self):
        self.assertEqual(self.focused(), 'Cerrar')
        order = []
        for _ in range(8):
            self.keys(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ['Proyección', 'Sección', 'Ambos', 'Inicializar', 'Acerca de Orvix',
                                 'Instrucciones', 'Cerrar', 'Proyección'])
        self.keys((Keys.SHIFT, Keys.TAB))
        self.assertEqual(self.focused(), 'Cerrar')

    def test_arrows_reach_a_bar_and_its_keys_scroll(self):
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'YZ')
        rows = [  # key, code
            (Keys.ARROW_DOWN, 'SB_LINEDOWN'), (Keys.ARROW_RIGHT, 'SB_LINEDOWN'), (Keys.ARROW_UP, 'SB_LINEUP'),
            (Keys.ARROW_LEFT, 'SB_LINEUP'), (Keys.PAGE_DOWN, 'SB_PAGEDOWN'), (Keys.PAGE_UP, 'SB_PAGEUP'),
            (Keys.END, 'SB_BOTTOM'), (Keys.HOME, 'SB_TOP'), (Keys.ARROW_DOWN, 'SB_LINEDOWN'),
        ]
        events = []
        for key, code in rows:
            with self.subTest(code=code):
                self.keys(key)
                events += ['scroll 1000 %s 0' % code, 'scroll 1000 SB_ENDSCROLL 0']
                self.assertFrame(events, 'key ' + code)
        self.assertEqual(self.focused(), 'YZ')
        # Tab leaves the bar for the next tab stop after it.
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), 'Proyección')

    def test_trs_keys_and_buttons_by_keys(self):
        events = []
        for _ in range(2):
            self.keys(Keys.TAB)
        self.assertEqual(self.focused(), 'Sección')
        self.keys(' ')
        events.append('click 1007')
        self.assertFrame(events, 'space on Sección')
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'TRS')
        self.keys(Keys.PAGE_DOWN, Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        events += ['scroll 1008 SB_PAGEDOWN 0', 'scroll 1008 SB_ENDSCROLL 0'] + \
                  ['scroll 1008 SB_LINEDOWN 0', 'scroll 1008 SB_ENDSCROLL 0'] * 2
        self.assertFrame(events, 'TRS keys')
        self.keys((Keys.SHIFT, Keys.TAB), (Keys.SHIFT, Keys.TAB))
        self.assertEqual(self.focused(), 'Proyección')
        self.keys(Keys.ENTER)
        events.append('click 1002')
        self.assertFrame(events, 'Enter on Proyección')

    def focused_index(self):
        return self.script('const controls = Array.from(document.querySelectorAll(".window:not([inert]) .client > [data-handle]"));'
                           'return controls.indexOf(document.activeElement);')

    def test_arrows_go_round_every_control(self):
        # Template order: 0 Cerrar, 1 YZ ... 9 TRS, 10 MODO, ..., 13 Ambos, ..., 18 the axes bitmap.
        rows = [('Up from Cerrar', 0, Keys.ARROW_UP, [18, 17, 16, 15, 14, 13, 12, 11, 10, 9]),
                ('Left from Cerrar', 0, Keys.ARROW_LEFT, [18, 17]),
                ('Down from Ambos', 13, Keys.ARROW_DOWN, [14, 15, 16, 17, 18, 0, 1]),
                ('Right from Ambos', 13, Keys.ARROW_RIGHT, [14, 15])]
        for name, start, key, expected in rows:
            with self.subTest(name):
                self.open()
                while self.focused_index() != start:
                    self.keys(Keys.TAB)
                seen = []
                for _ in expected:
                    self.keys(key)
                    seen.append(self.focused_index())
                self.assertEqual(seen, expected)
        # Tab from the TRS bar goes to the next tab stop, Ambos.
        self.open()
        self.keys(*[Keys.ARROW_UP] * 10)
        self.assertEqual(self.focused(), 'TRS')
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), 'Ambos')

    def test_focused_bar_thumb_blinks(self):
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'YZ')
        looks = {'YZ': set(), 'XZ': set()}
        for _ in range(14):
            for name, bar_id in (('YZ', 1000), ('XZ', 1001)):
                looks[name].add(self.script('return getComputedStyle(arguments[0]).filter',
                                            self.element('.scrollbar[data-id="%d"] .thumb' % bar_id)))
            time.sleep(0.1)
        self.assertEqual(len(looks['YZ']), 2, looks)
        self.assertEqual(looks['XZ'], {'none'})

    def test_enter_on_a_bar_is_the_default_button(self):
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'YZ')
        self.keys(Keys.ENTER)
        self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')

    def test_wheel_over_a_bar(self):
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        start = self.position(1005)
        rows = [('one notch towards the user', [120], 1), ('three of 40 make one', [40, 40, 40], 1),
                ('one notch away', [-120], -1), ('half a notch', [60], 0)]
        events = []
        for name, deltas, lines in rows:
            with self.subTest(name):
                before = self.position(1005)
                for delta in deltas:
                    ActionChains(self.driver).scroll_from_origin(
                        ScrollOrigin.from_element(self.bar(1005)), 0, delta).perform()
                self.settle()
                self.assertEqual(self.position(1005), before + 4 * lines)
                if lines:
                    events += ['scroll 1005 %s 0' % ('SB_LINEDOWN' if lines > 0 else 'SB_LINEUP'),
                               'scroll 1005 SB_ENDSCROLL 0']
                self.assertFrame(events, 'wheel ' + name)
        self.assertEqual(self.focused(), 'Cerrar')
        # Over the picture the wheel does nothing.
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_element(self.element('.frame')), 0, 240).perform()
        self.assertFrame(events, 'wheel over the picture')
        self.assertGreaterEqual(self.position(1005), start)

    def test_escape_ends_the_program(self):
        self.keys(Keys.ESCAPE)
        self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')


class KeyStepsTest(BrowserCase):
    """The keyboard-only user's steps that the Qt and Wine suites take
    (tests/fixtures/key_steps.txt), as real key input here."""
    KEYS = {'Down': Keys.ARROW_DOWN, 'Up': Keys.ARROW_UP, 'Left': Keys.ARROW_LEFT, 'Right': Keys.ARROW_RIGHT,
            'Next': Keys.PAGE_DOWN, 'Prior': Keys.PAGE_UP, 'Home': Keys.HOME, 'End': Keys.END, 'Tab': Keys.TAB,
            'space': ' ', 'Return': Keys.ENTER, 'Escape': Keys.ESCAPE}

    def key(self, name):
        if name.startswith('shift+'):
            return (Keys.SHIFT, self.KEYS[name[len('shift+'):]])
        return self.KEYS[name]

    def test_key_steps(self):
        path = os.path.join(os.path.dirname(FIXTURE), 'key_steps.txt')
        with open(path, encoding='utf-8') as f:
            steps = [line for line in f.read().splitlines() if line.strip() and not line.startswith('#')]
        self.assertTrue(steps)
        events = []
        for number, line in enumerate(steps, 1):
            keys, index, got = [field.strip() for field in line.split('|')]
            with self.subTest(step=number, keys=keys):
                self.keys(*[self.key(name) for name in keys.split()])
                self.assertEqual(KeyboardTest.focused_index(self), int(index))
                events += [event.strip() for event in got.split(';') if event.strip()]
                self.assertFrame(events or ['paint'], 'key step %d' % number)


class InputStepsTest(BrowserCase):
    """tests/fixtures/input_steps.txt as Chromium's input events: each step's
    keys, pointer and wheel in one chain of actions, then the focus and the
    frame."""
    KEYS = dict(KeyStepsTest.KEYS, F10=Keys.F10, Menu='\ue068')

    def test_input_steps(self):
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        path = os.path.join(os.path.dirname(FIXTURE), 'input_steps.txt')
        with open(path, encoding='utf-8') as f:
            lines = [(n, line) for n, line in enumerate(f.read().splitlines(), 1)
                     if line.strip() and not line.startswith('#')]
        self.assertTrue(lines)
        client = self.rect(self.element('.window .client'))
        scale = client[2] / self.script('return document.querySelector(".window .client").offsetWidth')
        events = []
        for number, line in lines:
            fields = [field.strip() for field in line.split('|')]
            actions, index, got = fields[0], int(fields[1]), fields[2]
            with self.subTest(line=number, actions=actions):
                chain = ActionChains(self.driver, duration=0)
                for action in actions.split():
                    if action.startswith('press:'):
                        x, y = (int(v) for v in action[6:].split(','))
                        chain.w3c_actions.pointer_action.move_to_location(
                            int(client[0] + x * scale), int(client[1] + y * scale))
                        chain.w3c_actions.pointer_action.pointer_down()
                        chain.w3c_actions.key_action.pause(0)
                    elif action == 'release':
                        chain.w3c_actions.pointer_action.pointer_up()
                        chain.w3c_actions.key_action.pause(0)
                    elif action.startswith('wheel:'):
                        where, notches = action[6:].rsplit(':', 1)
                        x, y = (int(v) for v in where.split(','))
                        # One event of the notches' pixels, positive towards the user.
                        chain.scroll_from_origin(ScrollOrigin.from_viewport(
                            int(client[0] + x * scale), int(client[1] + y * scale)), 0, -100 * int(notches))
                    elif action.startswith('keydown:'):
                        chain.key_down(self.KEYS[action[8:]])
                    elif action.startswith('keyup:'):
                        chain.key_up(self.KEYS[action[6:]])
                    elif action.startswith('shift+'):
                        chain.key_down(Keys.SHIFT).send_keys(self.KEYS[action[6:]]).key_up(Keys.SHIFT)
                    else:
                        chain.send_keys(self.KEYS.get(action, action))
                chain.perform()
                self.settle()
                self.assertEqual(KeyboardTest.focused_index(self), index)
                events += [event.strip() for event in got.split(';') if event.strip()]
                self.assertFrame(events or ['paint'], 'input step %d' % number)


class DialogTest(BrowserCase):
    def test_about_box(self):
        self.press(*PointerTest.center(self, self.button('Ambos')))
        self.press(*PointerTest.center(self, self.button('Acerca de Orvix')))
        self.settle()
        self.assertEqual(self.visible_windows(), ['Talvendo: Orvix - Hipercubo tetradimensional', 'Acerca de orvix'])
        about = self.element('.window[aria-label="Acerca de orvix"]')
        texts = [e.get_attribute('data-text') for e in about.find_elements(By.CSS_SELECTOR, '.static')]
        self.assertEqual(texts, ['Hipercubo tetradimensional',
                                 'Visor interactivo del hipercubo\nProyecto de ejemplo de código abierto\n'
                                 + CONTACT])
        self.assertEqual(self.focused(), 'Aceptar')
        # The main dialog takes no input meanwhile.
        main = self.element('.window[aria-label^="Talvendo"]')
        self.assertTrue(self.script('return arguments[0].inert', main))
        self.press(*PointerTest.center(self, self.button('Aceptar')))
        self.settle()
        self.assertEqual(self.visible_windows(), ['Talvendo: Orvix - Hipercubo tetradimensional'])
        self.assertFrame(['click 1009'], 'after the About box')
        # The keys go to the main dialog again, to the button that had the focus.
        self.assertEqual(self.focused(), 'Acerca de Orvix')

    def test_instructions(self):
        with open(FIXTURE, encoding='utf-8') as f:
            expected = f.read().replace('@HOME_URL@', page_home_url(self.base))
        closers = [('Cerrar button', lambda: self.press(*PointerTest.center(self, self.button('Cerrar')))),
                   ('Escape', lambda: self.keys(Keys.ESCAPE)),
                   ('close box', lambda: self.press(*PointerTest.center(
                       self, self.element('.window[aria-label="INSTRUCCIONES"] .close'))))]
        for name, close in closers:
            with self.subTest(closed_by=name):
                self.open()
                self.press(*PointerTest.center(self, self.button('Instrucciones')))
                self.settle()
                self.assertEqual(self.visible_windows()[-1], 'INSTRUCCIONES')
                text = self.element('.window[aria-label="INSTRUCCIONES"] .static').get_attribute('data-text')
                self.assertEqual(text.rstrip('\n'), expected.rstrip('\n'))
                self.assertIn('PROYECCIÓN', text)
                close()
                self.settle()
                self.assertEqual(len(self.visible_windows()), 1)
                self.assertFrame(['paint'], 'after Instructions, ' + name)

    def shown_lines(self, element):
        """The lines of a static text as the page lays them out: each character
        goes to the line box its glyph sits in (Range.getClientRects)."""
        return self.script("""
            const lines = [['']]; let top = null;
            const walker = document.createTreeWalker(arguments[0], NodeFilter.SHOW_TEXT);
            const right = arguments[0].getBoundingClientRect().right;
            let overflow = 0;
            for (let n = walker.nextNode(); n; n = walker.nextNode()) {
              for (let i = 0; i < n.data.length; i++) {
                const c = n.data[i];
                if (c === '\\n') { lines[lines.length - 1].push(true); lines.push(['']); top = null; continue; }
                const range = document.createRange();
                range.setStart(n, i); range.setEnd(n, i + 1);
                const rects = range.getClientRects();
                if (rects.length === 0) continue;
                const r = rects[rects.length - 1];
                if (top !== null && r.top > top + 2) lines.push(['']);
                if (top === null || r.top > top + 2) top = r.top;
                const line = lines[lines.length - 1];
                line[0] += c;
                if (!/\\s/.test(c)) overflow = Math.max(overflow, r.right - right);
              }
            }
            return [lines.map(l => [l[0], l.length > 1]), overflow];""", element)

    def test_instructions_lines_wrap_as_win32(self):
        home_url = page_home_url(self.base)
        with open(FIXTURE, encoding='utf-8') as f:
            help_text = f.read().replace('@HOME_URL@', home_url).rstrip('\n')
        self.assertIn(home_url, help_text)
        self.press(*PointerTest.center(self, self.button('Instrucciones')))
        self.settle()
        static = self.element('.window[aria-label="INSTRUCCIONES"] .static')
        raw, overflow = self.shown_lines(static)
        lines = [line.replace('\u2004', ' ').replace('\u2060', '') for line, _ in raw]
        paragraph_ends = {number for number, (_, hard) in enumerate(raw) if hard}
        self.assertGreater(len(lines), help_text.count('\n') + 1, 'no line was wrapped')
        self.assertLessEqual(overflow, 0.5, 'a glyph past the right edge')
        # Joined at the breaks, the lines give the text back.
        self.assertEqual(' '.join('\n'.join(lines).split()), ' '.join(help_text.split()))
        # Soft breaks come at spaces only: a line that does not end a paragraph ends
        # in a space, or it is a word longer than the line, broken where it overflows.
        for number, line in enumerate(lines[:-1]):
            if number in paragraph_ends:
                continue
            with self.subTest(line=line):
                self.assertFalse(line.rstrip(' ').endswith(('/', '-')), 'broken after "/" or "-"')
                self.assertTrue(line.endswith(' ') or ' ' not in line.strip(' '), 'broken inside a word')
        # The address stays whole on one line.
        self.assertTrue(any(home_url in line for line in lines), home_url)

    def test_static_text_wrapping(self):
        # A static text of the page given a text and a width: the width is that of
        # a piece of text in the same static, as the dialog font lays it out.
        rows = [  # name, text, the piece the width fits, lines
            ('fits', 'abc def', 'abc def', ['abc def']),
            ('breaks at the last space that fits', 'uno dos tres', 'uno dos', ['uno dos', 'tres']),
            ('never after a slash', 'ver http://www.example.org/hipercubo la', 'http://www.example.org/hipercubo',
             ['ver', 'http://www.example.org/hipercubo', 'la']),
            ('never after a hyphen', 'uno dos-tres', 'uno dos-', ['uno', 'dos-tres']),
            ('the address stays whole', 'ver %s la' % page_home_url(self.base), page_home_url(self.base),
             ['ver', page_home_url(self.base), 'la']),
            ('a word longer than the line breaks where it overflows', '0123456789012 34', '01234',
             ['01234', '56789', '012', '34']),
            ('line feeds always break', 'a\nb c', 'a b c', ['a', 'b c']),
            ('an empty line stays', 'a\n\nb', 'a b', ['a', '', 'b']),
        ]
        self.press(*PointerTest.center(self, self.button('Instrucciones')))
        self.settle()
        static = self.element('.window[aria-label="INSTRUCCIONES"] .static')
        handle = int(static.get_attribute('data-handle'))
        # A space is as wide as the dialog font's, a third of an em (U+2004 here).
        space, wide_space = self.script("""
            const [e, handle] = arguments;
            e.style.width = '10000px';
            const range = document.createRange();
            Module.hc.controlSetText(handle, 'a          b');
            range.selectNodeContents(e);
            const space = range.getBoundingClientRect().width;
            e.textContent = 'a\u2004\u2004\u2004\u2004\u2004\u2004\u2004\u2004\u2004\u2004b';
            range.selectNodeContents(e);
            return [space, range.getBoundingClientRect().width];""", static, handle)
        self.assertAlmostEqual(space, wide_space, delta=0.05)
        for name, text, piece, expected in rows:
            with self.subTest(name):
                width = self.script("""
                    const [e, handle, piece] = arguments;
                    e.style.width = '10000px';
                    Module.hc.controlSetText(handle, piece);
                    const range = document.createRange();
                    range.selectNodeContents(e);
                    return range.getBoundingClientRect().width;""", static, handle, piece)
                self.script('arguments[0].style.width = arguments[2] + "px";'
                            'Module.hc.controlSetText(arguments[1], arguments[3]);',
                            static, handle, width + 0.5, text)
                raw, _ = self.shown_lines(static)
                lines = [line.replace('\u2004', ' ').replace('\u2060', '').rstrip(' ') for line, _ in raw]
                self.assertEqual(lines, expected, 'width %.2f' % (width + 0.5))

    def test_system_menu_by_right_click_and_keys(self):
        ways = [('right click on the picture', lambda: ActionChains(self.driver).context_click(
                    self.element('.frame')).perform()),
                ('Shift+F10', lambda: self.keys((Keys.SHIFT, Keys.F10))),
                ('Menu key', lambda: self.menu_key())]
        for name, open_menu in ways:
            with self.subTest(way=name):
                self.open()
                open_menu()
                self.settle()
                items = [e.text.split('\n')[0] for e in self.driver.find_elements(By.CSS_SELECTOR, '.menu .item')]
                self.assertEqual(items, ['Cerrar', 'Acerca de orvix...'])
                self.driver.find_elements(By.CSS_SELECTOR, '.menu .item')[1].click()
                self.settle()
                self.assertEqual(self.visible_windows()[-1], 'Acerca de orvix')
                self.keys(Keys.ENTER)
                self.assertEqual(len(self.visible_windows()), 1)
                self.assertFrame(['paint'], 'after the menu, ' + name)

    def menu_key(self):
        # WebDriver has no Menu key; DevTools sends it as the keyboard does.
        for kind in ('rawKeyDown', 'keyUp'):
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                'type': kind, 'key': 'ContextMenu', 'code': 'ContextMenu',
                'windowsVirtualKeyCode': 93, 'nativeVirtualKeyCode': 93})
        self.settle()

    def test_right_click_on_a_button_opens_no_menu(self):
        ActionChains(self.driver).context_click(self.button('Ambos')).perform()
        self.settle()
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '.menu'), [])

    def test_menu_dismissed_by_escape_then_cerrar_item_closes(self):
        self.keys((Keys.SHIFT, Keys.F10))
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '.menu'), [])
        self.assertEqual(len(self.visible_windows()), 1)
        self.keys((Keys.SHIFT, Keys.F10))
        self.driver.find_elements(By.CSS_SELECTOR, '.menu .item')[0].click()
        self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')


class TakenInputTest(BrowserCase):
    """A gesture ends when something else takes the input: the system menu,
    the About box, another tab; a held bar then repeats no more and takes the
    pointer again. And the wheel and a flood of events stay bounded."""

    def hold(self, x, y):
        actions = self.pointer()
        actions.pointer_action.move_to_location(int(x), int(y)).pointer_down()
        actions.perform()

    def release(self):
        actions = self.pointer()
        actions.pointer_action.pointer_up()
        actions.perform()

    def assertOneLineThenNothing(self, bar_id, start, name):
        time.sleep(0.7)  # past the first repeat and more
        self.settle()
        self.assertEqual(self.position(bar_id), start + 4, name)
        self.assertEqual(self.element('.scrollbar[data-id="%d"]' % bar_id).get_attribute('data-pressed'), '', name)
        self.assertFrame(['scroll %d SB_LINEDOWN 0' % bar_id, 'scroll %d SB_ENDSCROLL 0' % bar_id], name)

    def test_held_arrow_ends_when_the_menu_opens(self):
        parts = bar_parts(self, 1003)
        start = self.position(1003)
        self.hold(parts['x'], parts['down'])
        self.keys((Keys.SHIFT, Keys.F10))
        self.release()
        self.keys(Keys.ESCAPE)
        self.assertOneLineThenNothing(1003, start, 'held arrow, then the menu')

    def test_held_arrow_ends_when_the_about_box_opens(self):
        parts = bar_parts(self, 1003)
        start = self.position(1003)
        self.hold(parts['x'], parts['down'])
        self.keys((Keys.SHIFT, Keys.F10))  # the system menu, then its About item by its letter
        self.keys('a')
        self.wait(lambda: 'Acerca de orvix' in self.visible_windows(), 'the About box')
        self.release()
        self.keys(Keys.ESCAPE)
        self.wait(lambda: 'Acerca de orvix' not in self.visible_windows(), 'the About box to close')
        self.assertOneLineThenNothing(1003, start, 'held arrow, then About')

    def test_held_arrow_ends_in_another_tab(self):
        parts = bar_parts(self, 1003)
        start = self.position(1003)
        self.hold(parts['x'], parts['down'])
        page = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        time.sleep(0.2)
        self.driver.close()
        self.driver.switch_to.window(page)
        self.release()
        self.assertOneLineThenNothing(1003, start, 'held arrow, then another tab')

    def test_key_held_into_the_menu_leaves_the_bar_to_the_pointer(self):
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'YZ')
        start = self.position(1000)
        ActionChains(self.driver).key_down(Keys.ARROW_DOWN).perform()
        self.keys((Keys.SHIFT, Keys.F10))
        ActionChains(self.driver).key_up(Keys.ARROW_DOWN).perform()
        self.keys(Keys.ESCAPE)
        parts = bar_parts(self, 1000)
        self.press(parts['x'], parts['up'])
        self.settle()
        self.assertEqual(self.position(1000), start)
        self.assertFrame(['scroll 1000 SB_LINEDOWN 0', 'scroll 1000 SB_ENDSCROLL 0',
                          'scroll 1000 SB_LINEUP 0', 'scroll 1000 SB_ENDSCROLL 0'], 'key, menu, then a click')

    def wheel_pixels(self, bar_id, delta_y):
        x, y = PointerTest.center(self, self.bar(bar_id))
        self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
            'type': 'mouseWheel', 'x': x, 'y': y, 'deltaX': 0, 'deltaY': delta_y})

    def test_wheel_events_summed_exactly_and_capped(self):
        # Chromium's own wheel events (pixels), and how many lines each row turns.
        rows = [('one event of 300 pixels is three notches', [300], 3),
                ('one event of 1000 pixels is the ten an event takes', [1000], 10),
                ('ten events of 99 pixels as their sum', [99] * 10, 9),
                ('240 events of half a pixel add up', [0.5] * 240, 1)]
        for name, deltas, lines in rows:
            with self.subTest(name):
                self.open()
                start = self.position(1005)
                for delta in deltas:
                    self.wheel_pixels(1005, delta)
                self.settle()
                self.assertEqual(self.position(1005), start + 4 * lines, name)
                self.assertFrame(['scroll 1005 SB_LINEDOWN 0', 'scroll 1005 SB_ENDSCROLL 0'] * lines, name)

    def test_a_huge_line_mode_wheel_event_takes_ten_notches(self):
        # Line and page modes do not come from Chromium's input on Linux; the
        # page's listener gets one as the page would from such a device.
        start = self.position(1005)
        began = time.monotonic()
        self.script('arguments[0].dispatchEvent(new WheelEvent("wheel", '
                    '{deltaY: 3e5, deltaMode: 1, bubbles: true, cancelable: true}))', self.bar(1005))
        self.settle()
        self.assertLess(time.monotonic() - began, 5)
        self.assertEqual(self.position(1005), start + 40)

    def test_a_flood_of_posts_is_refused_not_fatal(self):
        posted = self.script('const before = Module.hc.posted;'
                             'for (let i = 0; i < 1000000; i++) Module.hc.postMessage(0, 0, null);'
                             'return [Module.hc.posted - before, Module.hc.refused || 0];')
        self.assertEqual(posted[0] + posted[1], 1000000)
        self.assertGreater(posted[1], 0)
        self.assertLessEqual(posted[0], 10000)
        self.settle()
        # The page goes on: a click still lands.
        self.press(*PointerTest.center(self, self.button('Ambos')))
        self.assertFrame(['click 1009'], 'after the flood')


class AccessibilityTest(BrowserCase):
    def test_roles_and_names(self):
        bars = self.script('return Array.from(document.querySelectorAll("[role=scrollbar]")).map('
                           'e => [e.dataset.id, e.getAttribute("aria-label"), e.getAttribute("aria-valuemin"),'
                           ' e.getAttribute("aria-valuemax")]);')
        self.assertEqual(sorted(bars), sorted([
            ['1008', 'TRS', '-470', '470'], ['1000', 'YZ', '0', '720'], ['1001', 'XZ', '0', '720'],
            ['1003', 'XY', '0', '720'], ['1004', 'ZT', '0', '720'], ['1005', 'YT', '0', '720'],
            ['1006', 'XT', '0', '720']]))
        # The value follows the position the program sets.
        self.keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), 'YZ')
        before = self.position(1000)
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.position(1000), before + 4)
        buttons = self.script('return Array.from(document.querySelectorAll(".window button.push"))'
                              '.map(e => e.textContent);')
        self.assertEqual(buttons, ['Cerrar', 'Proyección', 'Sección', 'Ambos', 'Inicializar', 'Acerca de Orvix',
                                   'Instrucciones'])
        self.assertEqual(self.element('.frame').get_attribute('role'), 'img')
        self.assertEqual(self.element('.frame').get_attribute('aria-label'),
                         'Talvendo: Orvix - Hipercubo tetradimensional')
        self.assertEqual(self.element('.window').get_attribute('role'), 'dialog')


def render(events, *arguments):
    """hypercube-render's output file for these events (one a line) and options;
    each option names an output by its kind, which comes back by kind."""
    folder = tempfile.mkdtemp(prefix='web-test-render-')
    try:
        path = os.path.join(folder, 'events')
        with open(path, 'w') as f:
            f.write(events)
        command = RENDER.split() + ['--events', path]
        for kind in arguments:
            command += ['--' + kind, os.path.join(folder, 'out.' + kind)]
        subprocess.run(command, check=True)
        result = {}
        for kind in arguments:
            with open(os.path.join(folder, 'out.' + kind), 'rb') as f:
                result[kind] = f.read()
        return result
    finally:
        shutil.rmtree(folder)


class PoseTest(BrowserCase):
    """The pose around the dialog: the address after every event, a link
    opened in a fresh page, damaged links, the saved image and the copied
    address."""

    def fresh(self, fragment):
        """The page opened anew at this fragment (not a jump within the page)."""
        self.driver.get('about:blank')
        self.open('#' + fragment)

    def fragment(self):
        return self.script('return location.hash').lstrip('#')

    def assertAddress(self, fragment):
        """The address comes to hold this fragment (it is written at most ten
        times a second)."""
        deadline = time.monotonic() + 2
        while self.fragment() != fragment and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.fragment(), fragment)

    def post(self, events):
        for message, wparam, sender in parse_events('\n'.join(events)):
            self.script('Module.hc.postMessage(arguments[0], arguments[1], arguments[2])',
                        message, wparam, sender)
        self.settle()

    def press_element(self, e):
        left, top, width, height = self.rect(e)
        self.press(left + width / 2, top + height / 2)

    def status(self):
        return self.script('const s = document.getElementById("pose-status");'
                           'return s && !s.hidden ? s.textContent : null;')

    def test_the_buttons_are_outside_the_dialog(self):
        self.assertIsNone(self.script('return document.querySelector(".window #pose-tools")'))
        captions = self.script('return Array.from(document.querySelectorAll("#pose-tools button"))'
                               '.map(b => b.textContent);')
        self.assertEqual(captions, ['Guardar imagen', 'Copiar enlace'])
        # The dialog keeps exactly its own controls.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '.window button.push')), 7)

    def test_the_address_holds_the_pose_after_every_event(self):
        steps = [['click 1009'], ['scroll 1003 SB_THUMBTRACK 100'], ['scroll 1008 SB_LINEDOWN 0'],
                 ['click 1002'], ['scroll 1004 SB_THUMBTRACK 30', 'scroll 1004 SB_THUMBPOSITION 30']]
        events = []
        self.assertAddress(render('', 'link')['link'].decode().strip())
        for step in steps:
            self.post(step)
            events += step
            with self.subTest(after=events[-1]):
                self.assertAddress(render('\n'.join(events) + '\n', 'link')['link'].decode().strip())

    def test_a_long_drag_keeps_the_address(self):
        """Hundreds of thumb messages in a second: the browser keeps honouring
        the address, which ends with the last pose."""
        events = ['scroll 1003 SB_THUMBTRACK %d' % (p % 721) for p in range(0, 1500, 2)]
        self.post(events)
        self.assertAddress(render('\n'.join(events) + '\n', 'link')['link'].decode().strip())
        self.post(['click 1009'])
        self.assertAddress(render('\n'.join(events + ['click 1009']) + '\n', 'link')['link'].decode().strip())

    def test_a_link_opens_the_same_frame_and_the_same_next_frame(self):
        self.press_element(self.button('Ambos'))
        self.post(['scroll 1006 SB_THUMBTRACK 57', 'scroll 1008 SB_THUMBTRACK -120',
                   'scroll 1001 SB_THUMBTRACK 200'])
        time.sleep(0.2)  # the address written
        link = self.fragment()
        frame = self.frame()
        parts = bar_parts(self, 1005)
        self.press(parts['x'], parts['down'])
        self.settle()
        next_frame = self.frame()
        self.assertNotEqual(next_frame, frame)

        self.fresh(link)
        self.assertIsNone(self.status())
        self.assertEqual(self.frame(), frame, 'the first frame of the link')
        self.assertEqual(self.position(1006), 57)
        self.assertEqual(self.position(1008), -120)
        parts = bar_parts(self, 1005)
        self.press(parts['x'], parts['down'])
        self.settle()
        self.assertEqual(self.frame(), next_frame, 'the frame after one more press on both pages')

    def test_a_pose_typed_into_the_address_opens_anew(self):
        events = ['click 1009', 'scroll 1004 SB_THUMBTRACK 64']
        link = render('\n'.join(events) + '\n', 'link')['link'].decode().strip()
        self.script('window.hcBeforeTheNewPose = true; location.hash = arguments[0];', link)
        self.wait(lambda: self.script('return !window.hcBeforeTheNewPose && !!(window.Module && '
                                      'Module.hc && Module.hc.frames > 0)'), 'the page opened anew')
        self.assertFrame(events, 'pose typed into the address')
        self.assertAddress(link)

    def test_damaged_and_foreign_fragments_are_ignored_and_said(self):
        good = render('click 1009\nscroll 1003 SB_THUMBTRACK 100\n', 'link')['link'].decode().strip()
        opening = render('', 'link')['link'].decode().strip()
        changed = good[:40] + ('B' if good[40] == 'A' else 'A') + good[41:]
        rows = [('another page anchor', 'section-2'),
                ('another version', 'hc2.' + good[4:]),
                ('cut short', good[:300]),
                ('one character changed', changed),
                ('percent-encoded', good[:50] + '%41' + good[51:]),
                ('far too long', 'hc1.' + 'A' * 5000),
                ('only the prefix', 'hc1.')]
        for name, fragment in rows:
            with self.subTest(fragment=name):
                self.fresh(fragment)
                self.assertTrue(self.script('return !Module.hc.ended'), 'the program runs')
                self.assertFrame(['paint'], 'damaged fragment ' + name)
                self.assertRegex(self.status() or '', 'no describe una posición de este visor')
                self.assertEqual(self.script('return document.getElementById("pose-status").title'), '')
                self.assertRegex(self.script('return document.getElementById("pose-status").dataset.reason'),
                                 '^(link|switches|vertices)')
                self.assertAddress(opening)

    def test_saved_image_is_the_renderers_png(self):
        folder = tempfile.mkdtemp(prefix='web-test-download-')
        try:
            self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                        {'behavior': 'allow', 'downloadPath': folder})
            self.press_element(self.button('Sección'))
            events = ['click 1007', 'scroll 1005 SB_THUMBTRACK 77', 'scroll 1008 SB_THUMBTRACK 35']
            self.post(events[1:])
            self.press_element(self.element('#pose-tools .pose-save'))
            path = os.path.join(folder, 'hipercubo.png')
            self.wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 'the download')
            time.sleep(0.2)
            with open(path, 'rb') as f:
                saved = f.read()
            self.assertEqual(saved, render('\n'.join(events) + '\n', 'png')['png'])
            self.assertEqual(png.decode(saved), self.frame())
        finally:
            shutil.rmtree(folder)

    def test_copied_link_is_the_address(self):
        origin = self.base.rstrip('/')
        self.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': origin, 'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        self.post(['click 1009', 'scroll 1000 SB_THUMBTRACK 12'])
        self.press_element(self.element('#pose-tools .pose-copy'))
        self.wait(lambda: self.status() == 'Enlace copiado.', 'the copy')
        copied = self.driver.execute_async_script(
            'const done = arguments[0]; navigator.clipboard.readText().then(done, e => done("error " + e));')
        self.assertEqual(copied, self.script('return location.href'))
        self.assertTrue(copied.endswith('#' + render('click 1009\nscroll 1000 SB_THUMBTRACK 12\n',
                                                     'link')['link'].decode().strip()))

    def test_without_the_clipboard_the_address_is_shown_selected(self):
        origin = self.base.rstrip('/')
        self.driver.execute_cdp_cmd('Browser.setPermission', {
            'origin': origin, 'permission': {'name': 'clipboard-write'}, 'setting': 'denied'})
        try:
            self.press_element(self.element('#pose-tools .pose-copy'))
            self.wait(lambda: self.script('return !document.querySelector(".pose-address").hidden'),
                      'the address field')
            field = self.script('const f = document.querySelector(".pose-address");'
                                'return [f.value, f.selectionStart, f.selectionEnd, document.activeElement === f];')
            href = self.script('return location.href')
            self.assertEqual(field, [href, 0, len(href), True])
            self.assertRegex(self.status(), 'No se pudo copiar')
        finally:
            self.driver.execute_cdp_cmd('Browser.resetPermissions', {})


class LaboratorioTest(BrowserCase):
    def open_page(self):
        self.driver.get(self.base + 'laboratorio/')
        self.wait(lambda: self.script('return document.readyState === "complete"'), 'the Laboratorio page')

    def test_page_and_its_pictures(self):
        self.open_page()
        self.assertEqual(self.script('return document.documentElement.lang'), 'es')
        self.assertIn('T = c', self.element('body').text.replace('\xa0', ' '))
        pictures = self.script('return Array.from(document.images).map(i => [i.getAttribute("src"), i.complete,'
                               ' i.naturalWidth, i.naturalHeight, +i.getAttribute("width"), +i.getAttribute("height"),'
                               ' i.alt.length > 0, i.classList.contains("frame")]);')
        kinds = set(src.rsplit('.', 1)[1] for src, *_ in pictures)
        self.assertEqual(kinds, {'svg', 'png', 'gif'})
        for src, complete, width, height, width_attribute, height_attribute, has_alt, frame in pictures:
            # Each picture loaded at the size the page gives it, with a text for those who cannot see it.
            self.assertEqual((complete, width, height, has_alt), (True, width_attribute, height_attribute, True), src)
            if frame:
                self.assertEqual((width, height), (400, 400), src)
        # The text is in Liberation Sans, from the site's font file or the system's.
        self.script('return document.fonts.ready.then(() => true);')
        self.assertTrue(self.script('return document.fonts.check(\'16px "Liberation Sans"\') &&'
                                    ' Array.from(document.fonts).some(f => f.family.replace(/"/g, "") =='
                                    ' "Liberation Sans" && f.status == "loaded");'))
        # Its link back opens the viewer.
        self.driver.find_element(By.LINK_TEXT, 'Abrir el visor').click()
        self.wait(lambda: self.script('return !!(window.Module && Module.hc && Module.hc.frames > 0)'), 'the viewer')

    def test_pruebalo_opens_the_viewer_at_the_picture(self):
        """Under each frame and animation a "Pruébalo" link to the viewer
        beside the page, with a state in its address fragment, opens the
        viewer at the picture's last pose: its first frame equals the still,
        or the animation's last frame as ImageMagick decodes it."""
        self.open_page()
        pictures = self.script('return Array.from(document.querySelectorAll("figure")).filter('
                               'f => f.querySelector("img.frame")).map(f => [f.querySelector("img").src,'
                               ' f.querySelector("a.try") && f.querySelector("a.try").href]);')
        self.assertEqual(len(pictures), 10)
        self.assertEqual(len(set(link for _, link in pictures)), len(pictures))
        for src, link in pictures:
            self.assertIsNotNone(link, src)
            self.assertRegex(link, '^' + re.escape(self.base) + r'index\.html#hc1\.[A-Za-z0-9_-]+$', src)
            name = src.rsplit('/', 1)[1]
            path = os.path.join(SITE, 'laboratorio', name)
            if name.endswith('.gif'):
                expected = last_gif_frame(path)
            else:
                with open(path, 'rb') as f:
                    expected = png.decode(f.read())
            self.driver.get(link)
            self.wait(lambda: self.script('return !!(window.Module && Module.hc && Module.hc.frames > 0)'),
                      'the viewer at ' + name)
            self.settle()
            actual = self.frame()
            self.assertEqual(actual[:2], expected[:2], name)
            if actual != expected:
                differing = sum(1 for i in range(0, len(actual[2]), 3) if actual[2][i:i + 3] != expected[2][i:i + 3])
                self.fail('%s: the viewer\'s frame differs from the picture in %d pixels' % (name, differing))

    def test_answers_hidden_until_asked(self):
        self.open_page()
        exercises = self.driver.find_elements(By.CSS_SELECTOR, '.exercises > li')
        self.assertGreaterEqual(len(exercises), 4)
        for exercise in exercises:
            answer = exercise.find_element(By.CSS_SELECTOR, 'details > p')
            self.assertFalse(answer.is_displayed(), exercise.text)
            exercise.find_element(By.TAG_NAME, 'summary').click()
            self.assertTrue(answer.is_displayed(), exercise.text)
            self.assertGreater(len(answer.text), 10)

    def test_reads_on_a_phone(self):
        """At a phone's width nothing runs off the side: the page scrolls
        down only, and every picture fits within it; on a wide screen the
        frames are drawn at their own size."""
        size = self.driver.get_window_size()
        try:
            for width, height in ((390, 844), (1280, 1024)):
                self.driver.set_window_size(width, height)
                self.open_page()
                inner = self.script('return document.documentElement.clientWidth;')
                self.assertLessEqual(self.script('return document.documentElement.scrollWidth;'), inner, width)
                overflowing = self.script('return Array.from(document.querySelectorAll("img, table, p, figure"))'
                                          '.filter(e => e.getBoundingClientRect().right > %d + 0.5)'
                                          '.map(e => e.outerHTML.slice(0, 80));' % inner)
                self.assertEqual(overflowing, [], width)
                if width >= 1000:
                    # Where there is room, each frame shows its pixels one for one.
                    sizes = self.script('return Array.from(document.querySelectorAll("img.frame")).map('
                                        'i => [i.getAttribute("src"), i.clientWidth, i.clientHeight]);')
                    self.assertEqual([size for size in sizes if size[1:] != [400, 400]], [])
        finally:
            self.driver.set_window_size(size['width'], size['height'])


class ZoomTest(BrowserCase):
    """At twice the pixel density the frame's pixels are enlarged to 2 x 2
    blocks of the same colour, never smoothed."""
    extra_arguments = ('--force-device-scale-factor=2',)

    def test_frame_pixels_enlarged(self):
        self.assertEqual(self.script('return window.devicePixelRatio'), 2)
        left, top, _, _ = self.rect(self.element('.frame'))
        shot = png.decode(base64.b64decode(self.driver.get_screenshot_as_base64()))
        width = shot[0]
        frame = expected_frame('paint\n')

        def at(x, y):
            i = 3 * (y * width + x)
            return shot[2][i:i + 3]
        mismatches = 0
        for fy in range(0, 400, 7):
            for fx in range(0, 400, 3):
                want = frame[2][3 * (fy * 400 + fx):3 * (fy * 400 + fx) + 3]
                for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
                    if at(int(2 * left) + 2 * fx + dx, int(2 * top) + 2 * fy + dy) != want:
                        mismatches += 1
        self.assertEqual(mismatches, 0)



class PageZoomTest(BrowserCase):
    """The page under the browser's zoom: DevTools' device scale (what the zoom
    does to devicePixelRatio) and the page's own CSS zoom. The frame's pixels
    become f x f blocks of the same colour, never smoothed; the controls keep
    their places, f times as far apart; a press still lands on the control under it."""

    def controls(self):
        return self.script("""
            const client = document.querySelector('.window .client').getBoundingClientRect();
            return Array.from(document.querySelectorAll('.window .client > [data-handle]')).map(e => {
              const r = e.getBoundingClientRect();
              return [r.left - client.left, r.top - client.top, r.width, r.height]; });""")

    def test_zoom(self):
        plain = self.controls()
        rows = [  # name, how, device pixels a CSS pixel, how far the layout spreads
            ('device scale 3', lambda: self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 1000, 'height': 800, 'deviceScaleFactor': 3, 'mobile': False}), 3, 1),
            ('CSS zoom 2', lambda: (self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 2000, 'height': 1600, 'deviceScaleFactor': 1, 'mobile': False}),
                self.script('document.documentElement.style.zoom = "2"')), 2, 2),
        ]
        frame = expected_frame('paint\n')
        for name, zoom, scale, spread in rows:
            with self.subTest(name):
                self.open()
                zoom()
                self.settle()
                try:
                    self.assertEqual(self.script('return window.devicePixelRatio'), scale // spread)
                    for want, got in zip(plain, self.controls()):
                        for a, b in zip(want, got):
                            self.assertAlmostEqual(a * spread, b, delta=0.5)
                    left, top, width, height = self.rect(self.element('.frame'))
                    self.assertAlmostEqual(width, 400 * spread, delta=0.01)
                    shot = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png', 'clip': {
                        'x': left, 'y': top, 'width': width, 'height': height, 'scale': 1}})
                    size, rows_, rgb = png.decode(base64.b64decode(shot['data']))
                    self.assertEqual((size, rows_), (400 * scale, 400 * scale))
                    differing = 0
                    for y in range(rows_):
                        source = frame[2][1200 * (y // scale):1200 * (y // scale + 1)]
                        line = bytearray(3 * size)
                        for x in range(400):
                            for k in range(scale):
                                line[3 * (x * scale + k):3 * (x * scale + k) + 3] = source[3 * x:3 * x + 3]
                        got = rgb[3 * size * y:3 * size * (y + 1)]
                        if got != line:
                            differing += sum(1 for x in range(0, 3 * size, 3) if got[x:x + 3] != line[x:x + 3])
                    if differing:
                        with open(os.path.join(OUT, 'zoom_%d.out.png' % scale), 'wb') as f:
                            f.write(png.encode(size, rows_, bytes(rgb)))
                    self.assertEqual(differing, 0, 'pixels that differ from the frame enlarged %d times' % scale)
                    parts = bar_parts(self, 1003)
                    self.press(parts['x'], parts['down'])
                    self.assertFrame(['scroll 1003 SB_LINEDOWN 0', 'scroll 1003 SB_ENDSCROLL 0'],
                                     'down arrow under ' + name)
                finally:
                    self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


# The screens the page must fit: CSS size, device pixels a CSS pixel, a phone
# (touch, mobile viewport), the scale the dialog takes, whether the picture is
# smoothed (fewer device pixels than its own 400).
SCREENS = [
    ('phone 320 x 568 at 3 x', 320, 568, 3, True, None, False),
    ('phone 320 x 568 at 2 x', 320, 568, 2, True, None, True),
    ('phone 320 x 568 at 1 x', 320, 568, 1, True, None, True),
    ('phone 390 x 844', 390, 844, 3, True, None, False),
    ('phone landscape 844 x 390', 844, 390, 3, True, None, False),
    ('1280 x 1024', 1280, 1024, 1, False, 1, False),
    ('1920 x 1080', 1920, 1080, 1, False, 1, False),
    ('2560 x 1600, twice', 2560, 1600, 1, False, 2, False),
]


class ScreenCase(BrowserCase):
    def screen(self, width, height, scale, mobile):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': mobile})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': mobile, 'maxTouchPoints': 5})

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def window_rects(self):
        return self.script('return Array.from(document.querySelectorAll(".window")).filter(w => !w.hidden).map(w => {'
                           'const r = w.getBoundingClientRect(); return [w.getAttribute("aria-label"), r.left, r.top,'
                           ' r.right, r.bottom, w.offsetWidth, w.offsetHeight]; });')


class FitTest(ScreenCase):
    """The dialog and its boxes scaled, aspect kept, to fit each screen:
    inside the viewport with nothing to pan, at 1 x where it fits, grown
    only by whole steps."""

    def test_dialog_fits_each_screen(self):
        for name, width, height, dpr, mobile, want_scale, smooth in SCREENS:
            with self.subTest(name):
                self.screen(width, height, dpr, mobile)
                self.open()
                for box in (None, 'Instrucciones', 'Acerca de Orvix'):
                    if box:
                        self.press(*PointerTest.center(self, self.button(box)))
                        self.settle()
                    rects = self.window_rects()
                    self.assertEqual(len(rects), 2 if box else 1)
                    for label, left, top, right, bottom, w, h in rects:
                        self.assertGreaterEqual(left, -0.01, label)
                        self.assertGreaterEqual(top, -0.01, label)
                        self.assertLessEqual(right, width + 0.01, label)
                        self.assertLessEqual(bottom, height + 0.01, label)
                        self.assertAlmostEqual((right - left) / (bottom - top), w / h, delta=0.01)
                    if box:
                        self.keys(Keys.ESCAPE)
                scale = self.script('return Module.hc.scale')
                if want_scale is not None:
                    self.assertEqual(scale, want_scale)
                else:
                    self.assertLess(scale, 1)
                self.assertEqual(self.script('return document.documentElement.scrollWidth'), width, 'sideways panning')
                rendering = self.script('return getComputedStyle(document.querySelector(".frame")).imageRendering')
                self.assertEqual(rendering == 'auto', smooth, rendering)
                frame = self.rect(self.element('.frame'))
                self.assertAlmostEqual(frame[2], 400 * scale, delta=0.05)
                # The picture itself is the same frame, and a real tap still lands.
                parts = bar_parts(self, 1003)
                self.press(parts['x'], parts['down'], kind=interaction.POINTER_TOUCH if mobile else interaction.POINTER_MOUSE)
                self.assertFrame(['scroll 1003 SB_LINEDOWN 0', 'scroll 1003 SB_ENDSCROLL 0'], 'tap at ' + name)

    def test_pinch_zoom_stays_allowed(self):
        viewport = self.script('return document.querySelector(\'meta[name="viewport"]\').content')
        self.assertNotRegex(viewport, r'user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?\b')
        self.assertEqual(self.script('return getComputedStyle(document.querySelector(".window .client")).touchAction'),
                         'pinch-zoom')

    def test_grown_picture_is_not_smoothed(self):
        self.screen(2560, 1600, 1, False)
        self.open()
        self.assertEqual(self.script('return Module.hc.scale'), 2)
        left, top, width, height = self.rect(self.element('.frame'))
        shot = self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png', 'clip': {
            'x': left, 'y': top, 'width': width, 'height': height, 'scale': 1}})
        size, rows, rgb = png.decode(base64.b64decode(shot['data']))
        self.assertEqual((size, rows), (800, 800))
        frame = expected_frame('paint\n')
        differing = 0
        for y in range(0, 800):
            for x in range(0, 800, 3):
                i = 3 * (y * 800 + x)
                j = 3 * ((y // 2) * 400 + x // 2)
                if rgb[i:i + 3] != frame[2][j:j + 3]:
                    differing += 1
        self.assertEqual(differing, 0)


class TouchTargetTest(ScreenCase):
    """On a phone, a tap anywhere in a bar's column works its bar: up to half
    way to the next bar, the arrows across the column at the bar's ends."""

    def test_taps_at_and_off_the_centre_of_each_bar(self):
        self.screen(390, 844, 3, True)
        self.open()
        centres = sorted((self.rect(self.bar(b))[0] + self.rect(self.bar(b))[2] / 2, b) for b in BARS.values())
        pitch = min(b[0] - a[0] for a, b in zip(centres, centres[1:]))
        # The bar's own width is well under the 40 % of the pitch tried here.
        self.assertLess(self.rect(self.bar(1003))[2] / 2, 0.4 * pitch)
        rows = [  # name, offset in pitches from the centre, part, code
            ('down arrow, centre', 0, 'down', 'SB_LINEDOWN'),
            ('down arrow, 40 % left', -0.4, 'down', 'SB_LINEDOWN'),
            ('up arrow, 40 % right', 0.4, 'up', 'SB_LINEUP'),
            ('down arrow, 40 % right', 0.4, 'down', 'SB_LINEDOWN'),
            ('up arrow, 40 % left', -0.4, 'up', 'SB_LINEUP'),
        ]
        events = []
        for name, bar_id in BARS.items():
            for row, offset, part, code in rows:
                with self.subTest(bar=name, tap=row):
                    parts = bar_parts(self, bar_id)
                    before = self.position(bar_id)
                    self.press(parts['x'] + offset * pitch, parts[part], kind=interaction.POINTER_TOUCH)
                    self.settle()
                    moved = self.position(bar_id) - before
                    self.assertNotEqual(moved, 0)
                    self.assertEqual(moved > 0, code == 'SB_LINEDOWN')
                    events += ['scroll %d %s 0' % (bar_id, code), 'scroll %d SB_ENDSCROLL 0' % bar_id]
        self.assertFrame(events, 'taps on and beside the bars')

    def test_thumb_dragged_by_a_finger_beside_it(self):
        self.screen(390, 844, 3, True)
        self.open()
        centres = sorted(self.rect(self.bar(b))[0] + self.rect(self.bar(b))[2] / 2 for b in BARS.values())
        pitch = min(b - a for a, b in zip(centres, centres[1:]))
        parts = bar_parts(self, 1004)
        start = self.position(1004)
        self.drag(parts['x'] - 0.4 * pitch, parts['thumb'], 60, kind=interaction.POINTER_TOUCH)
        self.settle()
        position = self.position(1004)
        self.assertGreater(position, start + 100)
        self.assertFrame(['scroll 1004 SB_THUMBTRACK %d' % position, 'scroll 1004 SB_THUMBPOSITION %d' % position,
                          'scroll 1004 SB_ENDSCROLL 0'], 'thumb dragged beside it')

    def test_held_finger_beside_an_arrow_repeats(self):
        self.screen(390, 844, 3, True)
        self.open()
        centres = sorted(self.rect(self.bar(b))[0] + self.rect(self.bar(b))[2] / 2 for b in BARS.values())
        pitch = min(b - a for a, b in zip(centres, centres[1:]))
        parts = bar_parts(self, 1005)
        start = self.position(1005)
        self.press(parts['x'] + 0.4 * pitch, parts['down'], hold=0.8, kind=interaction.POINTER_TOUCH)
        self.settle()
        self.assertGreaterEqual((self.position(1005) - start) // 4, 3)


class ReopenTest(BrowserCase):
    """Every way of ending the program leaves a page that says so, with
    "Volver a abrir", which starts the program again in place, at its
    opening state, with no request to the network."""

    def requests(self):
        import json
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message.get('method') == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls

    def test_each_way_of_ending_then_reopen(self):
        ways = [
            ('Cerrar', lambda: self.press(*PointerTest.center(self, self.button('Cerrar')))),
            ('Escape', lambda: self.keys(Keys.ESCAPE)),
            ('close box', lambda: self.press(*PointerTest.center(self, self.element('.window .close')))),
            ('Alt+F4', lambda: self.keys((Keys.ALT, Keys.F4))),
        ]
        for name, end in ways:
            with self.subTest(ended_by=name):
                self.open()
                initial = self.position(1003)
                # A pose and a mode that the opening state does not have.
                self.press(*PointerTest.center(self, self.button('Ambos')))
                parts = bar_parts(self, 1003)
                self.press(parts['x'], parts['down'])
                self.settle()
                end()
                self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')
                self.assertEqual(self.visible_windows(), [])
                panel = self.element('#ended')
                self.assertTrue(panel.is_displayed())
                self.assertIn('El programa ha terminado', panel.text)
                again = self.element('#reopen')
                self.assertEqual(again.text, 'Volver a abrir')
                self.requests()
                self.press(*PointerTest.center(self, again))
                self.wait(lambda: self.script('return Module.hc.ended === false && Module.hc.frames > 0 && '
                                              'document.querySelectorAll(".window").length === 1'), 'the program again')
                self.settle()
                self.assertFalse(panel.is_displayed())
                self.assertEqual(self.visible_windows(), ['Talvendo: Orvix - Hipercubo tetradimensional'])
                self.assertEqual(self.focused(), 'Cerrar')
                self.assertEqual(self.position(1003), initial)
                self.assertFrame(['paint'], 'reopened after ' + name)
                parts = bar_parts(self, 1004)
                self.press(parts['x'], parts['down'])
                self.assertFrame(['scroll 1004 SB_LINEDOWN 0', 'scroll 1004 SB_ENDSCROLL 0'], 'a press after reopening')
                self.assertEqual(self.requests(), [], 'requests after "Volver a abrir"')

    def test_reopen_by_keyboard_and_twice(self):
        for _ in range(2):
            self.keys(Keys.ESCAPE)
            self.wait(lambda: self.script('return Module.hc.ended === true'), 'the end of the program')
            self.assertEqual(self.focused(), 'Volver a abrir')
            self.keys(Keys.ENTER)
            self.wait(lambda: self.script('return Module.hc.ended === false && Module.hc.frames > 0'), 'the program again')
            self.settle()
            self.assertEqual(self.focused(), 'Cerrar')
            self.keys(Keys.TAB)
            self.assertEqual(self.focused(), 'Proyección')
        self.assertFrame(['paint'], 'reopened twice')


class HomeAddressTest(BrowserCase):
    def test_help_text_names_this_sites_page_and_copies_clean(self):
        home_url = page_home_url(self.base)
        self.assertTrue(home_url.startswith(self.base), home_url)
        self.press(*PointerTest.center(self, self.button('Instrucciones')))
        self.settle()
        static = self.element('.window[aria-label="INSTRUCCIONES"] .static')
        self.assertIn(' ' + home_url + ' ', static.get_attribute('data-text'))
        # Select everything with the keys (Ctrl+A), as a reader does before a copy:
        # the text a copy takes holds the address as it is, and nothing invisible.
        self.keys((Keys.CONTROL, 'a'))
        copied = self.script('return window.getSelection().toString()')
        self.assertIn(home_url, copied)
        invisible = [hex(ord(c)) for c in copied if c in '\u00ad\u200b\u200c\u200d\u200e\u200f\u2060\u2061\u2062\u2063\u2064\ufeff']
        self.assertEqual(invisible, [])
        # The address opens the Laboratorio page of this site.
        self.driver.get(home_url)
        self.wait(lambda: self.script('return document.readyState === "complete"'), 'the Laboratorio page')
        self.assertIn('T = c', self.element('body').text)


class ServiceWorkerCase(BrowserCase):
    """A site of its own in a folder of its own, on a server of its own, so
    that a test can change the site, cut the network or stop the server. The
    server records the path of each request it answers."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='web-test-site-')
        shutil.copytree(SITE, self.folder, dirs_exist_ok=True)
        self.own = start_server(self.folder)
        self.served = []
        self.cut = False
        handler = self.own.RequestHandlerClass
        case = self

        class Recording(handler.func):
            def handle(self):
                if case.cut:  # the connection closes with no answer
                    return
                try:
                    super().handle()
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the browser dropped the request: a failed install drops its other fetches

            def log_request(self, code='-', size='-'):
                case.served.append(urllib.parse.urlsplit(self.path).path)
        self.own.RequestHandlerClass = functools.partial(Recording, *handler.args, **handler.keywords)
        self.own_base = 'http://127.0.0.1:%d/' % self.own.server_address[1]
        self.driver.get_log('browser')
        self.driver.get_log('performance')

    def tearDown(self):
        try:
            self.go_online()
            self.driver.get('about:blank')
            self.assertQuiet(self.own_base)
        finally:
            self.stop_own()
            shutil.rmtree(self.folder, ignore_errors=True)

    def stop_own(self):
        if self.own:
            self.own.shutdown()
            self.own.server_close()
            self.own = None

    def go_offline(self):
        """The network switched off. DevTools' switch holds for the page's own
        requests, not for the service worker's; the server answering nothing
        holds for both."""
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        self.cut = True

    def go_online(self):
        self.cut = False
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})

    def served_count(self, path):
        return self.served.count(path)

    def visit(self, path=''):
        self.driver.get(self.own_base + path)
        self.wait(lambda: self.script('return !!(window.Module && Module.hc && Module.hc.frames > 0)'), 'the first frame')

    def visit_laboratorio(self, path='laboratorio/'):
        self.driver.get(self.own_base + path)
        self.wait(lambda: self.script('return document.readyState === "complete"'), 'the Laboratorio page')

    def worker_ready(self):
        self.driver.set_script_timeout(20)
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'navigator.serviceWorker.ready.then(r => {'
            '  const w = r.active;'
            '  if (w.state === "activated") return done(w.scriptURL);'
            '  w.addEventListener("statechange", () => { if (w.state === "activated") done(w.scriptURL); });'
            '});')

    def cache_names(self):
        return self.driver.execute_async_script('const done = arguments[arguments.length - 1];'
                                                'caches.keys().then(done);')

    def cache_keys(self):
        """The addresses the site's caches hold, relative to the site ('' for its folder)."""
        urls = self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'caches.keys().then(names => Promise.all(names.map(n => caches.open(n).then(c => c.keys()))))'
            '.then(lists => done(lists.flat().map(r => r.url)));')
        self.assertTrue(all(url.startswith(self.own_base) for url in urls), urls)
        return sorted(url[len(self.own_base):] for url in urls)

    def site_addresses(self, laboratorio):
        """The addresses of the site's files outside laboratorio/ (the
        viewer's) or in it, each folder's page also by the folder's address."""
        found = []
        for folder, _, names in os.walk(self.folder):
            for name in names:
                path = os.path.relpath(os.path.join(folder, name), self.folder).replace(os.sep, '/')
                if path == 'sw.js' or path.startswith('laboratorio/') != laboratorio:
                    continue
                found.append(path)
                if name == 'index.html':
                    found.append(path[:-len('index.html')])
        return sorted(found)

    def registration(self):
        """The site's worker registration: whether a worker installs, the
        state of the one waiting and of the active one; None when there is no
        registration."""
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'navigator.serviceWorker.getRegistration().then(r => done(r ? {installing: !!r.installing,'
            ' waiting: r.waiting && r.waiting.state, active: r.active && r.active.state} : null));')

    def wait_install_over(self, path):
        """Waits until the worker's install has fetched PATH from the server
        and is over, one way or the other. The browser may try the worker
        again at once (the page's navigation and the page itself each ask for
        an update): over is no install under way and no request to the
        server for a second."""
        self.wait(lambda: self.served_count(path) > 0, 'the install fetching ' + path, timeout=20)
        deadline = time.monotonic() + 30
        while True:
            self.wait(lambda: not (self.registration() or {}).get('installing'), 'the install over', timeout=20)
            count = len(self.served)
            time.sleep(1)
            if len(self.served) == count and not (self.registration() or {}).get('installing'):
                return
            self.assertLess(time.monotonic(), deadline, 'the browser keeps installing')

    def name_digests(self, worker, names):
        """WORKER (the text of sw.js) naming each file of NAMES with the
        digest of the file the server holds."""
        for name in names:
            with open(os.path.join(self.folder, name), 'rb') as f:
                digest = 'sha256-' + base64.b64encode(hashlib.sha256(f.read()).digest()).decode()
            worker, count = re.subn(r'(\["%s", ")sha256-[^"]*"' % re.escape(name), r'\g<1>%s"' % digest, worker)
            self.assertEqual(count, 1, name)
        return worker

    def wait_laboratorio_kept(self):
        wanted = self.site_addresses(laboratorio=True)
        self.wait(lambda: set(wanted) <= set(self.cache_keys()), 'the Laboratorio kept', timeout=20)

    def assertLaboratorioWhole(self):
        """The Laboratorio page with every picture decoded at the size the page
        gives it: the frames and animations 400 pixels wide."""
        self.assertIn('T = c', self.element('body').text)
        pictures = self.script('return Array.from(document.images).map(i => [i.getAttribute("src"), i.complete,'
                               ' i.naturalWidth, +i.getAttribute("width"), i.classList.contains("frame")]);')
        self.assertEqual(set(src.rsplit('.', 1)[1] for src, *_ in pictures), {'svg', 'png', 'gif'})
        for src, complete, width, width_attribute, frame in pictures:
            self.assertEqual((complete, width), (True, 400 if frame else width_attribute), src)
        self.assertTrue(self.script('return document.styleSheets.length === 1 &&'
                                    ' document.styleSheets[0].cssRules.length > 0'))


class OfflineTest(ServiceWorkerCase):
    def test_the_first_visit_keeps_the_viewer_and_no_laboratorio_file(self):
        self.visit()
        self.assertEqual(self.worker_ready(), self.own_base + 'sw.js')
        names = self.cache_names()
        self.assertEqual(len(names), 1, names)
        self.assertRegex(names[0], r'^hipercubo-\d+(\.\d+)*-[0-9a-f]{16}$')
        self.assertEqual(self.cache_keys(), self.site_addresses(laboratorio=False))
        self.assertEqual([path for path in self.served if path.startswith('/laboratorio')], [])

    def test_after_one_visit_each_page_opens_offline(self):
        self.visit()
        self.worker_ready()
        self.served.clear()
        self.visit_laboratorio()
        self.assertLaboratorioWhole()
        self.wait_laboratorio_kept()
        self.assertEqual(self.cache_keys(), sorted(self.site_addresses(laboratorio=False) +
                                                   self.site_addresses(laboratorio=True)))
        # The page's first visit downloads each of its files once: the worker's
        # fetches answer the page's requests too (the page itself comes once
        # for the visit, once for the worker).
        for path in self.site_addresses(laboratorio=True):
            if path.endswith(('.gif', '.png', '.svg', '.css')):
                self.assertEqual(self.served_count('/' + path), 1, path)
        rows = [  # name, how the network is gone
            ('network switched off', self.go_offline),
            ('server stopped', self.stop_own),
        ]
        for name, cut in rows:
            with self.subTest(name):
                cut()
                self.visit()
                self.assertTrue(self.script('return !!navigator.serviceWorker.controller'))
                self.assertFrame(['paint'], 'offline, ' + name)
                parts = bar_parts(self, 1003)
                self.press(parts['x'], parts['down'])
                self.assertFrame(['scroll 1003 SB_LINEDOWN 0', 'scroll 1003 SB_ENDSCROLL 0'], 'offline press')
                for path in ('laboratorio', 'laboratorio/', 'laboratorio/index.html'):
                    self.visit_laboratorio(path)
                    self.assertLaboratorioWhole()
                    self.assertEqual(self.driver.current_url, self.own_base + ('laboratorio/' if path == 'laboratorio'
                                                                               else path))

    def test_offline_before_its_first_visit_the_laboratorio_is_a_notice(self):
        self.visit()
        self.worker_ready()
        self.go_offline()
        for path in ('laboratorio', 'laboratorio/', 'laboratorio/index.html'):
            with self.subTest(path):
                self.visit_laboratorio(path)
                # The folder without its slash is sent on to the folder, so
                # that the page's links resolve against it.
                self.assertEqual(self.driver.current_url, self.own_base + ('laboratorio/' if path == 'laboratorio'
                                                                           else path))
                self.assertEqual(self.script('return document.documentElement.lang'), 'es')
                self.assertEqual(self.element('h1').text, 'Laboratorio')
                self.assertIn('El Laboratorio aún no está guardado en este equipo. Ábralo una vez con conexión '
                              'para tenerlo también sin red.', self.element('main').text)
                policy = self.script('return document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\').content')
                self.assertIn("default-src 'none'", policy)
                # Its style is the site's own, from the cache.
                self.assertEqual(self.script('return getComputedStyle(document.querySelector("main")).fontSize'), '14px')
                self.driver.save_screenshot(os.path.join(OUT, 'laboratorio-sin-red.png'))
                self.driver.find_element(By.LINK_TEXT, 'Volver al visor').click()
                self.wait(lambda: self.script('return !!(window.Module && Module.hc && Module.hc.frames > 0)'),
                          'the viewer, offline')
                self.assertEqual(self.driver.current_url.split('#')[0], self.own_base)
        self.assertEqual([key for key in self.cache_keys() if key.startswith('laboratorio')], [])

    def test_a_file_of_another_release_fails_the_install(self):
        """The server holds a program other than the one this release's
        worker names: the install fails and keeps nothing, the page works
        online as the server has it, and a later visit that finds every file
        as the worker knows it installs the worker."""
        served = os.path.join(self.folder, 'hypercube.js')
        with open(served, 'rb') as f:
            original = f.read()
        with open(served, 'ab') as f:
            f.write(b'\n// another release\n')
        self.visit()
        self.wait_install_over('/hypercube.js')
        self.assertEqual(self.registration(), None)
        self.assertEqual(self.cache_names(), [])
        self.assertFalse(self.script('return !!navigator.serviceWorker.controller'))
        with open(served, 'wb') as f:
            f.write(original)
        self.visit()
        self.assertEqual(self.worker_ready(), self.own_base + 'sw.js')
        self.assertEqual(self.cache_keys(), self.site_addresses(laboratorio=False))

    def test_a_file_of_another_release_keeps_nothing_of_the_laboratorio(self):
        """The server holds a picture other than the one this release's worker
        names: the page shows what the server has, and nothing of the
        Laboratorio is kept until a visit finds every file as the worker
        knows it."""
        self.visit()
        self.worker_ready()
        served = os.path.join(self.folder, 'laboratorio', 'trs.gif')
        with open(served, 'rb') as f:
            original = f.read()
        shutil.copyfile(os.path.join(self.folder, 'laboratorio', 'giro-xy.gif'), served)
        self.served.clear()
        self.visit_laboratorio()
        self.assertLaboratorioWhole()
        # The page's own request for the picture, the worker's answer refused.
        self.wait(lambda: self.served_count('/laboratorio/trs.gif') == 2, 'the page\'s own trs.gif')
        self.assertEqual([key for key in self.cache_keys() if key.startswith('laboratorio')], [])
        self.go_offline()
        self.visit_laboratorio()
        self.assertIn('aún no está guardado', self.element('main').text)
        # With the picture the worker knows, the next visit keeps the page.
        self.go_online()
        with open(served, 'wb') as f:
            f.write(original)
        self.visit_laboratorio()
        self.wait_laboratorio_kept()
        self.go_offline()
        self.visit_laboratorio()
        self.assertLaboratorioWhole()


class UpdateTest(ServiceWorkerCase):
    def test_a_new_version_replaces_the_old_cache_whole(self):
        self.visit()
        self.worker_ready()
        old_names = self.cache_names()
        self.assertEqual(len(old_names), 1)
        self.visit_laboratorio()
        self.wait_laboratorio_kept()
        # The next release: another version, another page, program and
        # Laboratorio page (whose digests its worker names).
        version = self.publish_next_release(['index.html', 'hypercube.js', 'laboratorio/index.html'])
        # A later visit finds the new worker (the browser looks on each visit,
        # a few seconds apart at most), which installs and waits.
        deadline = time.monotonic() + 40
        while self.waiting() != 'installed':
            self.assertLess(time.monotonic(), deadline, 'no new worker installed')
            self.visit()
            time.sleep(2)
        # Meanwhile the open page of the old release, its program and any file
        # it asks for still come from the old cache, together, and so does the
        # Laboratorio page.
        self.assertEqual(self.fetched(), [False, False])
        self.visit()
        self.assertEqual(self.fetched(), [False, False])
        self.visit_laboratorio()
        self.assertFalse(self.laboratorio_is_next())
        self.assertLaboratorioWhole()
        # Once no page of the old release is open, the new one takes over.
        self.driver.get('about:blank')
        deadline = time.monotonic() + 20
        while True:
            self.visit()
            if self.fetched() == [True, True] or time.monotonic() > deadline:
                break
            self.driver.get('about:blank')
            time.sleep(0.5)
        self.assertEqual(self.fetched(), [True, True])
        self.assertEqual(self.cache_names(), ['hipercubo-%s.1-00000000000000ff' % version])
        # The new release's Laboratorio is kept on its first visit.
        self.visit_laboratorio()
        self.assertTrue(self.laboratorio_is_next())
        self.wait_laboratorio_kept()
        # Offline, the new release comes whole from its cache.
        self.go_offline()
        self.visit()
        self.assertEqual(self.fetched(), [True, True])
        self.assertFrame(['paint'], 'the new release offline')
        self.visit_laboratorio()
        self.assertTrue(self.laboratorio_is_next())
        self.assertLaboratorioWhole()

    def test_a_new_release_finding_files_of_another_keeps_the_old_one(self):
        """The server switches releases while the next release's worker
        installs: the page it fetches is not the one the worker names. The
        install fails, the old release stays whole, online and offline, and
        its cache is the only one."""
        self.visit()
        self.worker_ready()
        old_names = self.cache_names()
        self.visit_laboratorio()
        self.wait_laboratorio_kept()
        self.visit()
        self.served.clear()
        self.publish_next_release(['index.html'], named=[])
        self.script('navigator.serviceWorker.getRegistration().then(r => r.update());')
        self.wait_install_over('/index.html')
        self.assertEqual(self.registration(), {'installing': False, 'waiting': None, 'active': 'activated'})
        self.assertEqual(self.cache_names(), old_names)
        rows = [  # name, how the network is, the release the page then has
            ('online', lambda: None),
            ('offline', self.go_offline),
        ]
        for name, network in rows:
            with self.subTest(name):
                network()
                self.visit()
                self.assertEqual(self.fetched(), [False, False])
                self.assertFrame(['paint'], 'the old release, ' + name)
                self.visit_laboratorio()
                self.assertFalse(self.laboratorio_is_next())
                self.assertLaboratorioWhole()

    def publish_next_release(self, changed, named=None):
        """The next release on the server: sw.js of another version and cache
        name, naming the digest of each file of NAMED (default CHANGED) as
        the server holds it, and a marker added to each file of CHANGED.
        Returns this release's version."""
        path = os.path.join(self.folder, 'sw.js')
        with open(path) as f:
            worker = f.read()
        version = re.search(r"const VERSION = '([^']*)'", worker).group(1)
        worker = worker.replace("const VERSION = '%s'" % version, "const VERSION = '%s.1'" % version)
        worker = re.sub(r"(const CACHE = 'hipercubo-' \+ VERSION \+ '-)[0-9a-f]+'", r"\g<1>00000000000000ff'", worker)
        for name in changed:
            with open(os.path.join(self.folder, name), 'a') as f:
                f.write('\n// next release\n' if name.endswith('.js') else '<!-- next release -->\n')
        worker = self.name_digests(worker, changed if named is None else named)
        with open(path, 'w') as f:
            f.write(worker)
        # Later than the first release by more than the second that an HTTP
        # date tells apart, so that no revalidation answers "not modified".
        later = time.time() + 60
        for name in ['sw.js'] + list(changed):
            os.utime(os.path.join(self.folder, name), (later, later))
        return version

    def laboratorio_is_next(self):
        return self.script('return new XMLSerializer().serializeToString(document).includes("next release")')

    def waiting(self):
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'navigator.serviceWorker.getRegistration().then(r => done(r && r.waiting ? r.waiting.state : null));')

    def fetched(self):
        """Whether the page and the program the page got are the next release's."""
        self.driver.set_script_timeout(20)
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'Promise.all(["./", "hypercube.js"].map(u => fetch(u).then(r => r.text())))'
            '.then(t => done([t[0].includes("next release"), t[1].includes("next release")]));')


@unittest.skipUnless(SHIPPED_SITE, 'SHIPPED_SITE is not set')
class ShippedSiteTest(BrowserCase):
    """The site as shipped (built without HYPERCUBE_TEST_HOOK): no script of
    the page reaches the program, a Content-Security-Policy allows only the
    site's own files, and it is installable."""
    site = SHIPPED_SITE

    def open(self, path=''):
        self.driver.get(self.base + path)
        self.wait(lambda: self.script('return !!document.querySelector(".frame")'), 'the first frame')
        time.sleep(0.2)

    def test_no_way_in_for_other_scripts(self):
        found = self.script("""
            const seen = [];
            for (const name of Object.getOwnPropertyNames(window)) {
              let value;
              try { value = window[name]; } catch (e) { continue; }
              if (value && (typeof value === 'object' || typeof value === 'function')) {
                try {
                  if ('_hc_post' in value || 'hc' in value || 'postMessage' in value && value.hc) seen.push(name);
                } catch (e) {}
              }
              if (/^(Module|_hc_|hc)/.test(name)) seen.push(name);
            }
            return seen;""")
        self.assertEqual(found, [])
        self.assertEqual(self.script('return typeof Module'), 'undefined')
        # Real input still works it.
        parts = bar_parts(self, 1003)
        before = int(self.bar(1003).get_attribute('aria-valuenow'))
        self.press(parts['x'], parts['down'])
        self.wait(lambda: int(self.bar(1003).get_attribute('aria-valuenow')) == before + 4, 'the press')

    def test_content_security_policy_and_referrer_policy(self):
        policy = self.script('return document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\').content')
        directives = dict((d.split()[0], d.split()[1:]) for d in policy.split(';') if d.strip())
        self.assertEqual(directives['default-src'], ["'self'"])
        self.assertEqual(sorted(directives['script-src']), sorted(["'self'", "'wasm-unsafe-eval'"]))
        self.assertEqual(directives['object-src'], ["'none'"])
        self.assertEqual(self.script('return document.querySelector(\'meta[name="referrer"]\').content'), 'no-referrer')
        # A file of another host is refused by the page itself.
        violation = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            document.addEventListener('securitypolicyviolation', e => done(e.effectiveDirective), {once: true});
            const image = new Image();
            image.src = 'http://127.0.0.2:9/elsewhere.png';""")
        self.assertEqual(violation, 'img-src')
        # The refusal's own console report and the refused request.
        self.driver.get_log('browser')
        self.driver.get_log('performance')

    def test_installable_with_its_icons(self):
        manifest = self.driver.execute_cdp_cmd('Page.getAppManifest', {})
        self.assertEqual(manifest.get('errors'), [])
        import json
        data = json.loads(manifest['data'])
        self.assertEqual(data['name'], 'Hipercubo tetradimensional')
        self.assertEqual(data['lang'], 'es')
        self.assertEqual(data['display'], 'standalone')
        self.assertEqual(sorted(i['sizes'] for i in data['icons']), ['192x192', '512x512'])
        sizes = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const files = ['icono-192.png', 'icono-512.png', document.querySelector('link[rel="icon"]').getAttribute('href')];
            Promise.all(files.map(f => new Promise(ok => { const i = new Image(); i.onload = () => ok([f, i.naturalWidth, i.naturalHeight]); i.onerror = () => ok([f, 0, 0]); i.src = f; }))).then(done);""")
        self.assertEqual(sizes, [['icono-192.png', 192, 192], ['icono-512.png', 512, 512], ['icono-32.png', 32, 32]])
        errors = self.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})
        self.assertEqual(errors.get('installabilityErrors'), [])

if __name__ == '__main__':
    unittest.main(verbosity=2)
