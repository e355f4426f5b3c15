/*
 * Turns search reports into the text lines an xboard session prints. The reporter's callbacks
 * format each finished iteration from the report and the session's current game position. A
 * background search reads its reporter from the session itself, so a running search is stopped
 * before that reporter is replaced.
 */
#include "frontend/xboard/thinking.h"

#include "board/output.h"

void appendVariation(std::string& line, const Move* pv, int length, const Position& game) {
    for (int i = 0; i < length; ++i) {
        // Each move is written against the same position; game is not advanced along the
        // variation.
        line += moveText(pv[i], game, Protocol::XBOARD);
        line += ' ';
    }
}

std::string thinkingLine(const IterationReport& report, int score, bool tabs, const Position& game) {
    const char separator = tabs ? '\t' : ' ';
    std::string line;
    // Centiseconds are truncated, not rounded: 1.239 seconds gives 123.
    for (const std::string& field : {std::to_string(report.depth), std::to_string(score),
                                     std::to_string(static_cast<int>(report.seconds * 100)),
                                     std::to_string(static_cast<unsigned long long>(report.nodes))}) {
        line += field;
        line += separator;
    }
    appendVariation(line, report.pv, report.pvLength, game);
    return line;
}

std::string tellothersLine(const IterationReport& report, int score, const Position& game) {
    std::string line = "tellothers Depth: " + std::to_string(report.depth) + "  Score: " + std::to_string(score) +
                       "  Time taken: " + formatDouble(report.seconds) + "  PV: ";
    appendVariation(line, report.pv, report.pvLength, game);
    return line;
}

SearchReporter thinkingReporter(Xboard& xb, int scoreSign) {
    SearchReporter reporter;
    reporter.iteration = [&xb, scoreSign](const IterationReport& report) {
        // Read anew at each iteration, so a switch made mid-search counts from the next report;
        // while off, it holds back the tellothers line too.
        if (!xb.postThinking) return;
        // With scoreSign -1, a score of 35 is shown as -35.
        const int shown = scoreSign * report.score;
        const Position& game = xb.engine.game.pos;
        printLine(thinkingLine(report, shown, xb.engine.settings[USE_TABS_IN_POST] != 0, game));
        // Needs depth 6 or more; a score of exactly 0 is not passed on.
        if (xb.icsMode && report.depth > 5 && report.score != 0 && report.seconds > 0.8)
            printLine(tellothersLine(report, shown, game));
    };
    reporter.note = [](SearchNote note) {
        printLine(note == SearchNote::EASY_MOVE ? "(easy move, using less time)"
                                                : "(search time bonus for fail low triggered)");
    };
    reporter.timeAllocated = printAllocation;
    return reporter;
}

void printAllocation(const TimeAllocation& allocation) {
    // A negative percentage means no bonus line; 0 still prints one.
    if (allocation.bonusPercent >= 0)
        printLine("(search time bonus near book, " + formatDouble(allocation.bonusPercent) + "%)");
    printLine("Time allocated: " + formatDouble(allocation.seconds));
}

void startXboardBackgroundSearch(Xboard& xb, bool analysis) {
    searchStop(xb.engine.searcher);  // no search may read the reporter while it is replaced
    xb.backgroundLines = thinkingReporter(xb, analysis ? 1 : -1);
    // The search is handed a pointer, so the reporter is a session member, not a local that would
    // die on return.
    if (!searchStart(xb.engine.searcher, xb.engine.game.pos, untilStopped(), &xb.backgroundLines))
        printLine(noSearchThreadWarning);
}
