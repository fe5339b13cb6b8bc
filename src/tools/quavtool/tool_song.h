// Work files for quavtool's verbs: loading and saving the song brought up by
// InitSongData, with the errors told in the program's own words.
#pragma once

namespace quav::tool {

// Loads the work file at path into the song, a current one or one of the
// first releases (translated); false (after the error message) when the
// file is missing, of neither kind or damaged.
bool LoadSong(const char* path);
// What the last LoadSong read: "work file", "Release 1.0 work file" or
// "Release 1.1 work file".
const char* LoadedSongFormat();
// false (after the error message) when the file could not be written.
bool SaveSong(const char* path);
// Prints "quavtool: " and the text on standard error.
void ToolError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quav::tool
