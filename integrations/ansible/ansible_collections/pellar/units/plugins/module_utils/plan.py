# -*- coding: utf-8 -*-
"""A plan for pellar-ctl apply, written from the settings module's units.

The format is pellar-ctl(1)'s PLAN FILE: CSV, a header naming mac and the
setting columns, one row a unit. Every cell is written so that the plan
reader gives back exactly the value the task holds: quoted when it holds a
separator, a quote or a line break, and guarded as pellar-ctl's own CSV
guards a cell that starts like a formula (an apostrophe in front, which the
plan reader takes off again), so that the file stays safe to open in a
spreadsheet too.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import re
import unicodedata

from ansible_collections.pellar.units.plugins.module_utils.pellar_ctl import SETTING_OPTIONS

FORMULA_GUARD = "'"
# What a spreadsheet runs as a formula when a cell starts with it, after
# blanks and invisible characters.
FORMULA_STARTS = '=+-@\t\r'
INVISIBLE_CATEGORIES = ('Cf', 'Zl', 'Zp', 'Zs')
FIRST_INVISIBLE = 0xA0
LINE_BREAK = re.compile('\r\n|\r|\n')


class PlanValueError(Exception):
    """A unit's value that no plan cell can carry."""

    def __init__(self, unit, setting, message):
        super(PlanValueError, self).__init__(message)
        self.unit = unit
        self.setting = setting
        self.message = message


def _invisible(character):
    return ord(character) >= FIRST_INVISIBLE and unicodedata.category(character) in INVISIBLE_CATEGORIES


def _starts_like_formula(text):
    for character in text:
        if character == ' ' or _invisible(character):
            continue
        return character in FORMULA_STARTS
    return False


def _needs_guard(text):
    """Starts like a formula, or would once its apostrophes were taken as guards."""
    return _starts_like_formula(text.lstrip(FORMULA_GUARD))


def guarded(text):
    """The cell text that the plan reader's unguarding turns back into text.

    pellar-ctl's own CSV rule: a cell that starts like a formula, after any
    apostrophes in front, gets one more, and the plan reader takes exactly
    that one off again ("'=1" is written "''=1").
    """
    if _needs_guard(text):
        return FORMULA_GUARD + text
    return text


def csv_cell(text):
    cell = guarded(text)
    if any(character in cell for character in ',"\r\n'):
        return '"' + cell.replace('"', '""') + '"'
    return cell


def cell_value(setting, value):
    if isinstance(value, bool):
        return 'on' if value else 'off'
    if value == '':
        # An empty cell keeps the unit's value, so "" would silently mean
        # "leave it": say so instead.
        raise ValueError('an empty value cannot be given: a plan\'s empty cell keeps the unit\'s own '
                         '(leave {0} out to keep it)'.format(setting))
    return value


def columns_for(units):
    """mac, then each setting that some unit gives, in pellar-ctl's order."""
    return ['mac'] + [setting for setting in SETTING_OPTIONS
                      if any(unit.get(setting) is not None for unit in units)]


def plan_text(units):
    """The plan's text, and the line of the file each unit's row begins on.

    pellar-ctl names a refused plan's problems by line; a cell may hold a
    line break (inside quotes), so the lines are counted as written, the way
    the plan reader counts them (LF, CR LF or a lone CR).
    """
    columns = columns_for(units)
    lines = [','.join(columns)]
    row_lines = []
    line = 2
    for index, unit in enumerate(units):
        cells = []
        for column in columns:
            value = unit.get(column)
            if value is None:
                cells.append('')
                continue
            try:
                cells.append(csv_cell(cell_value(column, value)))
            except ValueError as error:
                raise PlanValueError(index, column, str(error))
        row = ','.join(cells)
        row_lines.append(line)
        line += 1 + len(LINE_BREAK.findall(row))
        lines.append(row)
    return '\n'.join(lines) + '\n', row_lines


def unit_of_line(row_lines, line):
    """The index of the unit whose row holds that line, or None (the header)."""
    found = None
    for index, first in enumerate(row_lines):
        if first <= line:
            found = index
        else:
            break
    return found
