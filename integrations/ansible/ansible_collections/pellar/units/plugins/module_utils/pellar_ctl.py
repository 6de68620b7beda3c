# -*- coding: utf-8 -*-
"""Running pellar-ctl on the site machine and reading what it prints.

The modules are faces over pellar-ctl's JSON: everything about units, plans
and the protocol stays in pellar-ctl. What is here only starts it with an
argument list (never a shell line), reads its output within bounds, and turns
its exit status and standard error into a reason a person can read.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import errno
import json
import os
import selectors
import subprocess
import unicodedata

# pellar-ctl's exit statuses (see pellar-ctl(1), EXIT STATUS).
EXIT_DONE = 0
EXIT_CANNOT_START = 1
EXIT_REFUSED = 2
EXIT_NO_ANSWER = 3
EXIT_DIFFERS = 4
EXIT_NOT_VERIFIED = 5

# Its JSON holds at most 65,536 units (its list's bound), or a plan's
# 100,000 rows, each well under a kilobyte even with every name escaped: a
# larger output is not pellar-ctl's, and reading it whole would only fill
# the site machine's memory. AnsibleModule.run_command reads without a bound,
# hence the reading here.
MAX_OUTPUT_BYTES = 192 * 1024 * 1024
MAX_ERROR_BYTES = 1024 * 1024
READ_BYTES = 65536

SETTING_OPTIONS = ('dhcp', 'ntp', 'hostname', 'ip', 'netmask', 'gateway', 'ntp_server')

COMMON_ARGUMENT_SPEC = dict(
    path=dict(type='path', default='pellar-ctl'),
    wait=dict(type='float'),
)


class PellarCtlError(Exception):
    """A run that gave no usable answer; the task fails with its text."""

    def __init__(self, message, **result):
        super(PellarCtlError, self).__init__(message)
        self.message = message
        self.result = result


class Run(object):
    def __init__(self, argv, rc, stdout, stderr):
        self.argv = argv
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr

    def reason(self):
        """Standard error as one text for people, or the exit status."""
        lines = self.stderr.decode('utf-8', 'replace').split('\n')
        text = '\n'.join(shown(line) for line in lines if line.strip())
        if text:
            return text
        return 'exit status {0}'.format(self.rc)

    def json(self):
        """The JSON document pellar-ctl printed, or None when there is none."""
        if not self.stdout.strip():
            return None
        try:
            return json.loads(self.stdout.decode('utf-8'))
        except (UnicodeDecodeError, ValueError):
            return None


def shown(text):
    """Text from outside (unit names, interface names) made safe to show.

    Control characters and the invisible ones (format characters, line and
    paragraph separators, blanks other than the space) are written as
    escapes, as pellar-ctl writes them for a terminal, so that no name can
    move a cursor, retitle a terminal, break a line or pass for another one.
    """
    out = []
    for character in text:
        category = unicodedata.category(character)
        if category in ('Cc', 'Cf', 'Zl', 'Zp', 'Cs') or (category == 'Zs' and character != ' '):
            code = ord(character)
            out.append('\\x{0:02x}'.format(code) if code <= 0xFF else '\\u{0:04x}'.format(code))
        else:
            out.append(character)
    return ''.join(out)


def seconds_argument(value):
    """Seconds as pellar-ctl reads them: decimal, never in exponent form."""
    text = '{0:.6f}'.format(value).rstrip('0').rstrip('.')
    return text or '0'


def find(module):
    """The pellar-ctl to run: the path option, or the name looked up in PATH."""
    path = module.params['path']
    if os.sep in path:
        if not os.access(path, os.X_OK):
            raise PellarCtlError('pellar-ctl is not an executable file at {0}'.format(shown(path)))
        return path
    found = module.get_bin_path(path)
    if not found:
        raise PellarCtlError('{0} was not found on the site machine (its PATH and the system folders); '
                             'install pellar-ctl there or give its path'.format(shown(path)))
    return found


def run(argv, stdin_bytes=None):
    """Runs pellar-ctl with argv (a list, never through a shell)."""
    try:
        process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, close_fds=True)
    except OSError as error:
        raise PellarCtlError('{0} could not be started: {1}'.format(shown(argv[0]), error.strerror))
    chunks = {process.stdout: [], process.stderr: []}
    sizes = {process.stdout: 0, process.stderr: 0}
    bounds = {process.stdout: MAX_OUTPUT_BYTES, process.stderr: MAX_ERROR_BYTES}
    pending = memoryview(stdin_bytes or b'')
    selector = selectors.DefaultSelector()
    try:
        selector.register(process.stdout, selectors.EVENT_READ)
        selector.register(process.stderr, selectors.EVENT_READ)
        if pending:
            os.set_blocking(process.stdin.fileno(), False)
            selector.register(process.stdin, selectors.EVENT_WRITE)
        else:
            process.stdin.close()
        while selector.get_map():
            for key, _events in selector.select():
                stream = key.fileobj
                if stream is process.stdin:
                    try:
                        written = os.write(stream.fileno(), pending[:READ_BYTES])
                    except OSError as error:
                        if error.errno == errno.EAGAIN:
                            continue
                        # pellar-ctl stopped reading (it refused the plan,
                        # say): what it printed tells why.
                        written = len(pending)
                    pending = pending[written:]
                    if not pending:
                        selector.unregister(stream)
                        stream.close()
                    continue
                data = os.read(stream.fileno(), READ_BYTES)
                if not data:
                    selector.unregister(stream)
                    continue
                sizes[stream] += len(data)
                if sizes[stream] > bounds[stream]:
                    process.kill()
                    process.wait()
                    raise PellarCtlError('{0} printed more than {1} bytes, more than pellar-ctl ever '
                                         'prints; it was stopped'.format(shown(argv[0]), bounds[stream]))
                chunks[stream].append(data)
    finally:
        selector.close()
        for stream in (process.stdin, process.stdout, process.stderr):
            if not stream.closed:
                stream.close()
    rc = process.wait()
    return Run(argv, rc, b''.join(chunks[process.stdout]), b''.join(chunks[process.stderr]))


def base_arguments(module, command):
    argv = [find(module), command, '--json']
    if module.params.get('wait') is not None:
        argv += ['--wait', seconds_argument(module.params['wait'])]
    return argv


def fail_unless_started(run_result, what):
    """A run that could not begin (port 33333 held, a bad argument)."""
    if run_result.rc == EXIT_CANNOT_START:
        raise PellarCtlError('{0} could not start: {1}'.format(what, run_result.reason()),
                             exit_code=run_result.rc)
