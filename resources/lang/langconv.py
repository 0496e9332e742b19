#!/usr/bin/env python3
"""Turn a readable UTF-8 language source into the compiled-in resource form.

The programs read their language texts as UTF-16LE with a byte-order mark.
Every line is a section header, a blank line or  KEY = "value" ; values are
always double-quoted and cannot hold a double quote themselves (the INI reader
ends a quoted value at the next quote).

Usage: langconv.py [--eol crlf|lf] SOURCE.ini OUTPUT
"""

import argparse
import os
import re
import sys
import tempfile

SECTION_RE = re.compile(r'^\[([A-Za-z0-9_]+)\]$')
KEY_RE = re.compile(r'^([A-Za-z0-9_]+) = "([^"]*)"$')


class SourceError(Exception):
    pass


def parse_lines(text, source):
    """Check every line and return them with trailing blanks removed."""
    lines = []
    section = None
    seen = set()
    sections = set()
    for number, raw in enumerate(text.split('\n'), start=1):
        line = raw.rstrip(' \t\r')
        where = f'{source}:{number}'
        if not line:
            lines.append('')
            continue
        if '\t' in line or line != line.lstrip():
            raise SourceError(f'{where}: leading blanks or tabs')
        if '\x00' in line:
            raise SourceError(f'{where}: NUL character')
        match = SECTION_RE.match(line)
        if match:
            section = match.group(1).lower()
            if section in sections:
                raise SourceError(f'{where}: section [{match.group(1)}] repeated')
            sections.add(section)
            lines.append(line)
            continue
        match = KEY_RE.match(line)
        if not match:
            raise SourceError(f'{where}: expected [section] or KEY = "value": {line!r}')
        if section is None:
            raise SourceError(f'{where}: key before the first section')
        key = (section, match.group(1).upper())
        if key in seen:
            raise SourceError(f'{where}: key {match.group(1)} repeated in [{section}]')
        seen.add(key)
        lines.append(line)
    while lines and not lines[-1]:
        lines.pop()
    if not seen:
        raise SourceError(f'{source}: no keys')
    return lines


def convert(source, output, eol):
    with open(source, 'rb') as handle:
        data = handle.read()
    if data.startswith(b'\xef\xbb\xbf'):
        data = data[3:]
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError as error:
        raise SourceError(f'{source}: not UTF-8 ({error})') from error
    lines = parse_lines(text, source)
    body = (eol.join(lines) + eol).encode('utf-16-le')

    # Write next to the target and rename, so a failed run leaves no half file.
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix='.langconv-')
    try:
        with os.fdopen(handle, 'wb') as out:
            out.write(b'\xff\xfe')
            out.write(body)
        os.replace(temporary, output)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--eol', choices=('crlf', 'lf'), default='crlf')
    parser.add_argument('source')
    parser.add_argument('output')
    args = parser.parse_args(argv)
    try:
        convert(args.source, args.output, '\r\n' if args.eol == 'crlf' else '\n')
    except (OSError, SourceError) as error:
        print(f'langconv: {error}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
