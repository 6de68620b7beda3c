#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: settings
short_description: Give the units of a site their network settings, by MAC
version_added: 0.1.0
description:
  - Gives each unit of C(units) the settings its entry asks, in one run of
    C(pellar-ctl apply) on the managed host, a machine on the LAN of the
    site's units (the site machine). The list becomes a plan (see
    pellar-ctl(1), PLAN FILE) that C(pellar-ctl apply -) reads on its
    standard input, so no file of it is left on the site machine.
  - One run for the whole list, because pellar-ctl orders the address moves
    of the site (a unit that holds an address moves before another takes it)
    and stops the site at the first unit that changed unasked; a task per unit
    would lose both.
  - Units are known by their MAC address only, never by their address, so a
    play that changes addresses keeps finding its units.
  - pellar-ctl first reads every unit; a unit that holds its entry's
    settings already is sent nothing. Each other unit is sent the seven
    setting messages, then read back by MAC.
  - C(changed) is true exactly when a unit was sent settings that it then
    holds (or may hold, after a read-back that differed or could not be made),
    or a unit changed unasked. The same list a second time reports ok, and nothing
    is sent.
  - Any entry that did not end applied or unchanged (refused, not found,
    moved, differs, collateral, not-sent, sent-not-verified) fails the task
    with pellar-ctl's reason for each unit and every unit's result in
    C(results); the failed result has C(changed=true) when some unit took
    settings, so that C(serial) and C(max_fail_percentage) count the site as
    failed while handlers still know what changed.
  - A run that cannot start, as when the desktop program or another
    pellar-ctl holds UDP port 33333 on the site machine, fails with that
    reason; nothing is sent then.
options:
  units:
    description:
      - The desired settings of the site's units, one entry a unit.
      - A setting left out keeps the unit's value.
    type: list
    elements: dict
    required: true
    suboptions:
      mac:
        description:
          - The unit's MAC address, six hexadecimal pairs joined by C(-) or
            C(:), in either case.
        type: str
        required: true
      hostname:
        description:
          - Its host name, at most 12 characters of Latin-1 without control
            characters. A plan cannot clear a host name, so it cannot be
            empty.
        type: str
      ip:
        description: Its IPv4 address, dotted, without leading zeros.
        type: str
      netmask:
        description: Its netmask, dotted, ones followed by zeros.
        type: str
      gateway:
        description: Its gateway, dotted.
        type: str
      ntp_server:
        description: Its NTP server, dotted.
        type: str
      dhcp:
        description:
          - Whether it takes its address by DHCP. A unit that turns DHCP on
            is not read back, as its new address is not known.
        type: bool
      ntp:
        description: Whether it sets its clock by NTP.
        type: bool
  wait:
    description:
      - How long discovery answers are collected before the units are read,
        in seconds (fractions allowed, 0 to 86400), as C(pellar-ctl apply
        --wait). pellar-ctl waits 1 second when it is not given.
    type: float
  settle:
    description:
      - How long a unit's read-back is asked again until it reads as sent, in
        seconds (fractions allowed, 0 to 86400), as C(pellar-ctl apply
        --settle); a real unit may take a while to take a new address.
        pellar-ctl waits 3 seconds when it is not given.
    type: float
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
    details:
      - Runs C(pellar-ctl apply --dry-run), which discovers and reads the units
        as ever and sends no setting message; C(changed) is what a real run
        would report, and an entry a real run would refuse or not find fails
        the task.
  diff_mode:
    support: full
    details:
      - Each unit that is or would be sent settings, keyed by MAC, with the
        settings it held before and those it was sent.
  platform:
    platforms: posix
requirements:
  - pellar-ctl on the site machine, on the units' LAN, one that reads a plan
    from standard input (C(apply -))
notes:
  - A unit is sent settings one unit after another, about 1.5 seconds each
    with its read-back, after one reading of the site; plan the task's
    timeout for the site's size.
  - pellar-ctl's own texts (its reasons, the changes) are passed on as it
    prints them. See pellar-ctl(1) for each result.
seealso:
  - module: pellar.units.unit_info
author:
  - pellar-udp project (@kelvra)
'''

EXAMPLES = r'''
- name: Name two cameras and move a third to its address
  pellar.units.settings:
    units:
      - mac: 02-00-0A-00-01-05
        hostname: cam-north
      - mac: 02-00-0A-00-01-06
        hostname: cam-south
      - mac: 02:00:0a:00:01:07
        ip: 10.0.1.27
        netmask: 255.255.255.0
        gateway: 10.0.1.254

- name: The site's units as its host variables describe them, with time to settle
  pellar.units.settings:
    units: "{{ pellar_units }}"
    wait: 2
    settle: 5
  register: rollout

- name: Say which units took settings
  ansible.builtin.debug:
    var: rollout.changed_units
'''

RETURN = r'''
results:
  description:
    - Each unit's result, in the order of C(units); each is pellar-ctl's row
      of C(pellar-ctl apply --json).
    - C(result) is one of C(unchanged), C(applied), C(would-apply) (check
      mode), C(not-found), C(refused), C(moved), C(not-sent), C(differs),
      C(collateral) and C(sent-not-verified); C(detail) is pellar-ctl's text
      beside it; C(changes) lists the settings that change, each with
      C(from) and C(to), sent or not.
    - C(address), C(interface) and C(name) are where the reading before the
      run found the unit (null when it was not found).
  returned: when pellar-ctl read the units
  type: list
  elements: dict
  sample:
    - line: 2
      mac: 02-00-7F-00-00-02
      address: 127.0.0.2
      interface: lo
      name: UNIT-1
      result: applied
      detail: read back at 127.0.0.2
      changes:
        - {setting: hostname, from: unit1, to: cam-north}
changed_units:
  description: The MACs of the units that took settings (in check mode, that would be sent settings), in the order they were sent.
  returned: when pellar-ctl read the units
  type: list
  elements: str
  sample: [02-00-7F-00-00-02]
failed_units:
  description: The MACs of the units that did not end applied or unchanged (in check mode, that a real run would not apply).
  returned: when pellar-ctl read the units
  type: list
  elements: str
  sample: []
order:
  description: The MACs pellar-ctl sent settings to (would send, in check mode), in their order.
  returned: when pellar-ctl read the units
  type: list
  elements: str
  sample: [02-00-7F-00-00-02]
collateral:
  description:
    - The units that changed unasked, most likely by another unit's
      settings, as pellar-ctl names them (C(mac), C(address), C(interface),
      C(change), C(cause)); the run stopped at the first.
  returned: when pellar-ctl read the units
  type: list
  elements: dict
  sample: []
problems:
  description:
    - When pellar-ctl refused the list before anything was sent, each
      problem with the index of its entry in C(units) (null for the list as
      a whole), its MAC, the line of the plan pellar-ctl names and its text.
  returned: when the list was refused
  type: list
  elements: dict
  sample:
    - {unit: 1, mac: 02-00-7F-00-00-03, line: 3, text: "hostname takes at most 12 characters, and \"a-very-long-name\" has 16"}
dry_run:
  description: Whether this was a check-mode run, in which nothing was sent.
  returned: when pellar-ctl read the units
  type: bool
  sample: false
exit_code:
  description: pellar-ctl's exit status (see pellar-ctl(1), EXIT STATUS).
  returned: when pellar-ctl ran
  type: int
  sample: 0
'''

from ansible.module_utils.basic import AnsibleModule

from ansible_collections.pellar.units.plugins.module_utils import pellar_ctl
from ansible_collections.pellar.units.plugins.module_utils import plan

# What each result means for the task (see pellar-ctl(1), apply): ended as
# asked, or a unit's settings changed on the LAN (the unit holds what it was
# sent, or may hold it, or took another's).
DONE_RESULTS = ('unchanged', 'applied')
DONE_RESULTS_DRY_RUN = ('unchanged', 'would-apply')
TOOK_SETTINGS = ('applied', 'differs', 'sent-not-verified', 'collateral')
TOOK_SETTINGS_DRY_RUN = ('would-apply',)

UNIT_OPTIONS = dict(
    mac=dict(type='str', required=True),
    hostname=dict(type='str'),
    ip=dict(type='str'),
    netmask=dict(type='str'),
    gateway=dict(type='str'),
    ntp_server=dict(type='str'),
    dhcp=dict(type='bool'),
    ntp=dict(type='bool'),
)


def unit_label(units, index):
    if index is None:
        return 'the list'
    return 'units[{0}] ({1})'.format(index, pellar_ctl.shown(units[index]['mac']))


def refused(units, row_lines, document, run):
    problems = []
    for problem in document.get('problems') or []:
        index = plan.unit_of_line(row_lines, problem.get('line') or 0)
        problems.append(dict(unit=index, mac=units[index]['mac'] if index is not None else None,
                             line=problem.get('line'), text=problem.get('text')))
    texts = ['{0}: {1}'.format(unit_label(units, problem['unit']), pellar_ctl.shown(problem['text'] or ''))
             for problem in problems]
    raise pellar_ctl.PellarCtlError(
        'pellar-ctl refused the units before sending anything: {0}'.format(
            '; '.join(texts) if texts else run.reason()),
        problems=problems, exit_code=run.rc)


def places_text(places):
    texts = []
    for place in places:
        beside = place.get('beside') or []
        texts.append('{0}{1}'.format(place.get('address'), ' beside ' + ', '.join(beside) if beside else ''))
    return ', '.join(texts)


def where_now(unit):
    """Where pellar-ctl heard a unit that changed unasked after the run, to recover it."""
    if unit.get('answers_at'):
        return '; it now answers at ' + places_text(unit['answers_at'])
    if unit.get('may_be_at'):
        return '; heard nowhere, it may be at ' + places_text(unit['may_be_at'])
    return ''


def unit_diff(rows):
    before, after = {}, {}
    for row in rows:
        changes = row.get('changes') or []
        if row.get('result') not in TOOK_SETTINGS + TOOK_SETTINGS_DRY_RUN or not changes:
            continue
        before[row['mac']] = dict((change['setting'], change['from']) for change in changes)
        after[row['mac']] = dict((change['setting'], change['to']) for change in changes)
    return dict(before=before, after=after)


def apply_units(module):
    units = module.params['units']
    if not units:
        return dict(changed=False, results=[], changed_units=[], failed_units=[], order=[],
                    collateral=[], dry_run=module.check_mode)
    try:
        text, row_lines = plan.plan_text(units)
    except plan.PlanValueError as error:
        raise pellar_ctl.PellarCtlError('{0}: {1}: {2}'.format(
            unit_label(units, error.unit), error.setting, error.message))

    argv = pellar_ctl.base_arguments(module, 'apply')
    if module.params['settle'] is not None:
        argv += ['--settle', pellar_ctl.seconds_argument(module.params['settle'])]
    if module.check_mode:
        argv.append('--dry-run')
    # The plan goes in on standard input: no file of it is ever left on the
    # site machine, nor seen there by another user.
    run = pellar_ctl.run(argv + ['-'], stdin_bytes=text.encode('utf-8'))

    pellar_ctl.fail_unless_started(run, 'pellar-ctl apply')
    document = run.json()
    if isinstance(document, dict) and document.get('refused'):
        refused(units, row_lines, document, run)
    rows = document.get('rows') if isinstance(document, dict) else None
    if not isinstance(rows, list) or len(rows) != len(units):
        # Settings may have left before pellar-ctl stopped (4 and 5 are
        # given only once they have): no report, but not "nothing changed".
        raise pellar_ctl.PellarCtlError(
            'pellar-ctl apply gave no report of its units: {0}'.format(run.reason()),
            changed=run.rc in (pellar_ctl.EXIT_DIFFERS, pellar_ctl.EXIT_NOT_VERIFIED), exit_code=run.rc)

    dry_run = module.check_mode
    done = DONE_RESULTS_DRY_RUN if dry_run else DONE_RESULTS
    took = TOOK_SETTINGS_DRY_RUN if dry_run else TOOK_SETTINGS
    collateral = document.get('collateral') or []
    result = dict(
        results=rows,
        changed_units=[row['mac'] for row in rows if row.get('result') in took],
        failed_units=[row['mac'] for row in rows if row.get('result') not in done],
        order=document.get('order') or [],
        collateral=collateral,
        dry_run=dry_run,
        exit_code=run.rc,
    )
    for unit in collateral:
        if unit.get('mac') not in result['changed_units']:
            result['changed_units'].append(unit.get('mac'))
    result['changed'] = bool(result['changed_units'])
    if module._diff:
        result['diff'] = unit_diff(rows)

    failures = ['{0}: {1}{2}'.format(unit_label(units, index), row.get('result'),
                                     ': ' + row['detail'] if row.get('detail') else '')
                for index, row in enumerate(rows) if row.get('result') not in done]
    planned = set(row['mac'] for row in rows)
    outside = ['{0} changed unasked: {1}, most likely by the settings of {2}{3}'.format(
        unit.get('mac') or unit.get('address'), unit.get('change'), unit.get('cause'), where_now(unit))
        for unit in collateral if unit.get('mac') not in planned]
    texts = []
    if failures:
        texts.append('{0} of {1} units {2}: {3}'.format(
            len(failures), len(units),
            'would not end applied or unchanged' if dry_run else 'did not end applied or unchanged',
            '; '.join(failures)))
    if outside:
        texts.append('units outside the list changed unasked, and pellar-ctl stopped there: {0}'.format(
            '; '.join(outside)))
    if texts:
        raise pellar_ctl.PellarCtlError(pellar_ctl.shown('; '.join(texts)), **result)
    if run.rc != pellar_ctl.EXIT_DONE:
        raise pellar_ctl.PellarCtlError('pellar-ctl apply ended with exit status {0}: {1}'.format(
            run.rc, run.reason()), **result)
    return result


def main():
    argument_spec = dict(pellar_ctl.COMMON_ARGUMENT_SPEC)
    argument_spec['units'] = dict(type='list', elements='dict', required=True, options=UNIT_OPTIONS)
    argument_spec['settle'] = dict(type='float')
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    try:
        result = apply_units(module)
    except pellar_ctl.PellarCtlError as error:
        error.result.setdefault('changed', False)
        module.fail_json(msg=error.message, **error.result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
