#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: unit_info
short_description: Read the settings of every unit on a site's LAN
version_added: 0.1.0
description:
  - Runs C(pellar-ctl inventory --json) on the managed host, a machine on the
    LAN of the site's units (the site machine), which sends one discovery through every
    interface that can broadcast, then reads every unit that answered at once.
  - Returns the units keyed by MAC address, the one name a unit keeps when its
    address changes.
  - It only reads, so it never reports C(changed). It runs in check mode as
    well, as its discovery and queries change nothing on a unit.
  - With C(compare), each unit is marked against a baseline, an earlier
    inventory file on the site machine, for audits that alert on what
    changed since the last visit.
  - Only one program can listen on UDP port 33333 on the site machine. While
    the desktop program or another pellar-ctl holds it, the task fails with
    pellar-ctl's reason.
options:
  wait:
    description:
      - How long discovery answers are collected, in seconds (fractions
        allowed, 0 to 86400), as C(pellar-ctl inventory --wait).
      - pellar-ctl waits 1 second when it is not given.
    type: float
  compare:
    description:
      - A baseline on the site machine, passed as C(pellar-ctl inventory
        --compare), what C(pellar-ctl inventory --csv) or the units window's
        "Export CSV..." wrote at an earlier visit.
      - Every unit of now and of the baseline is then marked C(new),
        C(missing), C(moved), C(changed) or C(unchanged); C(marks) groups
        them, C(differs) tells whether anything differs.
      - Needs a pellar-ctl whose inventory takes C(--compare).
    type: path
  path:
    description:
      - The pellar-ctl to run on the site machine, a path or a name looked up
        in its PATH.
    type: path
    default: pellar-ctl
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.actiongroups
attributes:
  action_group:
    support: full
    membership:
      - pellar.units.all
  check_mode:
    support: full
    details: Runs as it does otherwise; it only reads.
  diff_mode:
    support: none
  platform:
    platforms: posix
requirements:
  - pellar-ctl on the site machine, on the units' LAN
notes:
  - pellar-ctl's own texts (its reasons, the units' flags) are passed on as it
    prints them. See pellar-ctl(1) for the meaning of each key of a unit.
seealso:
  - module: pellar.units.settings
author:
  - pellar-udp project (@kelvra)
'''

EXAMPLES = r'''
- name: Read the site's units
  pellar.units.unit_info:
    wait: 2
  register: site

- name: Show each unit's host name and address
  ansible.builtin.debug:
    msg: "{{ item.key }} {{ item.value.hostname }} at {{ item.value.address }}"
  loop: "{{ site.units | dict2items }}"

- name: Compare with the inventory of the last visit
  pellar.units.unit_info:
    compare: /var/lib/pellar/baseline.csv
  register: audit

- name: Alert when something changed since then
  ansible.builtin.fail:
    msg: "changed since the last visit: {{ audit.marks | to_json }}"
  when: audit.differs
'''

RETURN = r'''
units:
  description:
    - Every unit that answered, keyed by its MAC address (as
      C(AB-CD-EF-01-02-03)); each is the unit's object of C(pellar-ctl
      inventory --json), unchanged.
    - A flag (C(dhcp), C(ntp)) is an object with C(on) and the C(raw) byte
      the unit sent; an item without answer is null; C(status) is C(ok) or
      pellar-ctl's flags (C(conflict(N)), C(foreign-subnet),
      C(incomplete:ITEMS)).
    - With C(compare), the units of the baseline that did not answer are here
      too, with their marks.
  returned: success
  type: dict
  sample:
    02-00-7F-00-00-02:
      mac: 02-00-7F-00-00-02
      address: 127.0.0.2
      interface: lo
      name: UNIT-1
      dhcp: {"on": false, "raw": 0}
      ntp: {"on": true, "raw": 1}
      hostname: unit1
      ip: 127.0.0.2
      netmask: 255.0.0.0
      gateway: 127.0.0.1
      ntp_server: 127.0.0.1
      status: ok
      flags: []
      discovery_answers: 1
      unanswered: []
unkeyed:
  description: The units whose MAC did not answer, in the order of their addresses; they have no key.
  returned: success
  type: list
  elements: dict
  sample: []
count:
  description: How many units pellar-ctl listed, keyed or not.
  returned: success
  type: int
  sample: 5
incomplete:
  description: The MACs (or, without one, the addresses) of the units read incompletely.
  returned: success
  type: list
  elements: str
  sample: []
marks:
  description: With C(compare), the MACs of the units under each mark.
  returned: when compare is given
  type: dict
  sample:
    new: [02-00-7F-00-00-77]
    missing: [02-00-7F-00-00-06]
    moved: [02-00-7F-00-00-04]
    changed: [02-00-7F-00-00-03]
    unchanged: [02-00-7F-00-00-02, 02-00-7F-00-00-05]
differs:
  description: With C(compare), whether any unit is new, missing, moved or changed.
  returned: when compare is given
  type: bool
  sample: true
comparison:
  description: With C(compare), pellar-ctl's whole JSON document of the comparison.
  returned: when compare is given and pellar-ctl prints one document beside its rows
  type: dict
exit_code:
  description: pellar-ctl's exit status (3 when a unit was read incompletely or none answered; with C(compare), 4 when anything differs).
  returned: always
  type: int
  sample: 0
'''

from ansible.module_utils.basic import AnsibleModule

from ansible_collections.pellar.units.plugins.module_utils import pellar_ctl

UNCHANGED_MARK = 'unchanged'


def rows_of(document):
    if isinstance(document, list):
        return document, None
    if isinstance(document, dict):
        for key in ('units', 'rows'):
            if isinstance(document.get(key), list):
                return document[key], document
    return None, None


def marks_of(row):
    marks = row.get('marks')
    if isinstance(marks, list):
        return [str(mark) for mark in marks]
    mark = row.get('mark')
    return [str(mark)] if mark else []


def read_units(module):
    argv = pellar_ctl.base_arguments(module, 'inventory')
    compare = module.params['compare']
    if compare is not None:
        argv += ['--compare', compare]
    run = pellar_ctl.run(argv)
    pellar_ctl.fail_unless_started(run, 'pellar-ctl inventory')
    accepted = (pellar_ctl.EXIT_DONE, pellar_ctl.EXIT_NO_ANSWER)
    if compare is not None:
        accepted += (pellar_ctl.EXIT_DIFFERS,)
    rows, document = rows_of(run.json())
    if run.rc not in accepted or rows is None:
        raise pellar_ctl.PellarCtlError('pellar-ctl inventory failed: {0}'.format(run.reason()),
                                        exit_code=run.rc)

    result = dict(changed=False, units={}, unkeyed=[], count=len(rows), incomplete=[], exit_code=run.rc)
    for row in rows:
        if row.get('mac'):
            result['units'][row['mac']] = row
        else:
            result['unkeyed'].append(row)
        if 'incomplete' in (row.get('flags') or []):
            result['incomplete'].append(row.get('mac') or row.get('address'))
    if compare is not None:
        marks = {}
        for row in rows:
            for mark in marks_of(row):
                marks.setdefault(mark, []).append(row.get('mac') or row.get('address'))
        result['marks'] = marks
        result['differs'] = run.rc == pellar_ctl.EXIT_DIFFERS or any(
            mark != UNCHANGED_MARK for mark in marks)
        if document is not None:
            result['comparison'] = document

    if not rows:
        module.warn('no unit answered the discovery: {0}'.format(run.reason()))
    elif result['incomplete']:
        module.warn('{0} of {1} units were read incompletely: {2}'.format(
            len(result['incomplete']), len(rows), pellar_ctl.shown(', '.join(result['incomplete']))))
    return result


def main():
    argument_spec = dict(pellar_ctl.COMMON_ARGUMENT_SPEC)
    argument_spec['compare'] = dict(type='path')
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    try:
        result = read_units(module)
    except pellar_ctl.PellarCtlError as error:
        module.fail_json(msg=error.message, changed=False, **error.result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
