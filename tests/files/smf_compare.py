"""Independent check of MIDI file conversions with mido.

Usage: smf_compare.py [--notes] ORIGINAL EXPORTED [ORIGINAL EXPORTED ...]

Each EXPORTED file must be ORIGINAL after import into the sequencer (120
ticks per quarter note, times to the nearest tick, halves up; note lengths
of 0 become 1; tempos to whole quarter notes per minute within 8-250; meter
changes at the next measure start) and export. Compared: every note (channel,
key, start, length, velocity), controller, pitch bend, program change,
aftertouch, system exclusive message, the tempo map, the meter map and the
first key signature. Prints one line per pair, "OK name ..." or
"FAIL name: ...", and exits 1 if any pair failed.

With --notes only the notes are compared, as a listener on MIDI Out hears
them: the note-ons (channel, key, start, velocity) and the note-offs (channel,
key, end) each as a whole. Which note-off ends which of two overlapping notes
of the same key is not carried by MIDI, so lengths are not paired there.
"""
import sys
from collections import defaultdict, deque

import mido

TONICS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def song_tick(t, division):
    return (t * 240 + division) // (2 * division)


def key_tonic(name):
    minor = name.endswith('m')
    base = name[:-1] if minor else name
    k = TONICS[base[0]] + (1 if base.endswith('#') else -1 if base.endswith('b') else 0)
    return k % 12


def collect(path):
    mf = mido.MidiFile(path)
    div = mf.ticks_per_beat
    got = defaultdict(list)
    conductor = []  # (tick, order, kind, value)
    order = 0
    for track in mf.tracks:
        t = 0
        sounding = defaultdict(deque)
        for msg in track:
            t += msg.time
            tick = song_tick(t, div)
            order += 1
            kind = msg.type
            if kind == 'note_on' and msg.velocity > 0:
                sounding[(msg.channel, msg.note)].append((tick, msg.velocity))
            elif kind in ('note_on', 'note_off'):
                q = sounding[(msg.channel, msg.note)]
                if q:
                    start, vel = q.popleft()
                    got['notes'].append((msg.channel, msg.note, start, tick - start, vel))
            elif kind == 'control_change':
                got['controllers'].append((tick, msg.channel, msg.control, msg.value))
            elif kind == 'pitchwheel':
                got['bends'].append((tick, msg.channel, msg.pitch))
            elif kind == 'program_change':
                got['programs'].append((tick, msg.channel, msg.program))
            elif kind == 'aftertouch':
                got['aftertouch'].append((tick, msg.channel, msg.value))
            elif kind == 'polytouch':
                got['aftertouch'].append((tick, msg.channel, msg.note, msg.value))
            elif kind == 'sysex':
                got['sysex'].append((tick, tuple(msg.data)))
            elif kind in ('set_tempo', 'time_signature', 'key_signature'):
                conductor.append((tick, order, kind, msg))
        end = song_tick(t, div)
        for (ch, key), q in sounding.items():
            for start, vel in q:
                got['notes'].append((ch, key, start, end - start, vel))
    got['notes'] = [(c, k, s, max(1, min(n, 65535)), v) for c, k, s, n, v in got['notes']]
    for v in got.values():
        v.sort()
    conductor.sort(key=lambda c: (c[0], c[1]))

    tempos = [(0, 120)]
    for tick, _, kind, msg in conductor:
        if kind != 'set_tempo' or msg.tempo == 0:
            continue
        bpm = min(250, max(8, int(60000000 / msg.tempo + 0.5)))
        if tempos[-1][0] == tick:
            tempos[-1] = (tick, bpm)
        else:
            tempos.append((tick, bpm))
        if len(tempos) > 1 and tempos[-1][1] == tempos[-2][1]:
            tempos.pop()
    got['tempos'] = tempos

    meters = [[1, 0, 4, 4]]  # measure, start tick, numerator, denominator
    for tick, _, kind, msg in conductor:
        if kind != 'time_signature' or not 1 <= msg.numerator <= 99 or msg.denominator > 32:
            continue
        measure, start, num, den = meters[-1]
        length = num * 480 // den
        if tick <= start:
            at = measure
        else:
            at = measure + (tick - start + length - 1) // length
        entry = [at, start + (at - measure) * length, msg.numerator, msg.denominator]
        if at == measure:
            meters[-1] = entry
        elif (entry[2], entry[3]) != (num, den):
            meters.append(entry)
        if len(meters) > 1 and meters[-1][2:] == meters[-2][2:]:
            meters.pop()
    got['meters'] = [(m, n, d) for m, _, n, d in meters]

    keys = [key_tonic(msg.key) for _, _, kind, msg in conductor if kind == 'key_signature']
    got['key'] = keys[:1] or [0]
    return got


def compare(original, exported, notes_only=False):
    want = collect(original)
    have = collect(exported)
    problems = []
    if notes_only:
        for got in (want, have):
            notes = got['notes']
            got.clear()
            got['notes'] = sorted((c, k, s, v) for c, k, s, n, v in notes)
            got['note_offs'] = sorted((c, k, s + n) for c, k, s, n, v in notes)
    kinds = ['notes', 'note_offs'] if notes_only else sorted(set(want) | set(have))
    for what in kinds:
        a, b = want.get(what, []), have.get(what, [])
        if a != b:
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            problems.append('%s differ (%d vs %d), first at %d: %s vs %s' % (
                what, len(a), len(b), first, a[first] if first < len(a) else None,
                b[first] if first < len(b) else None))
    counts = ' '.join('%s=%d' % (k, len(want[k])) for k in sorted(want))
    return problems, counts


def main(argv):
    notes_only = len(argv) > 1 and argv[1] == '--notes'
    if notes_only:
        argv = argv[:1] + argv[2:]
    if len(argv) < 3 or len(argv) % 2 == 0:
        print(__doc__)
        return 2
    failed = 0
    for original, exported in zip(argv[1::2], argv[2::2]):
        problems, counts = compare(original, exported, notes_only)
        name = original.rsplit('/', 1)[-1]
        if problems:
            failed += 1
            print('FAIL %s: %s' % (name, '; '.join(problems)))
        else:
            print('OK %s %s' % (name, counts))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
