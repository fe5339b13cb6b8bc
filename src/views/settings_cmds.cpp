/*
 * Lets the user edit the settings through modal dialogs, one function for each. The current values
 * are copied into locals, the dialog edits those through pointers, and after DIALOG_OKAY they are
 * converted and written back, so leaving early needs no undo. Pointers are matched to dialog items
 * by position, which ties the order of each item table to the list passed to RunDialog. A stored
 * change is reported with MarkSettingsChanged, and one that alters how times or notes are shown
 * also redraws them.
 */
#include "views/settings_cmds.h"

#include <cstdint>

#include "midi/mpu.h"
#include "midi/settings.h"
#include "platform/timer.h"
#include "song/keysig.h"
#include "time/markers.h"
#include "time/meter.h"
#include "ui/dialog.h"
#include "views/cmd_loop.h"

namespace quav {
namespace {

// Check items work on int16_t values, so a flag goes in as 0 or 1 and is read back with "!= 0".
int16_t Flag(bool on) { return on ? 1 : 0; }

// After a change of what times and note names look like: the time window
// and the view at Now are drawn again.
void RedrawTimes() {
  RedrawMarkers();
  RefreshViewForNow();
}

// The first string is the title and the rest are the choices, each ended by a zero. The literal's
// own closing zero then gives an empty string that ends the list. The value edited is the index of
// the choice, counted from 0, and is stored as it is, so the order of the choices is part of the
// setting's meaning.
const DialogItem CLOCK_ITEMS[] = {
    OptionsItem(2, 8, "Clock Source\0Internal\0MIDI\0FSK\0"),
};
const Dialog CLOCK_DIALOG{"Clock", 12, 30, 1, CLOCK_ITEMS};

// Three check items and a number, in the order record, playback, accent, count-in that
// MetronomeCommand passes.
const DialogItem METRONOME_ITEMS[] = {
    CheckItem(2, 4, "Recording"),
    CheckItem(3, 4, "Playback"),
    CheckItem(5, 4, "Accent primary beats"),
    IntItem(8, 4, "Count-in:", 0, COUNT_IN_MAX),
};
const Dialog METRONOME_DIALOG{"Metronome", 15, 34, 4, METRONOME_ITEMS};

// "Use MIDI IN --> MIDI THRU", then the sixteen channels in two columns.
constexpr const char* RECORD_CHANNEL_LABELS[MIDI_CHANNELS] = {
    "A: Record channel 1",  "B: Record channel 2",  "C: Record channel 3",  "D: Record channel 4",
    "E: Record channel 5",  "F: Record channel 6",  "G: Record channel 7",  "H: Record channel 8",
    "I: Record channel 9",  "J: Record channel 10", "K: Record channel 11", "L: Record channel 12",
    "M: Record channel 13", "N: Record channel 14", "O: Record channel 15", "P: Record channel 16",
};
// Filled by a loop at compile time. Item 0 is the thru switch and item 1 + ch belongs to channel
// ch, the layout that v[] in MidiInCommand follows.
struct MidiInItems {
  DialogItem items[1 + MIDI_CHANNELS];
  constexpr MidiInItems() : items{} {
    items[0] = CheckItem(2, 3, "Use MIDI IN --> MIDI THRU");
    for (int ch = 0; ch < MIDI_CHANNELS; ++ch) {
      // Channels 0-7 take rows 4-11 at column 3, and 8-15 the same rows at column 30. Channel 10
      // lands on row 4 + 2 = 6 in the second column.
      items[1 + ch] = CheckItem(static_cast<uint8_t>(4 + ch % 8), static_cast<uint8_t>(ch < 8 ? 3 : 30),
                                RECORD_CHANNEL_LABELS[ch]);
    }
  }
};
constexpr MidiInItems MIDI_IN_ITEMS;
const Dialog MIDI_IN_DIALOG{"MIDI In/Thru", 17, 56, 1 + MIDI_CHANNELS, MIDI_IN_ITEMS.items};

// The delay is the one unsigned item here and needs a uint16_t behind its pointer. The check items
// around it take int16_t.
const DialogItem MIDI_OUT_ITEMS[] = {
    CheckItem(2, 4, "Send Song Position Pointers"),
    UnsignedItem(5, 4, "Locate delay amount:", 0, LOCATE_DELAY_MAX),
    CheckItem(8, 4, "MIDI Continues sent"),
    CheckItem(9, 4, "Zero continuous controllers"),
    CheckItem(10, 4, "Patch/controller search-back"),
};
const Dialog MIDI_OUT_DIALOG{"MIDI Out", 16, 44, 5, MIDI_OUT_ITEMS};

// Item i stands for bit i of the driver's filter byte. Moving a line in this table would change
// which messages a box lets through.
constexpr int FILTER_BITS = 7;
const DialogItem RECORD_FILTER_ITEMS[FILTER_BITS] = {
    CheckItem(2, 4, "A: Allow Note-offs"),
    CheckItem(3, 4, "B: Allow Note-ons"),
    CheckItem(4, 4, "C: Allow Key After-Touch"),
    CheckItem(5, 4, "D: Allow Controller changes"),
    CheckItem(6, 4, "E: Allow Patch changes"),
    CheckItem(7, 4, "F: Allow Channel After-Touch"),
    CheckItem(8, 4, "G: Allow Pitch-wheel changes"),
};
const Dialog RECORD_FILTER_DIALOG{"Record filter", 14, 40, FILTER_BITS, RECORD_FILTER_ITEMS};

// Channels 1-6 in the first column, 7-10 in the second, 11-16 in the third,
// one field every other row (each field's frame takes the rows around it).
constexpr const char* CHANNEL_LABELS[MIDI_CHANNELS] = {
    "A: Channel 1 ", "B: Channel 2 ", "C: Channel 3 ", "D: Channel 4 ", "E: Channel 5 ", "F: Channel 6 ",
    "G: Channel 7 ", "H: Channel 8 ", "I: Channel 9 ", "J: Channel 10", "K: Channel 11", "L: Channel 12",
    "M: Channel 13", "N: Channel 14", "O: Channel 15", "P: Channel 16",
};
// Uses the same numbering as the MIDI In table: item 0 is the switch and item 1 + ch is channel
// ch.
struct ChannelTableItems {
  DialogItem items[1 + MIDI_CHANNELS];
  constexpr ChannelTableItems() : items{} {
    items[0] = CheckItem(2, 1, "Use translation table");
    for (int ch = 0; ch < MIDI_CHANNELS; ++ch) {
      const int column = ch < 6 ? 0 : ch < 10 ? 1 : 2;
      // The first channel of the column, subtracted so that each column starts again at row 4.
      // Channel 8 is in the second column, whose first is 6, so its row is 4 + 2 * 2 = 8.
      const int first = column == 0 ? 0 : column == 1 ? 6 : 10;
      constexpr uint8_t COLS[3] = {1, 25, 50};
      items[1 + ch] =
          IntItem(static_cast<uint8_t>(4 + 2 * (ch - first)), COLS[column], CHANNEL_LABELS[ch], 1, MIDI_CHANNELS);
    }
  }
};
constexpr ChannelTableItems CHANNEL_TABLE_ITEMS;
const Dialog CHANNEL_TABLE_DIALOG{"Channel to Track Translation Table", 21, 74, 1 + MIDI_CHANNELS,
                                  CHANNEL_TABLE_ITEMS.items};

// The choices run up in semitones from C, so the index is the tonic's pitch class: C is 0, Eb is 3
// and B is 11.
const DialogItem KEY_ITEMS[] = {
    OptionsItem(2, 10, "Tonic  \0C\0Db\0D\0Eb\0E\0F\0Gb\0G\0Ab\0A\0Bb\0B\0"),
};
const Dialog KEY_DIALOG{"Key Signature", 21, 30, 1, KEY_ITEMS};

// The denominators are the powers of two in rising order, so the index of a choice is its base-2
// logarithm, the form in which the meter calls take it. 8 is choice 3.
const DialogItem METER_ITEMS[] = {
    IntItem(2, 3, "Numerator (BPM):", 1, METER_NUMERATOR_MAX),
    OptionsItem(5, 10, "Denominator\0A: 1\0B: 2\0C: 4\0D: 8\0E: 16\0F: 32\0"),
};
const Dialog METER_DIALOG{"Meter", 18, 36, 2, METER_ITEMS};

// The index of the chosen line is the format number given to SetTimeFormat, so lines must keep
// their places.
const DialogItem TIME_FORMAT_ITEMS[] = {
    OptionsItem(2, 3,
                "Format\0"
                "A: Musical Time..........Measures:Beats:Ticks)\0"
                "B: SMPTE 24 Frames/Sec...Hours:Minutes:Seconds:Frames)\0"
                "C: SMPTE 25 Frames/Sec...Hours:Minutes:Seconds:Frames)\0"
                "D: SMPTE 29 Frames/Sec...Hours:Minutes:Seconds:Frames)\0"
                "E: SMPTE 30 Frames/Sec...Hours:Minutes:Seconds:Frames)\0"),
};
const Dialog TIME_FORMAT_DIALOG{"Time Format", 14, 67, 1, TIME_FORMAT_ITEMS};

}  // namespace

// The new source goes through SetClockSource and is not written to the field directly, unlike the
// plain flags of the metronome dialog.
void ClockCommand() {
  int16_t source = realtime.clock_source;
  if (RunDialog(CLOCK_DIALOG, {&source}) != DIALOG_OKAY) return;
  SetClockSource(static_cast<uint8_t>(source));
  MarkSettingsChanged();
}

// The four values are written straight into the realtime settings, with no setter in between.
void MetronomeCommand() {
  RealtimeSettings& r = realtime;
  int16_t record = Flag(r.metronome_record), play = Flag(r.metronome_play), accent = Flag(r.accent_primary);
  int16_t count_in = r.count_in;
  if (RunDialog(METRONOME_DIALOG, {&record, &play, &accent, &count_in}) != DIALOG_OKAY) return;
  r.metronome_record = record != 0;
  r.metronome_play = play != 0;
  r.accent_primary = accent != 0;
  r.count_in = static_cast<uint8_t>(count_in);
  MarkSettingsChanged();
}

// Spreads the channel mask over sixteen check boxes and gathers it again, so that the thru switch
// and the mask reach SetMidiIn in one call.
void MidiInCommand() {
  int16_t v[1 + MIDI_CHANNELS];
  v[0] = Flag(realtime.midi_thru);
  for (int ch = 0; ch < MIDI_CHANNELS; ++ch) v[1 + ch] = Flag(realtime.accept_mask >> ch & 1);
  // The seventeen pointers are written out by hand, so a change of MIDI_CHANNELS would need this
  // list changed too.
  if (RunDialog(MIDI_IN_DIALOG, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                 &v[11], &v[12], &v[13], &v[14], &v[15], &v[16]}) != DIALOG_OKAY)
    return;
  uint16_t mask = 0;
  // Box ch sets bit ch: with just channels 1 and 10 checked the mask is 0x0201. No box checked
  // gives 0, which accepts no channel.
  for (int ch = 0; ch < MIDI_CHANNELS; ++ch) mask = static_cast<uint16_t>(mask | (v[1 + ch] ? 1u << ch : 0u));
  SetMidiIn(v[0] != 0, mask);
  MarkSettingsChanged();
}

void MidiOutCommand() {
  RealtimeSettings& r = realtime;
  int16_t position = Flag(r.send_song_position), continues = Flag(r.send_continues);
  int16_t zero = Flag(r.zero_controllers), search = Flag(r.search_back);
  // Unsigned, as its dialog item requires, and stored without conversion because both sides are
  // uint16_t.
  uint16_t delay = r.locate_delay;
  if (RunDialog(MIDI_OUT_DIALOG, {&position, &delay, &continues, &zero, &search}) != DIALOG_OKAY) return;
  r.send_song_position = position != 0;
  r.locate_delay = delay;
  r.send_continues = continues != 0;
  r.zero_controllers = zero != 0;
  r.search_back = search != 0;
  MarkSettingsChanged();
}

// The filter is read from and written to the interface driver, not the realtime settings.
void RecordFilterCommand() {
  const uint8_t filter = MpuGetRecordFilter();
  int16_t v[FILTER_BITS];
  for (int bit = 0; bit < FILTER_BITS; ++bit) v[bit] = Flag(filter >> bit & 1);
  if (RunDialog(RECORD_FILTER_DIALOG, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]}) != DIALOG_OKAY) return;
  // Built up from zero, so the result holds bits 0 to 6 as checked: the boxes for note-offs and
  // note-ons alone give 0x03.
  uint8_t bits = 0;
  for (int bit = 0; bit < FILTER_BITS; ++bit) bits = static_cast<uint8_t>(bits | (v[bit] ? 1u << bit : 0u));
  MpuSetRecordFilter(bits);
  MarkSettingsChanged();
}

void ChannelTableCommand() {
  RealtimeSettings& r = realtime;
  int16_t v[1 + MIDI_CHANNELS];
  v[0] = Flag(r.channel_table_on);
  // The table holds values from 0 and the dialog shows them from 1, so a stored 0 appears as 1.
  // The dialog's lower limit of 1 keeps the subtraction below from wrapping around in a uint8_t.
  for (int ch = 0; ch < MIDI_CHANNELS; ++ch) v[1 + ch] = static_cast<int16_t>(r.channel_table[ch] + 1);
  if (RunDialog(CHANNEL_TABLE_DIALOG, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                       &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16]}) != DIALOG_OKAY)
    return;
  r.channel_table_on = v[0] != 0;
  // The entries are stored even with the table switched off, so they are there when it is switched
  // on again.
  for (int ch = 0; ch < MIDI_CHANNELS; ++ch) r.channel_table[ch] = static_cast<uint8_t>(v[1 + ch] - 1);
  MarkSettingsChanged();
}

void KeySignatureCommand() {
  int16_t tonic = key_signature;
  if (RunDialog(KEY_DIALOG, {&tonic}) != DIALOG_OKAY) return;
  SetKeySignature(tonic);
  MarkSettingsChanged();
  // The markers are not redrawn here, as they are after a change of meter or time format.
  RefreshViewForNow();
}

// Edits the meter in force at Now, and Now is also where the new one is set.
void MeterCommand() {
  int16_t numerator = static_cast<int16_t>(NumeratorAt(now));
  int16_t denominator = static_cast<int16_t>(DenominatorLog2At(now));
  if (RunDialog(METER_DIALOG, {&numerator, &denominator}) != DIALOG_OKAY) return;
  // When the meter map refuses the change, nothing is marked as changed and nothing is redrawn.
  if (!SetMeterAt(now, numerator, denominator, true)) return;
  MarkSettingsChanged();
  RedrawTimes();
}

// Both the markers and the view print times, so both are redrawn once the format is set.
void TimeFormatCommand() {
  int16_t format = static_cast<int16_t>(CurrentTimeFormat());
  if (RunDialog(TIME_FORMAT_DIALOG, {&format}) != DIALOG_OKAY) return;
  SetTimeFormat(format);
  MarkSettingsChanged();
  RedrawTimes();
}

// A single prompt takes the place of a dialog table. Its range of 0 to 255 is that of the uint8_t
// field, so the cast loses nothing. The interval is set right after the field, which makes the new
// value count without a restart, and zero takes the same path.
void AutoSaveCommand() {
  int16_t minutes = realtime.auto_save_minutes;
  if (PromptInt(&minutes, "Enter minutes between saves (zero disables):", 0, 255) != DIALOG_OKAY) return;
  realtime.auto_save_minutes = static_cast<uint8_t>(minutes);
  SetAutoSaveInterval(realtime.auto_save_minutes);
  MarkSettingsChanged();
}

}  // namespace quav
