# -*- coding: utf-8 -*-
"""The plan file the settings module writes, cell by cell and line by line.

Whether pellar-ctl reads each cell back as the value it was given shows in
the plays against simulated units; what shows only here is the spreadsheet
guard, which pellar-ctl takes off again, and the lines a refused plan's
problems are named by.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import unittest

from ansible_collections.pellar.units.plugins.module_utils import plan

MAC_1 = '02-00-7F-00-00-02'
MAC_2 = '02-00-7F-00-00-03'


class CellTest(unittest.TestCase):
    CELLS = (
        ('plain', 'cam-1', 'cam-1'),
        ('formula', '=1+2', "'=1+2"),
        ('plus', '+1', "'+1"),
        ('at', '@home', "'@home"),
        ('minus after blanks', ' -lead', "' -lead"),
        ('separator and quotes', 'a,b "c"', '"a,b ""c"""'),
        ('formula with a separator', '=a,b', '"\'=a,b"'),
        ('apostrophe before no formula', "'x @y", "'x @y"),
        ('apostrophe before a formula', "'=x", "''=x"),
        ('apostrophes and blanks before a formula', "'' +x", "''' +x"),
        ('no-break space before a formula', '\u00a0-x', "'\u00a0-x"),
        ('soft hyphen before a formula', '\u00ad=x', "'\u00ad=x"),
        ('no-break space before no formula', '\u00a0x-', '\u00a0x-'),
        ('line break', 'a\nb', '"a\nb"'),
        ('Latin-1', 'caf\u00e9', 'caf\u00e9'),
    )

    def test_cells(self):
        for name, value, cell in self.CELLS:
            with self.subTest(name):
                self.assertEqual(plan.csv_cell(plan.cell_value('hostname', value)), cell)

    def test_flags(self):
        self.assertEqual(plan.cell_value('dhcp', True), 'on')
        self.assertEqual(plan.cell_value('ntp', False), 'off')

    def test_an_empty_value_is_refused(self):
        # The plan reader takes an empty cell for "keep the unit's value".
        with self.assertRaises(ValueError):
            plan.cell_value('hostname', '')


class PlanTextTest(unittest.TestCase):
    def test_header_names_the_settings_given_in_pellar_ctl_order(self):
        text, row_lines = plan.plan_text([{'mac': MAC_1, 'ntp': True, 'hostname': None},
                                          {'mac': MAC_2, 'ip': '127.0.0.9', 'hostname': 'cam-2'}])
        self.assertEqual(text, 'mac,ntp,hostname,ip\n{0},on,,\n{1},,cam-2,127.0.0.9\n'.format(MAC_1, MAC_2))
        self.assertEqual(row_lines, [2, 3])

    def test_rows_begin_on_the_lines_the_reader_counts(self):
        for name, line_break in (('LF', '\n'), ('CR LF', '\r\n'), ('lone CR', '\r')):
            with self.subTest(name):
                text, row_lines = plan.plan_text([{'mac': MAC_1, 'hostname': 'a' + line_break + 'b'},
                                                  {'mac': MAC_2, 'hostname': 'c'}])
                self.assertEqual(row_lines, [2, 4])
                self.assertEqual(plan.unit_of_line(row_lines, 1), None)
                self.assertEqual(plan.unit_of_line(row_lines, 3), 0)
                self.assertEqual(plan.unit_of_line(row_lines, 4), 1)

    def test_a_value_no_cell_carries_names_its_unit(self):
        with self.assertRaises(plan.PlanValueError) as caught:
            plan.plan_text([{'mac': MAC_1, 'hostname': 'a'}, {'mac': MAC_2, 'hostname': ''}])
        self.assertEqual((caught.exception.unit, caught.exception.setting), (1, 'hostname'))


if __name__ == '__main__':
    unittest.main()
