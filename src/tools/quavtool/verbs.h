// The verbs of quavtool. Each takes the arguments after the verb name and
// returns the process exit code: 0 success, 1 failure (told on standard
// error), 2 bad usage. Every verb reads MIDI files and work files alike,
// told apart by their contents.
#pragma once

namespace quav::tool {

// Song set-up every verb needs: the heap and an empty song in it. 1, or 0
// after telling why.
int InitSongData();

int RunInfo(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunRender(int argc, char** argv);

// The work-file side of info and dump, for a file that is not a MIDI file.
int WorkFileInfo(const char* path);
int WorkFileDump(const char* path);
// dump's listing of the song in memory; 0, or 1 after telling why.
int PrintSongEvents();

}  // namespace quav::tool
