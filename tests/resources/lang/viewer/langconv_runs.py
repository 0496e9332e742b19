"""Runs the language converter several times in one interpreter, as its command line would.

Usage: langconv_runs.py CONVERTER [ARGS...] [-- ARGS...]...
Each group of arguments is one run; for each the script prints one line:
"<exit code> <what the run wrote to stderr, line ends as spaces>".
"""

import contextlib
import importlib.util
import io
import sys


def main(argv):
    spec = importlib.util.spec_from_file_location('langconv', argv[0])
    converter = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(converter)
    runs = [[]]
    for arg in argv[1:]:
        if arg == '--':
            runs.append([])
        else:
            runs[-1].append(arg)
    for args in runs:
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            try:
                code = converter.main(args)
            except SystemExit as end:
                code = end.code if isinstance(end.code, int) else 2
        print(code, errors.getvalue().replace('\r', ' ').replace('\n', ' '), flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
