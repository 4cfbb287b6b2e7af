// StopSignal: TERM and INT end the app as a quit does, with the screenshot and the state dump
// that were asked for, however early they come. main installs the handler before anything
// else; SDL would install its own only once one of its subsystems is up (late in start-up,
// headless), and a signal before that would kill the process with nothing written.
#pragma once

namespace engine {

/// Installs the handler for SIGTERM and SIGINT, where the signal is not already ignored (a
/// job started with it ignored keeps that). A second signal of the same kind ends the process
/// at once. Does nothing in the browser, which has no signals.
void InstallStopSignals();
/// True once a stop signal has arrived; the app ends after the frame it is in.
bool StopSignalled();

}  // namespace engine
