#include "App.h"
#include "GameRun.h"

int RunGame(const AppOptions& o) {
    GameRun run(o);
    if (!run.Start()) return run.Status();
    while (run.Frame()) {
    }
    return run.Finish();
}
