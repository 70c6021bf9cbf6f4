#pragma once
#include <iosfwd>

#include "AppOptions.h"

// Runs the game until the frame or time limit, the window closing or a fatal load
// error. Returns the process exit status.
int RunGame(const AppOptions& options);
// The web build's RunGame: starts the run and hands its frames to the browser's
// animation frame. Returns only when the run cannot start.
int RunGameInBrowser(const AppOptions& options);

// `busline events`: prints the recorded analytics events as JSON lines.
int PrintEvents(const std::string& profile, std::ostream& out);

struct AdsSimOptions;
// `busline ads-sim`: runs the waterfalls offline and prints their figures. Non-zero
// when a request never called back.
int RunAdsSim(const AdsSimOptions& options, const std::string& assets, bool verbose, std::ostream& out);

// Registers every component type that scene and template files may name.
void RegisterAllComponents();

// Registers the code-built scenes (UiGallery, ...).
void RegisterBuiltScenes();
