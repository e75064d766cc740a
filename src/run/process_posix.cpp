// On a POSIX system the command words are bytes as the file system takes
// them and standard input, output and error pass bytes unchanged already.
#include "run/run.h"

namespace zel {

void prepareProcess(int&, char**&) {}

}  // namespace zel
