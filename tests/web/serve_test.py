"""The local preview server (scripts/serve.py, what `./run web` starts), run
as a user runs it: it binds the port first and then prints the address it
really serves; it refuses a bad PORT and a port in use with one line and exit
status 1, and `./run web` refuses a bad PORT before it builds anything; it
lists no folder; it closes a connection that stays idle.

Usage: serve_test.py SITE_DIR [unittest args]"""
import os
import re
import socket
import subprocess
import sys
import time
import unittest
import urllib.error
import urllib.request

SITE = os.path.abspath(sys.argv[1])
del sys.argv[1]
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
SERVE = os.path.join(ROOT, 'scripts', 'serve.py')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """serve.py running on the site, its first line read."""

    def __init__(self, port, *extra):
        env = dict(os.environ, PORT=str(port))
        self.process = subprocess.Popen([sys.executable, SERVE, SITE] + list(extra), env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.line = self.process.stdout.readline()

    def stop(self):
        self.process.terminate()
        self.process.communicate(timeout=10)


class ServeTest(unittest.TestCase):
    def refuse(self, command, env):
        result = subprocess.run(command, env=dict(os.environ, **env), capture_output=True, text=True, timeout=120,
                                cwd=ROOT)
        return result.returncode, result.stdout, result.stderr

    def test_bad_ports_are_refused(self):
        rows = [  # name, PORT
            ('negative', '-1'), ('zero', '0'), ('past 65535', '83618'), ('not a number', 'abc'),
            ('a fraction', '80.5'), ('a space inside', '80 80'), ('far too long', '000000008080'),
        ]
        for name, value in rows:
            for program, command in (('serve.py', [sys.executable, SERVE, SITE]), ('./run web', ['./run', 'web'])):
                with self.subTest(name, program=program):
                    status, out, err = self.refuse(command, {'PORT': value})
                    self.assertEqual(status, 1)
                    self.assertEqual(out, '')
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 1, err)
                    self.assertIn('PORT', lines[0])
                    self.assertIn('"%s"' % value, lines[0])
                    self.assertNotIn('Traceback', err)

    def test_port_in_use_is_refused(self):
        with socket.socket() as taken:
            taken.bind(('127.0.0.1', 0))
            taken.listen()
            port = taken.getsockname()[1]
            status, out, err = self.refuse([sys.executable, SERVE, SITE], {'PORT': str(port)})
        self.assertEqual(status, 1)
        self.assertEqual(out, '')
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertIn('port %d is in use' % port, err)
        self.assertIn('PORT=', err)
        self.assertNotIn('Traceback', err)

    def test_prints_the_address_it_serves(self):
        port = free_port()
        server = Server(port)
        try:
            match = re.search(r'http://127\.0\.0\.1:(\d+)/', server.line)
            self.assertTrue(match, server.line)
            self.assertEqual(int(match.group(1)), port)
            with urllib.request.urlopen(match.group(0), timeout=10) as response:
                self.assertEqual(response.status, 200)
                self.assertIn(b'Hipercubo tetradimensional', response.read())
            types = {'hypercube.wasm': 'application/wasm', 'manifest.webmanifest': 'application/manifest+json',
                     'hypercube.js': 'text/javascript'}
            for name, kind in types.items():
                with self.subTest(name), urllib.request.urlopen(match.group(0) + name, timeout=10) as response:
                    self.assertEqual(response.headers.get_content_type(), kind)
        finally:
            server.stop()

    def test_no_folder_listing(self):
        server = Server(free_port())
        try:
            base = re.search(r'http://\S+/', server.line).group(0)
            for folder in ('fonts/', 'laboratorio/../fonts/'):
                with self.subTest(folder):
                    with self.assertRaises(urllib.error.HTTPError) as refused:
                        urllib.request.urlopen(base + folder, timeout=10)
                    self.assertEqual(refused.exception.code, 404)
                    self.assertNotIn(b'LiberationSans', refused.exception.read())
            # A folder with an index.html gives its page.
            with urllib.request.urlopen(base + 'laboratorio/', timeout=10) as response:
                self.assertEqual(response.status, 200)
        finally:
            server.stop()

    def test_idle_connections_are_closed(self):
        server = Server(free_port(), '--timeout', '1')
        try:
            port = int(re.search(r':(\d+)/', server.line).group(1))
            # Half a request, then nothing: the server hangs up after its timeout.
            idle = socket.create_connection(('127.0.0.1', port), timeout=10)
            idle.sendall(b'GET / HTTP/1.1\r\nHost: x\r\n')
            began = time.monotonic()
            self.assertEqual(idle.recv(4096), b'')
            self.assertLess(time.monotonic() - began, 8)
            idle.close()
            # It still serves once the idle connection is gone.
            with urllib.request.urlopen('http://127.0.0.1:%d/' % port, timeout=10) as response:
                self.assertEqual(response.status, 200)
        finally:
            server.stop()


if __name__ == '__main__':
    unittest.main(verbosity=2)
