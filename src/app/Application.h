// @file The application object: command line, start-up sequence, frame loop.
#pragma once

/// Parses the command line, starts the game and runs it to the end; returns the exit status.
int runApplication(int argc, char** argv);
