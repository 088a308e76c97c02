// The crash report: a short text file with the signal and a backtrace of the thread that
// crashed, written from inside a signal handler. Nothing installs it as a handler; a tool or a
// developer build may call it from one of its own.
#pragma once

// Writes the report to the file at the Linux path (created or truncated). Only calls that are
// safe inside a signal handler are made. False, quietly, when the file cannot be written.
bool WriteCrashReport(const char* path, int signalNumber);
