"""Screenshots of the site at phone and desktop sizes, to look at: the
viewer, the viewer with its Instructions box, and the page once the
program has ended (Esc, Esc), at each size (phones with
touch and their device scale), with where the dialog lies in the viewport.

Usage: screenshots.py SITE_DIR OUTPUT_DIR"""
import base64
import os
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import serve  # noqa: E402

SIZES = [(320, 568, 2, True), (390, 844, 3, True), (844, 390, 3, True), (1280, 1024, 1, False),
         (1920, 1080, 1, False)]


def main():
    site, out = sys.argv[1:3]
    os.makedirs(out, exist_ok=True)
    server = serve.make_server(site, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d/' % server.server_address[1]
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ['--headless', '--disable-gpu', '--no-first-run', '--window-size=1000,800',
                     '--user-data-dir=' + tempfile.mkdtemp(prefix='screenshots-profile-')] + \
            (['--no-sandbox'] if os.geteuid() == 0 else []):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    try:
        for width, height, scale, mobile in SIZES:
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': mobile})
            driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': mobile})
            driver.get(base)
            time.sleep(1)
            for shown in ('', '-instrucciones'):
                if shown:
                    [button for button in driver.find_elements(By.CSS_SELECTOR, 'button.push')
                     if button.text == 'Instrucciones'][0].click()
                    time.sleep(0.5)
                rects = driver.execute_script(
                    'return Array.from(document.querySelectorAll(".window")).map(w => {'
                    'const r = w.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom].map(Math.round); });')
                inside = all(0 <= r[0] and 0 <= r[1] and r[2] <= width and r[3] <= height for r in rects)
                name = '%dx%d%s.png' % (width, height, shown)
                shot = driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})
                with open(os.path.join(out, name), 'wb') as f:
                    f.write(base64.b64decode(shot['data']))
                print('%s: dialogs at %s, %s' % (name, rects, 'inside the viewport' if inside else 'NOT INSIDE'))
            # The page once the program has ended.
            driver.find_element(By.CSS_SELECTOR, 'body').send_keys('\ue00c\ue00c')
            time.sleep(0.5)
            shot = driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})
            with open(os.path.join(out, '%dx%d-terminado.png' % (width, height)), 'wb') as f:
                f.write(base64.b64decode(shot['data']))
    finally:
        driver.quit()
        server.shutdown()


if __name__ == '__main__':
    main()
