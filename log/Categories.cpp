#include "log/Categories.h"

namespace ostrel {

Q_LOGGING_CATEGORY(lcCan, "ostrel.can", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCanopen, "ostrel.canopen", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLibrary, "ostrel.library", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSim, "ostrel.sim", QtWarningMsg)

}  // namespace ostrel
