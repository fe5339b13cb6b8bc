// quavtool's verbs. Each gets the arguments after its own name, prints what
// it was asked for on standard output and its errors on standard error, and
// returns the exit code (0 done, 1 failed).
#pragma once

namespace quav::tool {

int InfoVerb(int argc, char** argv);
int DumpVerb(int argc, char** argv);
int ConvertVerb(int argc, char** argv);

}  // namespace quav::tool
