// The verbs of quavtool. Each takes the arguments after the verb name and
// returns the process exit code: 0 success, 1 failure (told on standard
// error), 2 bad usage.
#pragma once

namespace quav::tool {

// Song set-up every verb needs: the heap, an empty track table, the default
// maps. 1, or 0 after telling why.
int InitSongData();

int RunInfo(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunConvert(int argc, char** argv);
int RunRender(int argc, char** argv);

}  // namespace quav::tool
