// The read-ahead on Windows: none. The run reads one file after another,
// as it does with ZEL_READ_AHEAD=0 elsewhere.
#include "textio/read_ahead.h"

namespace zel {

std::size_t readAheadWindow() { return 0; }

ReadAhead* startReadAhead(DirectoryPaths, void*, std::size_t) { return nullptr; }

void beginReadAheadAt(ReadAhead*, std::size_t) {}

void stopReadAhead(ReadAhead*) {}

void takeEveryHintAsCold(bool) {}

HintLines* openHintLines(const std::string&) { return nullptr; }

bool nextHintLine(HintLines*, std::string&) { return false; }

void closeHintLines(HintLines*) {}

}  // namespace zel
