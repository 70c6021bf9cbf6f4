// Linked into every executable of the sanitizer build only (BUSLINE_SANITIZE).
//
// The GL and audio stacks dlopen their driver modules (Mesa's DRI/gallium driver
// behind EGL, ALSA and PulseAudio plugins behind SDL) and dlclose them at shutdown.
// LeakSanitizer runs after that: memory the drivers keep in their own globals is no
// longer reachable from any mapped module and is reported as leaked, from stack
// frames in a module that is gone ("<unknown module>"), which no suppression can
// name. Keeping the modules loaded until exit makes those blocks reachable again
// and the remaining reports name their module, so .ci/lsan.supp can list them.
// The executable exports this definition, so the libraries' calls bind to it.
extern "C" int dlclose(void*) { return 0; }
