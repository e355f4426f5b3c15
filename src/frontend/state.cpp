#include "frontend/state.h"

int hash_size = 256;
std::uint32_t pawn_hash_entries = 524288;
int resign_threshold = -950;
bool use_tabs_in_post = false;
int resign_depth = 6;
int resign_count = 3;
int R_null_move = 3;
bool delay_init = false;
int out_of_book_moves = 5;
int fail_low_threshold = 50;
int easy_move_delta = 200;

const std::string engineName = "Quillmoor";
const std::string featureString =
    " ping=1 setboard=1 playother=0 san=0 usermove=1 draw=0 sigint=0 sigterm=0 reuse=1"
    " variants=\"normal\" colors=0 ics=1 name=0 time=1 analyze=1 done=0";
const std::string configFileName = "Quillmoor.cfg";
std::string lastLevelCommand;
bool xboardMode = false;
std::atomic<bool> icsMode = false;
bool forceMode = false;
bool playing = false;
bool analyzeMode = false;
int engineColor = 0;
int opponentColor = 0;
std::atomic<bool> postThinking = false;
bool ponderEnabled = true;
bool resigned = false;
bool ignoreNextUndo = false;
double lastEngineMoveTime = -10.0;
bool initPending = true;
