/*
 * Connects the modules by handing function pointers, alone or grouped in small structs, to setters
 * that the other modules provide. Menu commands are kept as data instead: a table of menu, item
 * and handler that one loop registers at the end. The connections themselves are held by the
 * modules that receive them, and taking them out means calling the same setters with null or empty
 * structs and then resetting the menu bar. A hook added on one side therefore needs its
 * counterpart on the other.
 */
#include "app/wiring.h"

#include "app/file_cmds.h"
#include "app/shell.h"
#include "app/song_setup.h"
#include "app/support_file.h"
#include "app/switchbox_config.h"
#include "edit/clip.h"
#include "edit/edit_view.h"
#include "edit/search.h"
#include "edit/trackcmd.h"
#include "edit/transform.h"
#include "edit/undo_cmd.h"
#include "files/file_hooks.h"
#include "midi/liverec.h"
#include "midi/mpu.h"
#include "midi/playback.h"
#include "midi/record.h"
#include "midi/transport.h"
#include "platform/midiport/midi_port.h"
#include "platform/report.h"
#include "platform/timer.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "song/status_hook.h"
#include "song/track.h"
#include "song/undo.h"
#include "sysx/sysx.h"
#include "time/markers.h"
#include "ui/comments_edit.h"
#include "ui/dialog.h"
#include "ui/dialog_items.h"
#include "ui/errbox.h"
#include "ui/help.h"
#include "ui/mapwin.h"
#include "ui/markcmd.h"
#include "ui/markwin.h"
#include "ui/message.h"
#include "ui/meterwin.h"
#include "ui/pulldown.h"
#include "ui/punch_dialog.h"
#include "ui/regionwin.h"
#include "ui/switchbox_dialog.h"
#include "ui/tempowin.h"
#include "views/cmd_loop.h"
#include "views/eventview.h"
#include "views/measwin.h"
#include "views/notename.h"
#include "views/notewin.h"
#include "views/settings_cmds.h"
#include "views/status.h"
#include "views/steprec_window.h"
#include "views/tempo_window.h"
#include "views/trackview.h"
#include "views/transport_cmds.h"

namespace quav {
namespace {

// One row of the table below. The item constants are separate sets per menu, and plain int lets
// one row type hold them all, so nothing but care keeps an item with its own menu. Handlers take
// no arguments, which is why the four view switches are separate instances of the SwitchToView
// template, each with its view built in.
struct MenuEntry {
  int menu;
  int item;
  MenuHandler handler;
};

// Every command of the menu bar, in bar order.
constexpr MenuEntry MENU_COMMANDS[] = {
    {MENU_FILE, FILE_NEW, NewCommand},
    {MENU_FILE, FILE_LOAD, LoadMenuCommand},
    {MENU_FILE, FILE_SAVE, SaveMenuCommand},
    {MENU_FILE, FILE_SAVE_AS, SaveAsMenuCommand},
    {MENU_FILE, FILE_MERGE, MergeCommand},
    {MENU_FILE, FILE_EXTRACT, ExtractCommand},
    {MENU_FILE, FILE_DRIVE, DriveCommand},
    {MENU_FILE, FILE_RENAME, RenameCommand},
    {MENU_FILE, FILE_ERASE, EraseCommand},
    {MENU_FILE, FILE_SHELL, ShellMenuCommand},
    {MENU_FILE, FILE_QUIT, QuitCommand},

    {MENU_REALTIME, RT_RECORD, RecordCommand},
    {MENU_REALTIME, RT_REWIND_RECORD, RewindRecordCommand},
    {MENU_REALTIME, RT_PUNCH, PunchInSettings},
    {MENU_REALTIME, RT_STEP_RECORD, StepRecordCommand},
    {MENU_REALTIME, RT_PLAY, PlayCommand},
    {MENU_REALTIME, RT_REWIND_PLAY, RewindPlayCommand},
    {MENU_REALTIME, RT_AUTO_SHUTTLE, AutoShuttleCommand},
    {MENU_REALTIME, RT_CHASE, ChaseModeCommand},
    {MENU_REALTIME, RT_TEMPO_OFFSET_1, TempoOffset1Command},
    {MENU_REALTIME, RT_TEMPO_OFFSET_2, TempoOffset2Command},
    {MENU_REALTIME, RT_TEMPO_OFFSET_3, TempoOffset3Command},

    {MENU_MARK, MARK_FROM_VALUE, MarkFromValue},
    {MENU_MARK, MARK_THRU_VALUE, MarkThruValue},
    {MENU_MARK, MARK_FROM_NOW, MarkFromNow},
    {MENU_MARK, MARK_THRU_NOW, MarkThruNow},
    {MENU_MARK, MARK_FROM_START, MarkFromStart},
    {MENU_MARK, MARK_THRU_END, MarkThruEnd},
    {MENU_MARK, MARK_REGION_MEMORY, RegionMemoryWindow},

    {MENU_GOTO, GOTO_TIME, GotoTimeCommand},
    {MENU_GOTO, GOTO_FROM, GotoFrom},
    {MENU_GOTO, GOTO_THRU, GotoThru},
    {MENU_GOTO, GOTO_BEGINNING, GotoBeginning},
    {MENU_GOTO, GOTO_END, GotoEnd},
    {MENU_GOTO, GOTO_PREVIOUS_MEASURE, GotoPreviousMeasure},
    {MENU_GOTO, GOTO_NEXT_MEASURE, GotoNextMeasure},
    {MENU_GOTO, GOTO_SEARCH, SearchCommand},
    {MENU_GOTO, GOTO_SEARCH_AGAIN, SearchAgainCommand},

    {MENU_EDIT, EDIT_UNDO, UndoCommand},
    {MENU_EDIT, EDIT_COPY, CopyCommand},
    {MENU_EDIT, EDIT_CUT, CutCommand},
    {MENU_EDIT, EDIT_PASTE, PasteCommand},
    {MENU_EDIT, EDIT_PASTE_ONE, PasteToOneTrackCommand},
    {MENU_EDIT, EDIT_QUANTIZE, QuantizeCommand},
    {MENU_EDIT, EDIT_INTERPOLATE, InterpolateCommand},
    {MENU_EDIT, EDIT_LENGTH, LengthCommand},
    {MENU_EDIT, EDIT_SLIDE, SlideCommand},
    {MENU_EDIT, EDIT_RETROGRADE, RetrogradeCommand},
    {MENU_EDIT, EDIT_PITCH_TRANSPOSE, PitchTransposeCommand},
    {MENU_EDIT, EDIT_VELOCITY_SCALE, VelocityScaleCommand},
    {MENU_EDIT, EDIT_CONTROLLER_FILL, ControllerFillCommand},

    {MENU_TRACK, TRK_NAME, SetTrackNames},
    {MENU_TRACK, TRK_NAME2, SetTrackNames2},
    {MENU_TRACK, TRK_ACTIVE, ToggleTrackMute},
    {MENU_TRACK, TRK_ARCHIVE, ToggleTrackArchive},
    {MENU_TRACK, TRK_LOOP, ToggleTrackLoop},
    {MENU_TRACK, TRK_PITCH_TRANSPOSE, SetTrackKeyPlus},
    {MENU_TRACK, TRK_VELOCITY_TRANSPOSE, SetTrackVelPlus},
    {MENU_TRACK, TRK_PORT, SetTrackPort},
    {MENU_TRACK, TRK_FORCE_CHANNEL, SetTrackChannel},
    {MENU_TRACK, TRK_CLONE, CloneTrack},
    {MENU_TRACK, TRK_KILL, KillTracks},
    {MENU_TRACK, TRK_WIPE, WipeTracks},
    {MENU_TRACK, TRK_SORT, SortTracks},

    {MENU_VIEW, VIEWMENU_TRACKS, SwitchToView<VIEW_TRACKS>},
    {MENU_VIEW, VIEWMENU_EVENTS, SwitchToView<VIEW_EVENTS>},
    {MENU_VIEW, VIEWMENU_MEASURES, SwitchToView<VIEW_MEASURES>},
    {MENU_VIEW, VIEWMENU_NOTES, SwitchToView<VIEW_NOTES>},
    {MENU_VIEW, VIEWMENU_COMMENTS, EditComments},
    {MENU_VIEW, VIEWMENU_SYSX, SysexLibrarian},
    {MENU_VIEW, VIEWMENU_TEMPO_MAP, TempoMapWindow},
    {MENU_VIEW, VIEWMENU_METER_MAP, MeterMapWindow},

    {MENU_SETTINGS, SET_TEMPO, TempoCommand},
    {MENU_SETTINGS, SET_CLOCK, ClockCommand},
    {MENU_SETTINGS, SET_METRONOME, MetronomeCommand},
    {MENU_SETTINGS, SET_MIDI_IN, MidiInCommand},
    {MENU_SETTINGS, SET_MIDI_OUT, MidiOutCommand},
    {MENU_SETTINGS, SET_RECORD_FILTER, RecordFilterCommand},
    {MENU_SETTINGS, SET_CHANNEL_TABLE, ChannelTableCommand},
    {MENU_SETTINGS, SET_KEY_SIGNATURE, KeySignatureCommand},
    {MENU_SETTINGS, SET_METER, MeterCommand},
    {MENU_SETTINGS, SET_TIME_FORMAT, TimeFormatCommand},
    {MENU_SETTINGS, SET_AUTO_SAVE, AutoSaveCommand},
    {MENU_SETTINGS, SET_SWITCH_BOX, SwitchBoxCommand},
};

// Wraps the flag in a function so that whoever holds the hook reads its value at the moment of
// asking, not the value it had when the program was wired.
bool Recording() { return recording; }
void UpdateScreen() { RedrawScreen(); }

}  // namespace

void WireProgram() {
  // Reports from every layer reach the error box and the message line.
  SetInternalErrorHook(ShowInternalError);
  SetErrorBoxHook(ShowError);
  SetFatalErrorHook(ShowFatalError);
  SetPleaseWaitHook(ShowPleaseWait);
  // Because the calls come from other threads, this hook gets PostNotice and not ShowMessageText,
  // which the other message hooks use. The display half is ShowPostedNotices, hooked to
  // JOB_NOTICES below, so it runs as a step of the periodic job.
  SetMidiNoticeHook(PostNotice);  // from the endpoints' threads

  // The song and the markers ask the screen to follow.
  SetRefreshStatusHook(RefreshStatusFields);
  SetSongValuesResetHook(ResetOwnedSongValues);
  SetMarkerDrawHook(DrawMarkerWindow);
  SetViewForNowHook(RefreshViewForNow);
  SetUndoMenuTextHook(SetUndoMenuText);
  // This struct is filled field by field in place, not through a setter, so a field without a line
  // here keeps whatever value it had before.
  file_hooks.refresh_view = RefreshView;
  file_hooks.update_screen = UpdateScreen;
  file_hooks.show_message = ShowMessageText;  // the translation of older work files

  // The real-time engine: what the interface's input feeds, the screen and
  // keyboard of the transport's loops, and the periodic job's steps.
  MpuReceivers receivers;
  // The playback module gets the struct first, and the two assignments after it have the last word
  // on record_byte and sysex_byte. SetMpuReceivers must stay last, as it hands over the finished
  // set.
  SetPlaybackReceivers(receivers);
  receivers.record_byte = RecordByte;
  receivers.sysex_byte = SysexByteReceived;
  SetMpuReceivers(receivers);
  TransportUi transport;
  transport.show_message = ShowMessageText;
  transport.take_key = TransportTakeKey;
  transport.ask_yes_no = AskYesNo;
  transport.refresh_view = TransportRefreshView;
  transport.refresh_view_for_now = TransportRefreshViewForNow;
  SetTransportUi(transport);
  SetPlaybackMessageHook(ShowMessageText);  // the controller search-back's note
  SetPeriodicHook(JOB_PLAYBACK, PlaybackPeriodicJob);
  SetPeriodicHook(JOB_RECORDING, RecordingPeriodicJob);
  SetPeriodicHook(JOB_SYSX_QUEUE, SendQueuedSlots);
  SetPeriodicHook(JOB_STATUS, StatusPeriodicJob);
  SetPeriodicHook(JOB_NOTICES, ShowPostedNotices);
  SetPeriodicHook(JOB_NOW_DISPLAY, UpdateMarkerDisplay);
  // Braced hook structs like this one fill their members by position, so the order of the
  // functions must follow the order in which the struct declares them.
  SetAutoSaveHooks({Recording, AutoSave});

  // F1 in every wait and in the command loop; the help file is a support file.
  SetHelpFileFinder(FindSupportFile);
  SetHelpHook(ShowHelp);
  SetCommandLoopHooks({ShowHelp});

  // The toolkit's fields and dialogs.
  SetPitchNaming({NoteName, ParseNoteName});
  SetPitchInput({NoteListenBegin, NoteListenPoll, NoteListenEnd});
  SetMarkerDialogs({PromptTime, RunPunchDialog});
  SetMapWindowHooks({RefreshView, RefreshViewForNow});
  // A query and not a stored string, so each call sees the current name after a load or a save
  // under another name. The pointer belongs to work_file_name and goes stale when that string
  // changes, so the receiver must use it at once or copy it.
  SetWorkFileNameQuery([] { return work_file_name.c_str(); });
  SetSwitchBoxSaveHook(SaveSwitchSelectors);  // the installation file is the program's

  // Views and commands.
  SetViewOps(VIEW_TRACKS, TrackViewOps());
  SetViewOps(VIEW_EVENTS, EventViewOps());
  SetEventBankSender(SendSlot);  // auditioning a SysEx event sends its bank
  SetViewOps(VIEW_MEASURES, MeasureViewOps());
  SetViewOps(VIEW_NOTES, NoteViewOps());
  SetTrackCommandHooks({RefreshView});
  SetTrackSoloHandlers(SoloTrack, EndSolo);
  SetEditViewHooks({RefreshView, RefreshViewForNow});
  // Registers each row under its menu and item; the first one ties FILE_NEW in MENU_FILE to
  // NewCommand. The item constants do double duty: PasteCommand passes EDIT_PASTE on to look up
  // its own label in menu_bar for the undo text, so a row's constant and the one its command uses
  // must agree.
  for (const MenuEntry& e : MENU_COMMANDS) SetMenuHandler(e.menu, e.item, e.handler);
}

// Mirrors WireProgram setter by setter, though not in quite the same order. SetPlaybackReceivers
// has no line of its own here, since the receivers are replaced as a whole by an empty
// MpuReceivers.
void UnwireProgram() {
  SetInternalErrorHook(nullptr);
  SetErrorBoxHook(nullptr);
  SetFatalErrorHook(nullptr);
  SetPleaseWaitHook(nullptr);
  SetMidiNoticeHook(nullptr);
  SetRefreshStatusHook(nullptr);
  SetSongValuesResetHook(nullptr);
  SetMarkerDrawHook(nullptr);
  SetViewForNowHook(nullptr);
  SetUndoMenuTextHook(nullptr);
  file_hooks = FileHooks{};
  SetMpuReceivers(MpuReceivers{});
  SetTransportUi(TransportUi{});
  SetPlaybackMessageHook(nullptr);
  // Counts through every step from 0 to JOB_STEP_COUNT - 1 instead of naming the six that were
  // hooked, so a step added to the enumeration below that count is cleared without a change here.
  // The views are cleared the same way up to VIEW_COUNT.
  for (int s = 0; s < JOB_STEP_COUNT; ++s) SetPeriodicHook(static_cast<PeriodicStep>(s), nullptr);
  SetAutoSaveHooks({});
  SetHelpFileFinder(nullptr);
  SetHelpHook(nullptr);
  SetCommandLoopHooks({});
  SetPitchNaming({});
  SetPitchInput({});
  SetMarkerDialogs({});
  SetMapWindowHooks({});
  SetWorkFileNameQuery(nullptr);
  SetSwitchBoxSaveHook(nullptr);
  for (int v = 0; v < VIEW_COUNT; ++v) SetViewOps(static_cast<ViewId>(v), ViewOps{});
  SetTrackCommandHooks({});
  SetTrackSoloHandlers(nullptr, nullptr);
  SetEventBankSender(nullptr);
  SetEditViewHooks({nullptr, nullptr});
  // Stands in for the whole command table: the handlers are not taken out row by row.
  ResetMenuBar();
}

}  // namespace quav
