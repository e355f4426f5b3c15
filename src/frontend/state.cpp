#include "frontend/state.h"

Engine::Engine(const Settings& read) : settings(read) {
    ponderEnabled = settings[PONDER] != 0;
    search.R_null_move = settings[R_NULL_MOVE];
    search.easy_move_delta = settings[EASY_MOVE_DELTA];
    search.fail_low_threshold = settings[FAIL_LOW_THRESHOLD];
    search.use_tabs_in_post = settings[USE_TABS_IN_POST] != 0;
}
