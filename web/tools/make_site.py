#!/usr/bin/env python3
"""Makes the browser site from the build's output.

  make_site.py BUILD ICONS SITE

BUILD holds kickback.js, kickback.wasm and kickback.data; ICONS the PNGs that kickback-icons
drew; the page (index.html) and the offline worker (sw.js) come from the web folder beside this
script. Each of the game's three files gets its content's hash in its name, so a
cached copy can never be taken for another version's. index.html learns the names and sizes (for
its progress bar); sw.js, the offline copy, learns the version and the whole set. Every file
but the icons (PNG, compressed already) gets precompressed copies beside it, name.gz (gzip -9)
and name.br (brotli at its best), for a host that serves them (scripts/serve-web, and the host
settings in docs/porting.md). Prints each file's size, raw, gzipped and in brotli.
"""
import gzip
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

ICONS = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png']


def manifest():
    return {
        'name': 'Kickback',
        'short_name': 'Kickback',
        'description': 'Fire the gun, ride the kick, and see how far it flies.',
        'id': './',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'landscape',
        'theme_color': '#1b2433',
        'background_color': '#1b2433',
        'icons': [
            {'src': 'icon-192.png', 'sizes': '192x192', 'type': 'image/png', 'purpose': 'any'},
            {'src': 'icon-512.png', 'sizes': '512x512', 'type': 'image/png', 'purpose': 'any'},
            {'src': 'icon-maskable-512.png', 'sizes': '512x512', 'type': 'image/png',
             'purpose': 'maskable'},
        ],
    }


def main(build, icons, site):
    build, icons, site = pathlib.Path(build), pathlib.Path(icons), pathlib.Path(site)
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    names, sizes, whole = {}, {}, hashlib.sha256()
    for kind in ('js', 'wasm', 'data'):
        body = (build / f'kickback.{kind}').read_bytes()
        digest = hashlib.sha256(body).hexdigest()[:12]
        whole.update(digest.encode())
        name = f'kickback.{digest}.{kind}'
        (site / name).write_bytes(body)
        names[kind] = name
        sizes[name] = len(body)
    for icon in ICONS:
        body = (icons / icon).read_bytes()
        whole.update(hashlib.sha256(body).digest())
        (site / icon).write_bytes(body)
    files = {'version': whole.hexdigest()[:12], **names,
             'bytes': {names['wasm']: sizes[names['wasm']], names['data']: sizes[names['data']]}}
    web = pathlib.Path(__file__).resolve().parent.parent
    template = (web / 'index.html').read_text(encoding='utf-8')

    def page_with(names):
        page, n = re.subn(r'/\*FILES\*/.*?/\*END\*/', lambda m: json.dumps(names), template,
                          flags=re.S)
        if n != 1:
            sys.exit('make_site: index.html has no /*FILES*/ ... /*END*/ block')
        return page

    (site / 'manifest.webmanifest').write_text(json.dumps(manifest(), indent=2) + '\n')
    # The worker's version covers the page, the manifest and the worker itself too: a change to
    # any of them is an update. The page learns it too ("site"), to tell a worker of another
    # version from its own; it is hashed without it.
    worker = (web / 'sw.js').read_text(encoding='utf-8')
    version = hashlib.sha256(whole.hexdigest().encode() + page_with(files).encode() +
                             worker.encode() +
                             (site / 'manifest.webmanifest').read_bytes()).hexdigest()[:12]
    (site / 'index.html').write_text(page_with({**files, 'site': version}), encoding='utf-8')
    cached = ['./', 'manifest.webmanifest', names['js'], names['wasm'], names['data'], *ICONS]
    worker = worker.replace("'__VERSION__'", json.dumps(version)).replace('__FILES__', json.dumps(cached))
    (site / 'sw.js').write_text(worker, encoding='utf-8')
    raw = packed = brotli = 0
    for f in sorted(site.iterdir()):
        body = f.read_bytes()
        z, br = compress(f) if f.suffix != '.png' else (len(body), len(body))
        raw, packed, brotli = raw + len(body), packed + z, brotli + br
        print(f'  {f.name:34} {len(body):>9} bytes  {z:>8} gzip  {br:>8} brotli')
    print(f'  {"in all":34} {raw:>9} bytes  {packed:>8} gzip  {brotli:>8} brotli; version {version}')


def compress(f):
    """Writes f.gz and f.br beside f, with f's time (a host serves a copy only while it is as new
    as its file); returns their sizes."""
    gz = f.with_name(f.name + '.gz')
    # mtime 0 and no name inside: the same input makes the same bytes.
    with open(gz, 'wb') as out, gzip.GzipFile(filename='', mode='wb', fileobj=out,
                                              compresslevel=9, mtime=0) as z:
        z.write(f.read_bytes())
    br = f.with_name(f.name + '.br')
    subprocess.run(['brotli', '--best', '--force', '--no-copy-stat', '-o', str(br), str(f)],
                   check=True)
    stat = f.stat()
    for copy in (gz, br):
        os.chmod(copy, stat.st_mode & 0o777)
        os.utime(copy, ns=(stat.st_atime_ns, stat.st_mtime_ns))
    return gz.stat().st_size, br.stat().st_size


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
