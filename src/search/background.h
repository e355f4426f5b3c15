// Module AI: the background search for pondering, analysis and the benchmark.
#pragma once

extern bool benchMode;         // the background search ends after its 7th iteration

void backgroundThink();        // body of the background thread; searches until stopSearch
void startBackgroundSearch();  // clears stopSearch and starts the one background thread
void stopBackgroundSearch();   // sets stopSearch and joins the thread, if one runs
void waitBackgroundSearch();   // joins the thread when it ends by itself (bench mode)
bool backgroundSearchRunning();
