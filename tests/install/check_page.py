#!/usr/bin/env python3
"""Checks that a copy of the Laboratorio page stands on its own where it is:
every picture, style sheet, font and link that stays on this machine names a
file inside ROOT (a folder counts when it holds an index.html), every link
within the page names an id of the page, every web link starts with one of
the allowed addresses, the PNG and GIF pictures are 400 x 400 (the GIFs
animated, in at most four colours), and the SVG figures name nothing outside
themselves. Prints the weight of the page and of each file it loads, and fails
when they weigh more than --max-bytes in all (1 MB unless told).

Usage: check_page.py PAGE --root ROOT [--web PREFIX]... [--max-bytes N]
"""
import argparse
import html.parser
import os
import re
import struct
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree

problems = []


def problem(text):
    problems.append(text)


class PageParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.references = []  # (tag, attribute, value)
        self.ids = set()
        self.stylesheets = []
        self.inline_styles = []
        self.in_style = False

    def handle_endtag(self, tag):
        if tag == 'style':
            self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.inline_styles.append(data)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if 'id' in attrs:
            self.ids.add(attrs['id'])
        if 'style' in attrs:
            problem(f'<{tag}> has a style attribute, which the page\'s Content-Security-Policy refuses')
        if tag == 'style':
            problem('the page has an inline <style>, which its Content-Security-Policy refuses')
            self.in_style = True
        if tag == 'script':
            problem('the page has a <script>')
        for name in ('src', 'href'):
            if name in attrs:
                self.references.append((tag, name, attrs[name]))
        if tag == 'link' and 'stylesheet' in (attrs.get('rel') or '').split():
            self.stylesheets.append(attrs.get('href', ''))


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', data[16:24])


def gif_facts(data):
    """(width, height, frames, colours) of a GIF, or None if it does not parse;
    colours is the size of its largest colour table, global or local."""
    if data[:6] not in (b'GIF87a', b'GIF89a') or len(data) < 13:
        return None
    width, height, flags = struct.unpack('<HHB', data[6:11])
    colours = 2 << (flags & 7) if flags & 0x80 else 0
    at = 13 + (3 * colours if flags & 0x80 else 0)
    frames = 0

    def skip_blocks(at):
        while True:
            if at >= len(data):
                raise ValueError
            size = data[at]
            at += 1
            if size == 0:
                return at
            at += size
    try:
        while True:
            if at >= len(data):
                return None
            kind = data[at]
            if kind == 0x3B:
                return width, height, frames, colours
            if kind == 0x21:
                at = skip_blocks(at + 2)
            elif kind == 0x2C:
                frames += 1
                local = data[at + 9]
                at += 10
                if local & 0x80:
                    colours = max(colours, 2 << (local & 7))
                    at += 3 * (2 << (local & 7))
                at = skip_blocks(at + 1)
            else:
                return None
    except (ValueError, IndexError):
        return None


def check_svg(path, shown):
    try:
        tree = ElementTree.parse(path)
    except ElementTree.ParseError as error:
        problem(f'{shown} is not well-formed SVG: {error}')
        return
    root = tree.getroot()
    if root.tag != '{http://www.w3.org/2000/svg}svg':
        problem(f'{shown} is not an SVG image')
    for element in root.iter():
        for name, value in element.attrib.items():
            if name.endswith('href') and not value.startswith('#'):
                problem(f'{shown} names {value}')
        if element.tag.endswith('}style') and ('@import' in (element.text or '') or 'url(' in (element.text or '')):
            problem(f'{shown} loads a style or a font from outside')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('page')
    parser.add_argument('--root', required=True)
    parser.add_argument('--web', action='append', default=[])
    parser.add_argument('--max-bytes', type=int, default=1000000)
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    page = os.path.realpath(args.page)
    folder = os.path.dirname(page)
    if not os.path.isfile(page):
        print(f'FAIL: no page {args.page}')
        return 1
    with open(page, encoding='utf-8') as stream:
        text = stream.read()
    page_parser = PageParser()
    page_parser.feed(text)
    loaded = {page}

    def local_target(base, value, what):
        """The file a local reference names, or None (after saying why)."""
        url = urllib.parse.urlsplit(value)
        if url.scheme or url.netloc:
            problem(f'{what} {value} is an absolute address that does not resolve offline')
            return None
        path = os.path.realpath(os.path.join(base, urllib.parse.unquote(url.path)))
        if path != root and not path.startswith(root + os.sep):
            problem(f'{what} {value} leaves {args.root}')
            return None
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            problem(f'{what} {value} names {os.path.relpath(path, root)}, which is missing')
            return None
        return path

    for tag, name, value in page_parser.references:
        what = f'<{tag} {name}>'
        if value.startswith('data:'):
            continue
        if value.startswith('#'):
            if urllib.parse.unquote(value[1:]) not in page_parser.ids:
                problem(f'{what} {value} names no id of the page')
            continue
        if re.match(r'^https?://', value):
            if tag != 'a' or not any(value.startswith(prefix) for prefix in args.web):
                problem(f'{what} {value} points off this machine')
            continue
        target = local_target(folder, value, what)
        if target is None:
            continue
        if tag in ('img', 'link'):
            loaded.add(target)
        shown = os.path.relpath(target, root)
        if tag == 'img':
            with open(target, 'rb') as stream:
                data = stream.read()
            if target.endswith('.png'):
                if png_size(data) != (400, 400):
                    problem(f'{shown} is not a 400 x 400 PNG')
            elif target.endswith('.gif'):
                facts = gif_facts(data)
                if facts is None:
                    problem(f'{shown} is not a whole GIF')
                elif facts[:2] != (400, 400) or facts[2] < 2 or not 0 < facts[3] <= 4:
                    problem(f'{shown} is {facts[0]} x {facts[1]} with {facts[2]} frames and {facts[3]} colours, '
                            'not a 400 x 400 animation in at most four colours')
            elif target.endswith('.svg'):
                check_svg(target, shown)
            else:
                problem(f'{shown} is a picture of no known kind')
    sheets = [(folder, 'the inline style', text) for text in page_parser.inline_styles]
    for href in page_parser.stylesheets:
        sheet = local_target(folder, href, 'the style sheet') if not href.startswith('data:') else None
        if sheet is not None:
            with open(sheet, encoding='utf-8') as stream:
                sheets.append((os.path.dirname(sheet), href, stream.read()))
    for base, name, css in sheets:
        css = re.sub(r'/\*.*?\*/', '', css, flags=re.S)
        if '@import' in css:
            problem(f'{name} imports another style sheet')
        for value in re.findall(r'url\(\s*["\']?([^"\')]+)["\']?\s*\)', css):
            if value.startswith('data:'):
                continue
            target = local_target(base, value, f'{name}: url()')
            if target is not None:
                loaded.add(target)

    own = 0
    shared = 0
    print(f'The page {os.path.relpath(page, root)} and what it loads:')
    for path in sorted(loaded):
        size = os.path.getsize(path)
        if os.path.dirname(path) == folder:
            own += size
            where = ''
        else:
            shared += size
            where = ' (outside the page\'s folder)'
        print(f'  {size:9d}  {os.path.relpath(path, root)}{where}')
    print(f'  {own:9d}  in all, in the page\'s folder' + (f'; {own + shared} with the rest' if shared else ''))
    if own + shared > args.max_bytes:
        problem(f'the page weighs {own + shared} bytes with what it loads, more than {args.max_bytes}')
    for text in problems:
        print(f'FAIL: {text}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
