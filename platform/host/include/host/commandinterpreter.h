// The system's command interpreter, started for one command line.
#pragma once

namespace host {

// Runs the interpreter with the arguments "/c" and `commandLine` on the same console and
// waits for it to end. The interpreter is the program named by COMSPEC; when COMSPEC is
// not set, or that program is not found or may not be run, it is "cmd.exe" from the
// current directory or else along PATH. Standard output is flushed first, so the child's
// output follows ours. Returns false when no interpreter could be started; the
// interpreter's exit status is not looked at.
bool RunCommandInterpreter(const char* commandLine);

}  // namespace host
