#!/usr/bin/env python3
"""A local preview server for the site (what `./run web` starts): serves one
folder on 127.0.0.1 only, files only (no directory listings), and closes a
connection that sends nothing for a while.

Usage: serve.py FOLDER [--port N] [--timeout SECONDS]
The port is PORT from the environment when --port is not given (default 8080).
It binds the port first, then prints the address it serves on; a bad port or
one in use is one line on standard error and exit status 1."""
import argparse
import errno
import functools
import http.server
import os
import sys

PROGRAM = './run web'


def fail(message):
    print('%s: %s' % (PROGRAM, message), file=sys.stderr)
    sys.exit(1)


def parse_port(text):
    """The port a PORT setting names, or None: a whole number from 1 to 65535."""
    if not text or not text.isascii() or not text.isdigit() or len(text) > 5:
        return None
    port = int(text)
    return port if 1 <= port <= 65535 else None


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Files of the folder, with the types the site needs; a folder's address
    gives its index.html or nothing."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{
        '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.js': 'text/javascript',
    })

    def list_directory(self, path):
        self.send_error(404, 'No such file')
        return None

    def end_headers(self):
        # The browser asks again each time, so a rebuilt site is seen at once;
        # the site's service worker keeps what it needs offline.
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        self.send_header('Referrer-Policy', 'no-referrer')
        super().end_headers()

    def log_message(self, format, *args):
        if not getattr(self.server, 'quiet', False):
            super().log_message(format, *args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True


def make_server(folder, port, timeout=10.0, quiet=False):
    """The server of `folder` on 127.0.0.1:port (0: any free port); a
    connection idle for `timeout` seconds is closed."""
    handler = functools.partial(type('Handler', (SiteHandler,), {'timeout': timeout}), directory=folder)
    server = SiteServer(('127.0.0.1', port), handler)
    server.quiet = quiet
    return server


def main():
    parser = argparse.ArgumentParser(description='Serves the site on 127.0.0.1.')
    parser.add_argument('folder')
    parser.add_argument('--port')
    parser.add_argument('--timeout', type=float, default=10.0)
    args = parser.parse_args()
    text = args.port if args.port is not None else os.environ.get('PORT', '8080')
    port = parse_port(text)
    if port is None:
        fail('PORT must be a whole number from 1 to 65535, not "%s"' % text)
    if not os.path.isfile(os.path.join(args.folder, 'index.html')):
        fail('%s holds no site (no index.html)' % args.folder)
    try:
        server = make_server(args.folder, port, args.timeout)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            fail('port %d is in use; choose another with PORT, for example: PORT=%d ./run web'
                 % (port, 8081 if port == 8080 else 8080))
        if error.errno == errno.EACCES:
            fail('port %d needs privileges; choose one from 1024 up with PORT, for example: PORT=8080 ./run web'
                 % port)
        fail('cannot serve on port %d: %s' % (port, error.strerror))
    address = 'http://127.0.0.1:%d/' % server.server_address[1]
    print('The viewer is at %s (the Laboratorio page at %slaboratorio/); Ctrl+C stops the server.'
          % (address, address), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == '__main__':
    main()
