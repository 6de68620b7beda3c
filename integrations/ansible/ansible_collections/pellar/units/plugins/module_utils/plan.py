# -*- coding: utf-8 -*-
"""A plan file for pellar-ctl apply, written from the settings module's units.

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

from ansible_collections.pellar.units.plugins.module_utils.pellar_ctl import SETTING_OPTIONS

FORMULA_GUARD = "'"
FORMULA_STARTS = '=+-@'
LINE_BREAK = re.compile('\r\n|\r|\n')


class PlanValueError(Exception):
    """A unit's value that no plan cell can carry."""

    def __init__(self, unit, setting, message):
        super(PlanValueError, self).__init__(message)
        self.unit = unit
        self.setting = setting
        self.message = message


def _starts_like_formula(text):
    """The plan reader's test: the first character other than a space."""
    stripped = text.lstrip(' ')
    return bool(stripped) and stripped[0] in FORMULA_STARTS


def guarded(text):
    """The cell text that the plan reader's unguarding turns back into text.

    The reader takes one apostrophe off a cell that starts with it when the
    rest starts like a formula; so a value that starts like a formula gets
    one in front. A value that itself starts with an apostrophe before a
    formula's first character would lose it, and no cell gives it back.
    """
    if _starts_like_formula(text):
        return FORMULA_GUARD + text
    if text.startswith(FORMULA_GUARD) and _starts_like_formula(text[1:]):
        raise ValueError('a plan reads an apostrophe in front of =, +, - or @ as a spreadsheet\'s guard '
                         'and takes it off, so this value cannot be written in one')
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
